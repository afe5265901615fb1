// The game-level built-ins: sleeping and the system timer's resolution.
#include "runner/core/scheduler_resolution.h"
#include "runner/core/timing.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/instance/instance_builtins.h"
#include "runner/script/argument_getters.h"

// Passes script arguments on to the wait and timer-resolution functions. The sleep time is
// multiplied by 1000 before its fraction is dropped, so 1.5 waits 1500 units and 0.0004 waits 0.
void F_Sleep(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Timing_Wait(Real_TruncateToInt64(Arg_GetReal(args, 0) * 1000.0), false);
}

void F_SchedulerResolutionSet(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Runner_SetSchedulerResolution(Arg_GetInt32(args, 0));
}

void F_SchedulerResolutionGet(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // Gives -1 while no resolution has been requested.
    RValue_InitReal(&result, Runner_GetSchedulerResolution());
}
