// The gamepad_* built-ins over the slot table. The first argument names the
// slot; a slot outside the table gives the default result and reads no
// further argument.
#pragma once

#include "runner/core/routines.h"

// Takes no slot and says nothing about pads being present; it tells whether the platform support
// runs.
void F_GamepadIsSupported(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadGetDeviceCount(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadIsConnected(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadGetDescription(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadGetButtonThreshold(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Argument 1 must lie from 0 to 1, as for the dead zone below; another value shows an error and
// changes nothing.
void F_GamepadSetButtonThreshold(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadGetAxisDeadzone(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadSetAxisDeadzone(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadButtonCount(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadButtonCheck(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadButtonCheckPressed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadButtonCheckReleased(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The value itself, where the three checks above give 0 or 1. An axis read as a button gives its
// distance from rest, so the result is positive for either half.
void F_GamepadButtonValue(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadAxisCount(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The dead zone is already taken out and the rest stretched, so the range still reaches a full 1.
void F_GamepadAxisValue(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadHatValue(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadHatCount(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadRemoveMapping(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Argument 1 is the mapping text. It replaces the mapping of this slot's device only.
void F_GamepadTestMapping(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadGetMapping(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadGetGuid(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadSetVibration(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Argument 0 is the mapping text, not a slot. The database grows by it, while a device in a slot
// keeps the mapping it has.
void F_GamepadAddHardwareMappingFromString(RValue& result, CInstance* self, CInstance* other, int32_t argc,
                                           RValue* args);
// Argument 0 is a file name, looked up in the save area before the bundle.
void F_GamepadAddHardwareMappingFromFile(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadGetHardwareMappings(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GamepadSetColour(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Arguments are slot, option name and value; the result is a boolean, true when the device took
// the value.
void F_GamepadSetOption(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Gives the option's value in its own type, or leaves the result as it was when the name is not
// found.
void F_GamepadGetOption(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
