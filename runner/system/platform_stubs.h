// What other platforms do and this one does not: the Windows 8 and UWP
// built-in families, each row of which only says so, and the platform
// hooks the portable code calls at fixed points, which have nothing to do
// on a desktop.
#pragma once

#include "runner/core/routines.h"

// Every Windows 8 row: the real 0 and "Windows8 functionality not supported"
// on the debug console, whatever the arguments.
void F_Win8NotSupported(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Every UWP row: the same with "Windows UWP functionality not supported".
void F_UwpNotSupported(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// The platform's shut-down hook: nothing to release here.
void Extensions_FreePlatformStubs();
