// Room changes, restart and the end of the game, as the built-ins and the
// room variable ask for them.
//
// Room changes only set the pending room code (g_NewRoomCode): one of the
// RoomCode set (runner/core/room_codes.h), or 0 or more to go to that room.
// The change happens after the frame.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

// Set while the game-end codes run; game_end does nothing meanwhile.
extern bool g_GameEndRunning;

// The transition argument is not used.
void Command_RoomGoto(int32_t room, int32_t transition = 0);
void Command_RoomRestart(int32_t transition = 0);
void Command_RoomGotoNext(int32_t transition = 0);
void Command_RoomGotoPrevious(int32_t transition = 0);
void Command_GameRestart();
// Runs the game-end codes (once per game), then asks for the game to end.
void Command_GameEnd();

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_RoomGoto(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RoomGotoPrevious(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RoomGotoNext(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RoomPrevious(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RoomNext(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RoomRestart(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GameEnd(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GameRestart(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// instance_id_get(index): the index-th instance of the room's active list, or -4.
void F_InstanceIdGet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
