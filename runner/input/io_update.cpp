// The frame's input step: the pending set handed over to the current set,
// the pointer records merged into the mouse devices, the mouse delta, and
// the -record / -playback stream.
#include <cstring>

#include "platform/window/game_window.h"
#include "platform/window/key_state.h"
#include "runner/input/input_devices.h"
#include "runner/input/io_state.h"
#include "runner/input/io_state_internal.h"
#include "runner/input/virtual_keys.h"
#include "runner/window_base/window_record.h"

namespace {

constexpr int32_t kKeyShift = 16;
constexpr int32_t kKeyLeftShift = 160;
constexpr int32_t kKeyRightShift = 161;
constexpr uint32_t kRecordMoved = 0x80000002u;

// The main loop's copy of the pointer records, which the virtual keys read.
PointerRecord s_pointerCopy[POINTER_RECORD_COUNT];

void UpdateClearEdges()
{
    InputCurrentSet& c = g_InputState.current;
    std::memset(c.keys.pressed, 0, sizeof c.keys.pressed);
    std::memset(c.keys.released, 0, sizeof c.keys.released);
    for (InputDevice& d : c.devices) {
        std::memset(d.pressed, 0, sizeof d.pressed);
        std::memset(d.released, 0, sizeof d.released);
        d.wheelUp = d.wheelDown = 0;
    }
}

// Shift reaches the window as one key; which side is held is asked of the system.
void UpdateSidedShift(int32_t key)
{
    InputKeys& p = g_InputState.pending.keys;
    const bool systemDown = Keyboard_IsKeyDown(key);
    const bool changed = systemDown != (g_InputState.current.keys.down[key] != 0);
    if (systemDown && p.down[kKeyShift] != 0) {
        p.down[key] = 1;
        p.released[key] = 0;
        p.pressed[key] = changed ? 1 : 0;
    } else {
        p.down[key] = 0;
        p.pressed[key] = 0;
        p.released[key] = changed ? 1 : 0;
    }
}

void UpdateMouseDelta()
{
    InputCurrentSet& c = g_InputState.current;
    if (c.mouseLocked) {
        int32_t width = 0;
        int32_t height = 0;
        if (g_WindowHandle != nullptr) GameWindow_GetClientSize(g_WindowHandle, &width, &height);
        if (c.lockDelay > 0) {
            --c.lockDelay;
            c.deltaX = c.deltaY = 0;
        } else {
            c.deltaX = c.windowMouseX - width / 2;
            c.deltaY = c.windowMouseY - height / 2;
        }
        // Only while the application is active (the window code checks).
        Window_SetMousePosition(width / 2, height / 2);
    } else {
        c.deltaX = c.windowMouseX - c.previousX;
        c.deltaY = c.windowMouseY - c.previousY;
    }
    c.previousX = c.windowMouseX;
    c.previousY = c.windowMouseY;
}

void CopyEdges(const InputDevice& from, InputDevice& to)
{
    for (int32_t b = 0; b < IO_BUTTON_COUNT; ++b) {
        if (from.pressed[b] != 0) to.pressed[b] = 1;
        if (from.released[b] != 0) to.released[b] = 1;
    }
}

}  // namespace

void Input_MergePointers()
{
    InputState& s = g_InputState;
    InputCurrentSet& c = s.current;
    int32_t held = -1;
    for (int32_t k = 0; k < IO_DEVICE_COUNT; ++k) {
        const PointerRecord& record = g_PointerRecords[k];
        if (static_cast<int32_t>(record.state) < 0 && record.pointerId == 0) {
            held = k;
            break;
        }
    }
    int32_t firstTouchDevice = 0;
    if (held >= 0) {
        PointerRecord& record = g_PointerRecords[held];
        record.x = c.windowMouseX;
        record.y = c.windowMouseY;
        record.state = kRecordMoved;
        c.devices[held].rawX = c.windowMouseX;
        c.devices[held].rawY = c.windowMouseY;
        CopyEdges(s.pending.mouse, c.devices[held]);
    } else if (static_cast<int32_t>(g_PointerRecords[0].state) >= 0) {
        // A touch holding record 0 owns device 0; otherwise the system mouse does.
        c.devices[0].rawX = c.windowMouseX;
        c.devices[0].rawY = c.windowMouseY;
        CopyEdges(s.pending.mouse, c.devices[0]);
        firstTouchDevice = 1;
    }
    for (int32_t d = firstTouchDevice; d < IO_DEVICE_COUNT; ++d) {
        const bool down = (s.touch[d] & 1) != 0;
        const bool changed = (s.touch[d] & 1) != (s.previousTouch[d] & 1);
        InputDevice& device = c.devices[d];
        device.down[0] = down ? 1 : 0;
        if (changed) (down ? device.pressed[0] : device.released[0]) = 1;
    }
    std::memcpy(s.previousTouch, s.touch, sizeof s.touch);
}

void IO_CopyInputState()
{
    InputState& s = g_InputState;
    InputCurrentSet& c = s.current;
    InputPendingSet& p = s.pending;
    if (s.firstStep) {
        p.keys = c.keys;
        const InputDevice& d0 = c.devices[0];
        p.mouse.lastButton = d0.lastButton;
        p.mouse.button = d0.button;
        std::memcpy(p.mouse.down, d0.down, sizeof d0.down);
        std::memcpy(p.mouse.released, d0.released, sizeof d0.released);
        std::memcpy(p.mouse.pressed, d0.pressed, sizeof d0.pressed);
        p.mouse.wheelUp = d0.wheelUp;
        p.mouse.wheelDown = d0.wheelDown;
        s.firstStep = false;
    }
    UpdateSidedShift(kKeyLeftShift);
    UpdateSidedShift(kKeyRightShift);

    c.keys.lastChar = p.keys.lastChar;
    std::memcpy(c.keys.text, p.keys.text, sizeof c.keys.text);
    c.keys.lastKey = p.keys.lastKey;
    c.keys.currentKey = p.keys.currentKey;
    std::memcpy(c.keys.down, p.keys.down, sizeof c.keys.down);
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key) {
        if (p.keys.pressed[key] != 0) c.keys.pressed[key] = 1;
        if (p.keys.released[key] != 0) c.keys.released[key] = 1;
    }

    InputDevice& d0 = c.devices[0];
    d0.lastButton = p.mouse.lastButton;
    d0.button = p.mouse.button;
    std::memcpy(d0.down, p.mouse.down, sizeof d0.down);
    d0.wheelUp = p.mouse.wheelUp;
    d0.wheelDown = p.mouse.wheelDown;

    Desktop_GetMousePosition(&c.cursorX, &c.cursorY);
    c.windowMouseX = p.mouseX;
    c.windowMouseY = p.mouseY;
    Input_MergePointers();

    std::memset(p.keys.pressed, 0, sizeof p.keys.pressed);
    std::memset(p.keys.released, 0, sizeof p.keys.released);
    std::memset(p.mouse.pressed, 0, sizeof p.mouse.pressed);
    std::memset(p.mouse.released, 0, sizeof p.mouse.released);
    p.mouse.wheelUp = p.mouse.wheelDown = 0;
}

void IO_Update()
{
    UpdateClearEdges();
    if (InputStream_Playing()) {
        // Window input is ignored for the whole run, the file's end included.
        InputStream_ReadFrame();
        return;
    }
    IO_CopyInputState();
    UpdateMouseDelta();
    Gamepad_Update();
    VirtualKey_Update(s_pointerCopy, POINTER_RECORD_COUNT);
    InputRecorder_Step();
    InputStream_WriteFrame();
}

bool IO_Init()
{
    std::memset(s_pointerCopy, 0, sizeof s_pointerCopy);
    VirtualKey_InitTable();
    IO_Clear();
    std::memset(&g_InputState.pending.keys, 0, sizeof g_InputState.pending.keys);
    IO_ResetKeyMap();
    // A run restarted in the same process starts over as the first did.
    g_InputState.firstStep = true;
    return InputStream_Open();
}

void IO_Shutdown()
{
    Gamepad_Shutdown();
    InputStream_Close();
}

void IO_CopyPointerRecords(const PointerRecord* records, int32_t count)
{
    if (count > POINTER_RECORD_COUNT) count = POINTER_RECORD_COUNT;
    if (count > 0) std::memcpy(s_pointerCopy, records, sizeof(PointerRecord) * static_cast<size_t>(count));
}
