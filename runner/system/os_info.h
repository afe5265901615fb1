// What game code learns of the machine: its system version, identifier,
// graphics adapter, display density and network, and the switches that do
// nothing on this platform.
#pragma once

#include <string>

#include "runner/core/routines.h"

// The primary display's pixels per inch; 96 when the system does not say.
float Display_GetDpiX();
float Display_GetDpiY();
// The machine's identifier; "NOT SUPPORTED" when it cannot be read.
std::string Machine_GetId();
// The system's version as major * 65536 + minor; -1 when it cannot be read.
double OS_GetVersion();

// os_get_info: a new ds_map of the graphics adapter, the machine's
// identifier ("udid") and "is64bit".
void F_OsGetInfo(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DisplayGetDpiX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DisplayGetDpiY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// ([mode]): modes 0 to 3 (1 without an argument) all ask whether the machine
// is on a network; any other is reported and answers false.
void F_OsIsNetworkConnected(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Takes its switch and does nothing: this platform has no power saving to turn off.
void F_OsPowersaveEnable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
