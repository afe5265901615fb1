// The game-level built-ins: saving, loading and changing the game, sleeping
// and the system timer's resolution.
#include "runner/core/timing.h"
#include "runner/core/value.h"
#include "runner/instance/instance_builtins.h"
#include "runner/instance/instance_builtins_services.h"
#include "runner/script/argument_getters.h"

void F_GameSave(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { GameState_SaveFile(Arg_GetString(args, 0)); }

void F_GameLoad(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { GameState_LoadFile(Arg_GetString(args, 0)); }

void F_GameSaveBuffer(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    GameState_SaveBuffer(Arg_GetRef(args, 0, REFTYPE_BUFFER));
}

void F_GameLoadBuffer(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    GameState_LoadBuffer(Arg_GetRef(args, 0, REFTYPE_BUFFER));
}

void F_GameChange(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* workingDirectory = Arg_GetString(args, 0);
    const char* parameters = Arg_GetString(args, 1);
    // An empty program: the running executable starts again with the new game.
    GameChange_Launch("", parameters, workingDirectory);
}

void F_Sleep(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Timing_Wait(static_cast<int64_t>(Arg_GetReal(args, 0) * 1000.0), false);
}

void F_SchedulerResolutionSet(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Runner_SetSchedulerResolution(Arg_GetInt32(args, 0));
}

void F_SchedulerResolutionGet(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, Runner_GetSchedulerResolution());
}
