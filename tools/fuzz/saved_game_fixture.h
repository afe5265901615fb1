// The game behind saved_game_fuzzer and its seeds: two rooms with
// instances, the first persistent, an object whose instances are
// persistent, and an instance layer in the second room. StartGame loads it
// and runs it into the second room; StopGame frees all a run made.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/buffers/buffer_table.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/run_flags.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/core/object/object_cells.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamestate/game_state.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "runner/script/builtin_table.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/room_switch.h"
#include "runner/shell/shell_reset.h"
#include "tools/gamedata/game_description.h"

namespace saved_game_fixture {

inline gamedata::RoomInstanceDescription Placed(int32_t object, int32_t id)
{
    gamedata::RoomInstanceDescription placed;
    placed.objectIndex = object;
    placed.id = id;
    return placed;
}

inline gamedata::GameDescription Game()
{
    gamedata::GameDescription game;
    game.header.gameName = "Corvellan";
    gamedata::ObjectDescription plain;
    plain.name = "obj_a";
    gamedata::ObjectDescription keep;
    keep.name = "obj_keep";
    keep.persistent = true;
    game.objects = {plain, keep};
    gamedata::RoomDescription one;
    one.name = "rm_one";
    one.caption = "First";
    one.persistent = true;
    one.instances = {Placed(0, 100001), Placed(1, 100002)};
    gamedata::RoomDescription two;
    two.name = "rm_two";
    two.recordVersion = 2;
    two.instances = {Placed(0, 100010), Placed(0, 100011)};
    gamedata::RoomLayerDescription layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.instanceIds = {100010, 100011};
    two.layers = {layer};
    game.rooms = {one, two};
    game.header.roomOrder = {0, 1};
    game.header.lastInstanceId = 100100;
    return game;
}

// Loads the game and runs it into its second room; false when it does not load.
inline bool StartGame()
{
    static const std::vector<uint8_t> bytes = gamedata::WriteGameData(Game());
    auto* data = static_cast<uint8_t*>(MM_Alloc(bytes.size()));
    std::memcpy(data, bytes.data(), bytes.size());
    if (!Game_LoadBlock(data, static_cast<uint32_t>(bytes.size()))) return false;
    Object_BuildEventLists();
    Instance_SetLastId(g_GameHeader.lastInstanceId);
    g_NewRoomCode = -1;
    g_GameRunning = true;
    Run_StartGame();
    Run_SwitchRoom(1);
    return true;
}

// Gives the running room's first instance two variables, a real and a
// string, so that the saved instance records carry values.
inline void SetVariables()
{
    CRoom* room = Room_GetLive(1);
    CInstance* instance = room != nullptr ? room->m_Active.first : nullptr;
    if (instance == nullptr) return;
    RValue* real = VariableCell_GetOrCreate(instance, VARIABLE_ID_NAMED_BASE);
    RValue_Release(real);
    RValue_InitReal(real, 2.5);
    RValue* text = VariableCell_GetOrCreate(instance, VARIABLE_ID_NAMED_BASE + 1);
    RValue_Release(text);
    RValue_InitString(text, "saved text");
}

inline void StopGame()
{
    GameState_Reset();
    Buffer_FreeAll();
    Run_EndGame();
    Run_FreeInstanceTable();
    Room_FreeAll();
    Object_FreeAll();
    GameData_Release();
    Builtin_FreeTable();
    Runner_ResetForTests();
}

}  // namespace saved_game_fixture
