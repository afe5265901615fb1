// The time-source built-ins: make, drive, inspect and destroy time sources,
// the delayed calls, and the beat conversions.
#pragma once

#include "runner/core/routines.h"

// Declares the functions through which game code reaches time sources, all stamped from one macro
// so that they share a signature. A function gets two instances and an array of arguments with its
// count, and answers through the result reference. The macro is undefined again after the list.
#define TIME_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
TIME_BUILTIN(F_TimeSourceCreate);
TIME_BUILTIN(F_TimeSourceDestroy);
TIME_BUILTIN(F_TimeSourceStart);
TIME_BUILTIN(F_TimeSourceStop);
TIME_BUILTIN(F_TimeSourcePause);
TIME_BUILTIN(F_TimeSourceResume);
TIME_BUILTIN(F_TimeSourceReset);
TIME_BUILTIN(F_TimeSourceReconfigure);
TIME_BUILTIN(F_TimeSourceGetPeriod);
TIME_BUILTIN(F_TimeSourceGetRepsCompleted);
TIME_BUILTIN(F_TimeSourceGetRepsRemaining);
TIME_BUILTIN(F_TimeSourceGetUnits);
TIME_BUILTIN(F_TimeSourceGetTimeRemaining);
TIME_BUILTIN(F_TimeSourceGetState);
TIME_BUILTIN(F_TimeSourceGetParent);
TIME_BUILTIN(F_TimeSourceGetChildren);
TIME_BUILTIN(F_TimeSourceExists);
TIME_BUILTIN(F_TimeSecondsToBpm);
TIME_BUILTIN(F_TimeBpmToSeconds);
TIME_BUILTIN(F_CallLater);
TIME_BUILTIN(F_CallCancel);
#undef TIME_BUILTIN
