// Reads and writes of the input state: the accessors game code and the
// built-in variables use, the key map and the clears.
#include <cstring>
#include <initializer_list>

#include "runner/core/string/utf8.h"
#include "runner/input/input_reset.h"
#include "runner/input/io_state_internal.h"
#include "runner/input/io_window_handlers.h"

// Made by the function Input_Reset also uses, so start-up and reset agree. That function reads no
// global, so the order in which files are initialised does not matter.
InputState g_InputState = Input_FreshState();

namespace {

// keyboard_string as UTF-8, made when it is read.
char s_typedTextUtf8[IO_TEXT_CAPACITY * 4];

// Null for a device out of range, which the accessors below turn into false or 0.
const InputDevice* StateDevice(int32_t device)
{
    return InputDeviceInRange(device) ? &g_InputState.current.devices[device] : nullptr;
}

}  // namespace

// Writes a 0 into the last cell first, so the count ends even on a full array; the caller's text
// is changed by it and the result is at most IO_TEXT_CAPACITY - 1.
int32_t Input_TextLength(uint32_t* text)
{
    text[IO_TEXT_CAPACITY - 1] = 0;
    int32_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

// The range test comes first and guards the array index, so a key out of range reads as up.
bool IO_KeyDown(int32_t key) { return InputKeyInRange(key) && g_InputState.current.keys.down[key] != 0; }
bool IO_KeyPressed(int32_t key) { return InputKeyInRange(key) && g_InputState.current.keys.pressed[key] != 0; }
bool IO_KeyReleased(int32_t key) { return InputKeyInRange(key) && g_InputState.current.keys.released[key] != 0; }
bool IO_AnyKeyPressedFlag() { return g_InputState.current.anyPressed != 0; }
bool IO_AnyKeyReleasedFlag() { return g_InputState.current.anyReleased != 0; }
bool IO_AnyKeyHeldFlag() { return g_InputState.current.anyHeld != 0; }

bool IO_MouseButtonDown(int32_t button, int32_t device)
{
    const InputDevice* d = StateDevice(device);
    // Buttons count from 1 and the arrays from 0: button 3 is down[2].
    return d != nullptr && InputButtonInRange(button) && d->down[button - 1] != 0;
}

bool IO_MouseButtonPressed(int32_t button, int32_t device)
{
    const InputDevice* d = StateDevice(device);
    return d != nullptr && InputButtonInRange(button) && d->pressed[button - 1] != 0;
}

bool IO_MouseButtonReleased(int32_t button, int32_t device)
{
    const InputDevice* d = StateDevice(device);
    return d != nullptr && InputButtonInRange(button) && d->released[button - 1] != 0;
}

bool IO_MouseWheelUp(int32_t device)
{
    const InputDevice* d = StateDevice(device);
    return d != nullptr && d->wheelUp != 0;
}

bool IO_MouseWheelDown(int32_t device)
{
    const InputDevice* d = StateDevice(device);
    return d != nullptr && d->wheelDown != 0;
}

int32_t IO_GetMouseButton(int32_t device)
{
    const InputDevice* d = StateDevice(device);
    return d != nullptr ? d->button : 0;
}

int32_t IO_GetMouseLastButton(int32_t device)
{
    const InputDevice* d = StateDevice(device);
    return d != nullptr ? d->lastButton : 0;
}

// 0 cannot be stored: the setters take real buttons only.
void IO_SetMouseButton(int32_t value, int32_t device)
{
    if (InputButtonInRange(value) && InputDeviceInRange(device)) g_InputState.current.devices[device].button = value;
}

void IO_SetMouseLastButton(int32_t value, int32_t device)
{
    if (InputButtonInRange(value) && InputDeviceInRange(device))
        g_InputState.current.devices[device].lastButton = value;
}

int32_t IO_GetCurrentKey() { return g_InputState.current.keys.currentKey; }

// The next step copies the pending value over it.
void IO_SetCurrentKey(int32_t key)
{
    if (InputKeyInRange(key)) g_InputState.current.keys.currentKey = key;
}

int32_t IO_GetLastKey() { return g_InputState.current.keys.lastKey; }

void IO_SetLastKey(int32_t key)
{
    // Written to both sets, as the next copy from the pending one would otherwise bring the old
    // key back.
    g_InputState.current.keys.lastKey = key;
    g_InputState.pending.keys.lastKey = key;
    // The current set's own key stays until the next step's copy takes this 0.
    g_InputState.pending.keys.currentKey = 0;
}

int32_t IO_GetLastChar() { return g_InputState.current.keys.lastChar; }

void IO_SetLastChar(int32_t codePoint)
{
    g_InputState.current.keys.lastChar = codePoint;
    g_InputState.pending.keys.lastChar = codePoint;
}

const char* IO_GetKeyboardString()
{
    // The static array is rewritten by each call, so a caller must copy the text if it needs it
    // past the next one. It cannot overflow: each of the IO_TEXT_CAPACITY - 1 code points takes at
    // most four bytes, which leaves room for the final 0.
    char* cursor = s_typedTextUtf8;
    const uint32_t* text = g_InputState.current.keys.text;
    for (int32_t i = 0; i < IO_TEXT_CAPACITY - 1 && text[i] != 0; ++i) {
        // Code points that UTF-8 cannot carry are left out.
        if (text[i] > 0x10FFFF) continue;
        UTF8_Encode(&cursor, text[i]);
    }
    *cursor = '\0';
    return s_typedTextUtf8;
}

void IO_SetKeyboardString(const char* text)
{
    InputState& s = g_InputState;
    uint32_t* current = s.current.keys.text;
    int32_t length = 0;
    // Stops one cell short of the capacity to keep room for the 0, so a longer text is cut between
    // characters, not inside one. Null leaves the length at 0 and empties the text.
    if (text != nullptr)
        while (length < IO_TEXT_CAPACITY - 1 && *text != '\0') current[length++] = UTF8_Next(&text);
    current[length] = 0;
    s.textLength = length;
    // The pending text must match, or the next step would undo the change.
    std::memcpy(s.pending.keys.text, current, sizeof s.pending.keys.text);
}

// One lookup without following chains: with 65 mapped to 66 and 66 to 67, key 65 gives 66. Keys
// outside the table map to themselves.
uint32_t IO_MapKey(uint32_t key) { return key < IO_KEY_COUNT ? g_InputState.keyMap[key] : key; }

void IO_SetKeyMap(uint32_t key, uint32_t mapped)
{
    if (key < IO_KEY_COUNT) g_InputState.keyMap[key] = mapped;
}

void IO_ResetKeyMap()
{
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key) g_InputState.keyMap[key] = static_cast<uint32_t>(key);
}

void IO_ClearKey(int32_t key)
{
    if (!InputKeyInRange(key)) return;
    // Cleared in both sets, so that the pending one cannot bring the key back at the next step.
    // The last key, current key and any-key flags are left as they are.
    for (InputKeys* keys : {&g_InputState.current.keys, &g_InputState.pending.keys})
        keys->down[key] = keys->pressed[key] = keys->released[key] = 0;
}

void IO_ClearMouseButton(int32_t button, int32_t device)
{
    if (!InputButtonInRange(button) || !InputDeviceInRange(device)) return;
    // The pending set has a single mouse, which stands for device 0; other devices are cleared in
    // the current set alone.
    InputDevice* devices[2] = {&g_InputState.current.devices[device],
                               device == 0 ? &g_InputState.pending.mouse : nullptr};
    for (InputDevice* d : devices)
        if (d != nullptr) d->down[button - 1] = d->pressed[button - 1] = d->released[button - 1] = 0;
}

// Covers all keys, the typed text and device 0; the other devices keep their buttons.
void IO_Clear()
{
    IO_ClearKeyboardAll();
    IO_SetKeyboardString(nullptr);
    IO_ClearMouseDevice(0);
}

int32_t IO_GetWindowMouseX() { return g_InputState.current.windowMouseX; }
int32_t IO_GetWindowMouseY() { return g_InputState.current.windowMouseY; }

int32_t Input_GetRawMouseX(int32_t device)
{
    const InputDevice* d = StateDevice(device);
    return d != nullptr ? d->rawX : 0;
}

int32_t Input_GetRawMouseY(int32_t device)
{
    const InputDevice* d = StateDevice(device);
    return d != nullptr ? d->rawY : 0;
}

int32_t IO_GetMouseDeltaX() { return g_InputState.current.deltaX; }
int32_t IO_GetMouseDeltaY() { return g_InputState.current.deltaY; }

void IO_SetMouseLocked(bool locked)
{
    g_InputState.current.mouseLocked = locked;
    // Starts again at each call, whether it locks or unlocks.
    g_InputState.current.lockDelay = 10;
}
