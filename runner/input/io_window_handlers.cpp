// The window's handlers: keys, characters, buttons, the wheel, the mouse
// position and touch contacts, each written into the pending set.
#include "runner/input/io_window_handlers.h"

#include <cstring>
#include <initializer_list>

#include "runner/debug/debug_overlay.h"
#include "runner/input/io_state_internal.h"
#include "runner/window_base/window_record.h"

namespace {

constexpr uint32_t kRecordDown = 0x80000003u;
constexpr uint32_t kMousePointer = 0;
constexpr int32_t kCharBackspace = 8;
// Typing past this cuts the text back to one character before the next is added.
constexpr int32_t kTextCutLength = 1023;

bool HandlerRecordActive(const PointerRecord& record) { return static_cast<int32_t>(record.state) < 0; }

// A key through the key map; -1 when the map sends it above 255.
int32_t HandlerMappedKey(int32_t key)
{
    if (key < 0) return -1;
    const uint32_t mapped = IO_MapKey(static_cast<uint32_t>(key));
    return mapped < IO_KEY_COUNT ? static_cast<int32_t>(mapped) : -1;
}

void HandlerAddCharacter(uint32_t codePoint)
{
    InputState& s = g_InputState;
    uint32_t* text = s.pending.keys.text;
    s.pending.keys.lastChar = static_cast<int32_t>(codePoint);
    // The oldest character is kept: the player sees where the text began.
    if (s.textLength >= kTextCutLength) s.textLength = 1;
    if (codePoint == kCharBackspace) {
        if (s.textLength > 0) --s.textLength;
    } else if (codePoint >= 32) {
        text[s.textLength++] = codePoint;
    }
    text[s.textLength] = 0;
}

}  // namespace

void IO_KeyDownEvent(int32_t key, uint32_t /*modifiers*/, bool wasDownBefore)
{
    const int32_t mapped = HandlerMappedKey(key);
    if (mapped < 0) return;
    InputKeys& keys = g_InputState.pending.keys;
    g_InputState.pending.previousCurrentKey = keys.currentKey;
    keys.currentKey = mapped;
    keys.lastKey = mapped;
    // An auto-repeat, or a key already down, is no new press.
    if (keys.down[mapped] == 0 && !wasDownBefore) keys.pressed[mapped] = 1;
    keys.down[mapped] = 1;
}

void IO_KeyUpEvent(int32_t key, uint32_t /*modifiers*/)
{
    const int32_t mapped = HandlerMappedKey(key);
    if (mapped < 0) return;
    InputPendingSet& p = g_InputState.pending;
    if (p.keys.currentKey == mapped) {
        const int32_t previous = p.previousCurrentKey;
        const bool fallBack = previous != mapped && InputKeyInRange(previous) && p.keys.down[previous] != 0;
        p.keys.currentKey = fallBack ? previous : 0;
    }
    p.keys.down[mapped] = 0;
    p.keys.released[mapped] = 1;
}

void IO_CharEvent(uint32_t character)
{
    // The window hands characters beyond the first plane over as two halves.
    uint32_t& high = g_InputState.highSurrogate;
    if (character >= 0xD800 && character < 0xDC00) {
        high = character;
        return;
    }
    if (character >= 0xDC00 && character < 0xE000) {
        if (high == 0) return;
        character = 0x10000 + ((high - 0xD800) << 10) + (character - 0xDC00);
    }
    high = 0;
    DebugOverlay_AddInputCharacter(character);
    HandlerAddCharacter(character);
}

void IO_MouseDownEvent(int32_t button, int32_t x, int32_t y)
{
    if (!InputButtonInRange(button)) return;
    InputDevice& mouse = g_InputState.pending.mouse;
    mouse.lastButton = button;
    mouse.button = button;
    if (mouse.down[button - 1] == 0) mouse.pressed[button - 1] = 1;
    mouse.down[button - 1] = 1;
    if (button != 1) return;
    // The held left button lives in a pointer record, as a touch contact does.
    for (int32_t index = 0; index < IO_DEVICE_COUNT; ++index) {
        PointerRecord& record = g_PointerRecords[index];
        if (HandlerRecordActive(record)) continue;
        record = {kRecordDown, x, y, kMousePointer};
        g_InputState.touch[index] = 1;
        return;
    }
}

void IO_MouseUpEvent(int32_t button, int32_t x, int32_t y)
{
    if (!InputButtonInRange(button)) return;
    InputDevice& mouse = g_InputState.pending.mouse;
    mouse.button = 0;
    mouse.down[button - 1] = 0;
    // A press released before the next step still shows in that step, beside
    // the release: a quick click at a low frame rate is a click all the same.
    mouse.released[button - 1] = 1;
    if (button != 1) return;
    for (int32_t index = 0; index < IO_DEVICE_COUNT; ++index) {
        PointerRecord& record = g_PointerRecords[index];
        if (!HandlerRecordActive(record) || record.pointerId != kMousePointer) continue;
        record = {0, x, y, kMousePointer};
        g_InputState.touch[index] = 0;
        return;
    }
}

void IO_MouseWheelUpEvent(uint32_t /*modifiers*/, int32_t /*screenX*/, int32_t /*screenY*/, bool* handled)
{
    g_InputState.pending.mouse.wheelUp = 1;
    if (handled != nullptr) *handled = true;
}

void IO_MouseWheelDownEvent(uint32_t /*modifiers*/, int32_t /*screenX*/, int32_t /*screenY*/, bool* handled)
{
    g_InputState.pending.mouse.wheelDown = 1;
    if (handled != nullptr) *handled = true;
}

void IO_SetMousePosition(int32_t x, int32_t y)
{
    g_InputState.pending.mouseX = x;
    g_InputState.pending.mouseY = y;
}

void IO_SetDevicePointer(int32_t device, int32_t x, int32_t y, bool down)
{
    if (!InputDeviceInRange(device)) return;
    g_InputState.current.devices[device].rawX = x;
    g_InputState.current.devices[device].rawY = y;
    g_InputState.touch[device] = down ? 1 : 0;
}

void IO_ClearKeyboardAll()
{
    InputState& s = g_InputState;
    for (InputKeys* keys : {&s.current.keys, &s.pending.keys}) {
        keys->lastKey = keys->currentKey = keys->lastChar = 0;
        std::memset(keys->down, 0, sizeof keys->down);
        std::memset(keys->pressed, 0, sizeof keys->pressed);
        std::memset(keys->released, 0, sizeof keys->released);
    }
    s.current.anyPressed = s.current.anyReleased = s.current.anyHeld = 0;
}

void IO_ClearMouseDevice(int32_t device)
{
    if (!InputDeviceInRange(device)) return;
    auto clear = [](InputDevice& d) {
        d.button = d.lastButton = 0;
        std::memset(d.down, 0, sizeof d.down);
        std::memset(d.pressed, 0, sizeof d.pressed);
        std::memset(d.released, 0, sizeof d.released);
        d.wheelUp = d.wheelDown = 0;
    };
    clear(g_InputState.current.devices[device]);
    if (device == 0) clear(g_InputState.pending.mouse);
}
