// The keyboard and mouse built-ins, and the entry points compiled game code
// calls without the built-in wrapper.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

// keyboard_check's rule: 0 no key down, 1 any key down, 2 to 255 that key, anything else false.
bool IO_KeyboardCheck(uint32_t key);
// mouse_check_button's rows for a device 0 to 9 (others give 0): -1 any
// button, 0 none, 1 to 5 that button; the real result is written.
void IO_MouseCheckButton(RValue& result, CInstance* self, CInstance* other, int32_t button, int32_t device);
void IO_MouseCheckButtonPressed(RValue& result, CInstance* self, CInstance* other, int32_t button, int32_t device);
void IO_MouseCheckButtonReleased(RValue& result, CInstance* self, CInstance* other, int32_t button, int32_t device);

// Rows of the device-mouse list.
void F_DeviceMouseCheckButton(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DeviceMouseCheckButtonPressed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DeviceMouseCheckButtonReleased(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// (device): its position in room coordinates, and its raw window position; 0
// for a device outside 0 to 9.
void F_DeviceMouseX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DeviceMouseY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DeviceMouseRawX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DeviceMouseRawY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DeviceMouseXToGui(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DeviceMouseYToGui(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_KeyboardGetNumlock(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_KeyboardSetNumlock(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_KeyboardKeyPress(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_KeyboardKeyRelease(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_KeyboardSetMap(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_KeyboardGetMap(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_KeyboardUnsetMap(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_KeyboardCheck(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_KeyboardCheckPressed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_KeyboardCheckReleased(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_KeyboardCheckDirect(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MouseCheckButton(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MouseCheckButtonPressed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MouseCheckButtonReleased(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MouseWheelUp(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MouseWheelDown(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InputNothing(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_KeyboardClear(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MouseClear(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_IoClear(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DeviceMouseDbclickEnable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
