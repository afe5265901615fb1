// What the window's handlers feed the input layer: keys, characters, mouse
// buttons and wheel, positions and touch pointers.
#pragma once

#include <cstdint>

// Modifiers: shift 1, alt 2, control 4. Keys are virtual-key codes.
void IO_KeyDownEvent(int32_t key, uint32_t modifiers, bool wasDownBefore);
void IO_KeyUpEvent(int32_t key, uint32_t modifiers);
// A UTF-16 unit; the halves of a pair are joined.
void IO_CharEvent(uint32_t character);
// Buttons 1 left, 2 right, 3 middle, 4 and 5; client coordinates.
void IO_MouseDownEvent(int32_t button, int32_t x, int32_t y);
void IO_MouseUpEvent(int32_t button, int32_t x, int32_t y);
// Modifier mask: shift 1, alt 2, control 4, left 8, right 16, middle 32; a
// desktop point.
void IO_MouseWheelUpEvent(uint32_t modifiers, int32_t screenX, int32_t screenY, bool* handled);
void IO_MouseWheelDownEvent(uint32_t modifiers, int32_t screenX, int32_t screenY, bool* handled);
// Every key's flags, the last and current key and character in both sets;
// the typed text stays.
void IO_ClearKeyboardAll();
// A device's buttons, last button and wheel; for device 0 the pending copies too.
void IO_ClearMouseDevice(int32_t device);
// The window-relative mouse position the input layer keeps.
void IO_SetMousePosition(int32_t x, int32_t y);
// Per-device position and button-down flag, devices 0-9 (touch pointers).
void IO_SetDevicePointer(int32_t device, int32_t x, int32_t y, bool down);
