// The window's messages: SDL's event queue, drained and translated into the
// events the runner's window handlers take, keys already as virtual-key codes.
#pragma once

#include <cstdint>

enum class WindowEventKind : uint8_t {
    Quit,         // the process is asked to end
    Close,        // the user closed the window
    Resized,      // the user or the desktop gave the window a new size
    SizeChanged,  // the size changed, whoever changed it (after Resized too)
    FocusGained,
    FocusLost,
    KeyDown,
    KeyUp,
    Character,
    MouseMove,
    MouseDown,
    MouseUp,
    MouseWheel,
    DeviceChange,       // a game controller came or went
    AudioDeviceChange,  // an audio output device came or went
    PointerDown,        // touch
    PointerMove,
    PointerUp,
};

// Modifier bits, as the input layer takes them.
enum WindowModifiers : uint32_t { MODIFIER_SHIFT = 1, MODIFIER_ALT = 2, MODIFIER_CONTROL = 4 };
// Buttons held, for the wheel.
enum WindowButtonsHeld : uint32_t { HELD_LEFT = 1, HELD_RIGHT = 2, HELD_MIDDLE = 4 };

struct WindowEvent {
    WindowEventKind kind;
    uint32_t windowId;     // 0 for events of no window
    int32_t key;           // keys: virtual-key code
    bool extended;         // keys: right-hand Control or Alt, or the extended block
    bool repeat;           // key down: the key was already down
    uint32_t modifiers;    // keys, mouse buttons and wheel: WindowModifiers
    uint32_t character;    // a UTF-16 unit; characters beyond it come as two
    int32_t x, y;          // mouse and pointers: client point; sizes: the new client size
    int32_t screenX, screenY;  // wheel: desktop point
    int32_t button;        // 1 left, 2 right, 3 middle, 4 and 5 the side buttons
    int32_t clicks;        // mouse buttons: 1, 2 for a double click, and so on
    uint32_t buttonsHeld;  // wheel: WindowButtonsHeld
    int32_t wheel;         // 120 per notch, positive away from the user
    int64_t pointerId;
    bool toOwnWindow;      // focus lost: a window of this process (a message box) took it
};

// The modifier keys held now: WindowModifiers.
uint32_t Keyboard_GetModifiers();

// Returns false to stop the pass; the events not yet taken stay queued.
using WindowEventHandler = bool (*)(const WindowEvent& event, void* user);

// A window of this process other than the game's (a message box) opens and
// closes around these calls: a focus loss that the first pass after it was
// opened takes went to that window, not to another program.
void WindowEvents_OwnWindowOpened();
void WindowEvents_OwnWindowClosed();

// Waits until an event is queued or the milliseconds have passed, taking
// none; at once while SDL's video is not running.
void WindowEvents_WaitFor(int32_t milliseconds);
// Takes every queued event and hands each translated one to the handler.
// Nothing happens while SDL's video is not running. The number handed over.
int32_t WindowEvents_Pump(WindowEventHandler handler, void* user);
