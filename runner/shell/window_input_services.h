// What the window's handlers use of the input layer and of the window and
// option built-ins. Until they are built, runner/input/io_events_pending.cpp
// and runner/shell/window_services_pending.cpp stand in: the input entry
// points record the last event of each kind (InputPending_Record), the rest
// answer with the defaults.
#pragma once

#include <cstdint>

// Modifiers: shift 1, alt 2, control 4. Keys are virtual-key codes.
void IO_KeyDownEvent(int32_t key, uint32_t modifiers, bool wasDownBefore);
void IO_KeyUpEvent(int32_t key, uint32_t modifiers);
// A UTF-16 unit.
void IO_CharEvent(uint32_t character);
// Buttons 1 left, 2 right, 3 middle, 4 and 5; client coordinates.
void IO_MouseDownEvent(int32_t button, int32_t x, int32_t y);
void IO_MouseUpEvent(int32_t button, int32_t x, int32_t y);
// Modifier mask: shift 1, alt 2, control 4, left 8, right 16, middle 32; a
// desktop point.
void IO_MouseWheelUpEvent(uint32_t modifiers, int32_t screenX, int32_t screenY, bool* handled);
void IO_MouseWheelDownEvent(uint32_t modifiers, int32_t screenX, int32_t screenY, bool* handled);
void IO_ClearKeyboardState();
void IO_ClearMouseState(int32_t device);
// The window-relative mouse position the input layer keeps.
void IO_SetMousePosition(int32_t x, int32_t y);
// Per-device position and button-down flag, devices 0-9 (touch pointers).
void IO_SetDevicePointer(int32_t device, int32_t x, int32_t y, bool down);
void PauseEvent_Register();
void Gamepad_CreateSlots();
void DirectInput_Init();
void Joystick_PollConnected();
void XInput_RefreshPads();
void DirectInput_EnumerateDevices();
// "-nodirectinput".
bool Input_DirectInputDisabled();

// What the stand-ins saw last, for tests.
struct InputPendingRecord {
    int32_t keyDowns = 0, keyUps = 0, chars = 0, mouseDowns = 0, mouseUps = 0, wheelUps = 0, wheelDowns = 0;
    int32_t lastKey = 0;
    uint32_t lastModifiers = 0;
    bool lastWasDown = false;
    uint32_t lastChar = 0;
    int32_t lastButton = 0, lastX = 0, lastY = 0;
    int32_t mouseX = 0, mouseY = 0;
    int32_t keyboardClears = 0, mouseClears = 0, pauses = 0, deviceScans = 0;
    int32_t keyLog[16] = {};  // the last keys, down positive and up negative, oldest first
    int32_t keyLogCount = 0;
};
InputPendingRecord& InputPending_Record();

// Window and option built-ins: the options' cursor-visible and
// fullscreen-switch settings, and switching fullscreen.
bool Options_CursorVisible();
bool Options_AllowFullscreenSwitching();
void Window_SetFullscreen(bool fullscreen);
