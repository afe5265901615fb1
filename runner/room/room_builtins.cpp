// Handlers of the room order, game end and restart built-ins, and of
// instance_id_get.
#include "runner/core/console.h"
#include "runner/core/run_flags.h"
#include "runner/core/value/value.h"
#include "runner/room/room_commands.h"
#include "runner/room/room_table.h"
#include "runner/room/variables/global_variables.h"
#include "runner/script/argument_getters.h"
#include "runner/script/targets.h"

void F_RoomGoto(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    Command_RoomGoto(Arg_GetRefInRange(args, 0, REFTYPE_ROOM, Room_Count()));
}

void F_RoomGotoPrevious(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/,
                        RValue* /*args*/)
{
    Command_RoomGotoPrevious();
}

void F_RoomGotoNext(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    Command_RoomGotoNext();
}

// The neighbour of the room in the room order; -1 past either end.
void F_RoomNext(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const int32_t room = Arg_GetRefInRange(args, 0, REFTYPE_ROOM, Room_Count());
    const bool found = Room_Exists(room) && room != Room_Last();
    RValue_InitReal(&result, found ? Room_Next(room) : -1);
}

void F_RoomPrevious(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const int32_t room = Arg_GetRefInRange(args, 0, REFTYPE_ROOM, Room_Count());
    const bool found = Room_Exists(room) && room != Room_First();
    RValue_InitReal(&result, found ? Room_Previous(room) : -1);
}

void F_RoomRestart(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    Command_RoomRestart();
}

void F_GameEnd(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc > 0) g_ExitCode = Arg_GetInt32(args, 0);
    if (g_GameEndRunning) return;
    Command_GameEnd();
    g_OutputConsole->Output("###game_end###%d\n", g_ExitCode);
}

void F_GameRestart(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    Command_GameRestart();
}

void F_InstanceIdGet(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    GlobalVar_GetInstanceId(self, Arg_GetInt32(args, 0), &result);
}
