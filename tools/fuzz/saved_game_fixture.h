// The game behind saved_game_fuzzer and its seeds, run as the program runs
// a game (tools/fuzz/fuzz_game.h): two rooms with instances, the first
// persistent, an object whose instances are persistent, and an instance
// layer in the second room. The persistent instance carries the game's
// code: at its first step it goes to the second room; at its second it
// gives the room's first instance two values and saves the game into a
// buffer, or queues the bytes given as a load (game_load_buffer), which the
// next frame's start applies and the frames after it run on; or it goes
// back to the first room and saves there at its third step. A game that
// loaded is saved again once the frames are done.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/core/object/object_cells.h"
#include "runner/gamestate/game_state.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "tools/fuzz/fuzz_game.h"
#include "tools/gamedata/game_description.h"

namespace saved_game_fixture {

enum class Plan { SaveInSecondRoom, SaveBackInFirstRoom, Load };

inline Plan s_plan = Plan::Load;
inline std::vector<uint8_t> s_bytes;  // what a load reads, or what a save wrote
inline int32_t s_steps = 0;

inline OVCVarRow s_roomGoto{"room_goto", -1};
inline OVCVarRow s_saveBuffer{"game_save_buffer", -1};
inline OVCVarRow s_loadBuffer{"game_load_buffer", -1};

inline gamedata::RoomInstanceDescription Placed(int32_t object, int32_t id)
{
    gamedata::RoomInstanceDescription placed;
    placed.objectIndex = object;
    placed.id = id;
    return placed;
}

// A buffer of the table as a value game code passes.
inline qwl::Value BufferValue(int32_t index)
{
    qwl::Value value;
    RValue_InitRefTyped(value.get(), REFTYPE_BUFFER, index);
    return value;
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

inline void SaveInto(CInstance* self, CInstance* other)
{
    const int32_t index = Buffer_Create(1024, BUFFER_GROW, 1);
    qwl::Value done, buffer = BufferValue(index);
    fuzz_support::CatchScriptErrors([&] { qwl::CallBuiltin(self, other, done.get(), s_saveBuffer, buffer); });
    if (IBuffer* saved = Buffer_Get(index)) s_bytes.assign(saved->Data(), saved->Data() + saved->Position());
    Buffer_Free(index);
}

inline void KeeperStep(CInstance* self, CInstance* other)
{
    qwl::Value done, second(1.0), first(0.0);
    switch (++s_steps) {
    case 1: qwl::CallBuiltin(self, other, done.get(), s_roomGoto, second); break;
    case 2:
        SetVariables();
        if (s_plan == Plan::SaveInSecondRoom) SaveInto(self, other);
        if (s_plan == Plan::SaveBackInFirstRoom) qwl::CallBuiltin(self, other, done.get(), s_roomGoto, first);
        if (s_plan == Plan::Load) {
            const int32_t index =
                Buffer_Create(s_bytes.empty() ? 1 : static_cast<int32_t>(s_bytes.size()), BUFFER_GROW, 1);
            IBuffer* buffer = Buffer_Get(index);
            if (!s_bytes.empty()) buffer->WriteArray(BUFFER_U8, s_bytes.data(), static_cast<int32_t>(s_bytes.size()));
            buffer->Seek(0, 0);
            qwl::Value loaded = BufferValue(index);
            fuzz_support::CatchScriptErrors([&] { qwl::CallBuiltin(self, other, done.get(), s_loadBuffer, loaded); });
        }
        break;
    case 3:
        if (s_plan == Plan::SaveBackInFirstRoom) SaveInto(self, other);
        break;
    default: break;
    }
}

inline fuzz_support::GameCode s_code({&s_roomGoto, &s_saveBuffer, &s_loadBuffer});

inline const std::vector<uint8_t>& Game()
{
    static const std::vector<uint8_t> written = [] {
        gamedata::GameDescription game;
        game.header.gameName = "Corvellan";
        gamedata::ObjectDescription plain;
        plain.name = "obj_a";
        gamedata::ObjectDescription keep;
        keep.name = "obj_keep";
        keep.persistent = true;
        s_code.AddEvent(game, keep, EVENT_STEP, 0, "qwl_Object_obj_keep_Step_0", KeeperStep);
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
        return gamedata::WriteGameData(game);
    }();
    return written;
}

// A loaded game must save again.
inline void SaveAgain()
{
    const int32_t again = Buffer_Create(1024, BUFFER_GROW, 1);
    GameState_SaveBuffer(again);
    Buffer_Free(again);
}

// Runs the game with the plan; what a save wrote is in s_bytes.
inline void Run(Plan plan, const std::vector<uint8_t>& load = {})
{
    const std::vector<uint8_t>& written = Game();
    s_plan = plan;
    s_bytes = load;
    s_steps = 0;
    s_code.RunFrames(written, 4, plan == Plan::Load ? SaveAgain : nullptr);
}

}  // namespace saved_game_fixture
