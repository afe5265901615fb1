// The subtypes of the Mouse event. Keyboard, Key Press and Key Release take
// the key code as subtype, with 0 for no key and 1 for any key.
#pragma once

#include <cstdint>

enum MouseEventSubtype : int32_t {
    MOUSE_EVENT_LEFT_BUTTON = 0,  // 1 right, 2 middle: under the mouse, held or pressed
    MOUSE_EVENT_NO_BUTTON = 3,
    MOUSE_EVENT_LEFT_PRESSED = 4,   // 5 right, 6 middle
    MOUSE_EVENT_LEFT_RELEASED = 7,  // 8 right, 9 middle
    MOUSE_EVENT_ENTER = 10,
    MOUSE_EVENT_LEAVE = 11,
    MOUSE_EVENT_ANY_PRESSED = 12,   // all instances, once per button pressed
    MOUSE_EVENT_ANY_RELEASED = 13,  // all instances, once per button released
    MOUSE_EVENT_GLOBAL_LEFT_BUTTON = 50,
    MOUSE_EVENT_GLOBAL_LEFT_PRESSED = 53,
    MOUSE_EVENT_GLOBAL_LEFT_RELEASED = 56,
    MOUSE_EVENT_WHEEL_UP = 60,
    MOUSE_EVENT_WHEEL_DOWN = 61,
};

// Run by the update phase in this order, the joystick events between them.
void HandleKeyboard();
void Joystick_HandleEvents();
void HandleMouse();
