// The pointer over the window.
#pragma once

#include <cstdint>

// Script cursor values: 0 and -2 the arrow, -1 and -5 none, -3 cross, -4
// I-beam, -6 to -9 the sizing pointers, -10 up arrow, -11 hourglass, -12 and
// -21 hand, -13 to -18 "no", -19 app starting, -22 size all. Other values are
// kept but change no pointer.
void Window_SetCursor(int32_t value);
int32_t Window_GetCursor();
// The pointer shape of a script cursor value; -1 outside the table.
int32_t Window_CursorSlot(int32_t value);
// A locked pointer is hidden and handed to the input layer (WindowHooks::lockMouse).
void Window_SetMouseLocked(bool locked);
bool Window_GetMouseLocked();
