/*
 * Answers calls to platform families this runner lacks with a real 0 and a console line, ignoring
 * the arguments, and gives shut-down a hook that does nothing.
 */
#include "runner/system/platform_stubs.h"

#include "runner/core/platform_noop.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/value/value.h"

void F_Win8NotSupported(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, 0.0);
    Debug_Printf("Windows8 functionality not supported\n");
}

void F_UwpNotSupported(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, 0.0);
    Debug_Printf("Windows UWP functionality not supported\n");
}

void Extensions_FreePlatformStubs() { Runner_NoOp(); }
