// The game behind rollback_state_fuzzer and its seeds, run as the program
// runs a game (tools/fuzz/fuzz_game.h): one room with three instances of a
// managed object and one plain one. Each managed instance's Create gives
// it a number, a text, an array and a struct that holds a reference to the
// instance made before it, so that a state holds every kind of record the
// state writer writes; its Step moves it. After the first frame the game's
// state is saved as the rollback session saves a frame; after the second
// the state given is loaded as the session loads a frame it rolls back to,
// with or without the saved instance list, and the frames after it run on
// what was loaded. The run then saves the state again, prints the state it
// was given as the session's state log does, and compares it with the one
// saved first as a desync report does.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/core/array/array_thing.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/struct_building.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/multiplayer/rollback_diff.h"
#include "runner/multiplayer/rollback_game_state.h"
#include "tools/fuzz/fuzz_game.h"
#include "tools/gamedata/game_description.h"

namespace rollback_state_fixture {

inline std::vector<uint8_t> s_first;      // the state saved after the first frame
inline std::vector<uint32_t> s_firstIds;  // its instance list
inline std::vector<uint8_t> s_given;      // the state to load, or empty to load none
inline bool s_withList = false;
inline int32_t s_frames = 0;
inline CInstance* s_last = nullptr;

inline RValue Real(double real)
{
    RValue value;
    RValue_InitReal(&value, real);
    return value;
}

inline void Create(CInstance* self, CInstance*)
{
    const RValue number = Real(7.5);
    OVObjectBase_SetMemberValue(self, "score", &number, 0);
    RValue text;
    RValue_InitString(&text, "rolled");
    OVObjectBase_SetMemberValue(self, "name", &text, 0);
    RValue_Release(&text);
    RValue list;
    list.arr = Array_Create();
    list.flags = 0;
    list.kind = VALUE_ARRAY;
    list.arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * 3));
    list.arr->m_length = 2;
    RValue_InitReal(&list.arr->m_pItems[0], 1);
    RValue_InitString(&list.arr->m_pItems[1], "two");
    OVObjectBase_SetMemberValue(self, "list", &list, 0);
    RValue_Release(&list);
    RValue holder;
    RValue_SetNewStruct(&holder);
    if (s_last != nullptr) {
        RValue before;
        RValue_InitObject(&before, s_last);
        OVObjectBase_SetMemberValue(holder.obj, "before", &before, 0);
    }
    OVObjectBase_SetMemberValue(self, "holder", &holder, 0);
    RValue_Release(&holder);
    s_last = self;
}

inline void Step(CInstance* self, CInstance*) { self->i_x += 1.0f; }

inline void SaveFirst()
{
    int32_t bytes = 0, count = 0;
    s_first.clear();
    s_firstIds.clear();
    RollbackGame_SaveState(&s_first, &s_firstIds, &bytes, &count);
}

// Between frames, where the session saves and loads them.
inline void ControllerStep(CInstance*, CInstance*)
{
    ++s_frames;
    if (s_frames == 2) SaveFirst();
    // A reference the state cannot resolve, and the other messages of the
    // reader, are runtime errors once the game runs: the load stops there.
    if (s_frames == 3 && !s_given.empty())
        fuzz_support::CatchScriptErrors([] {
            RollbackGame_LoadState(s_given.data(), s_given.size(), s_withList ? s_firstIds.data() : nullptr,
                                   s_withList ? static_cast<int32_t>(s_firstIds.size()) : 0);
        });
}

inline void AfterFrames()
{
    if (s_given.empty()) return;
    fuzz_support::CatchScriptErrors([] {
        std::vector<uint8_t> again;
        std::vector<uint32_t> ids;
        int32_t bytes = 0, count = 0;
        RollbackGame_SaveState(&again, &ids, &bytes, &count);
    });
    fuzz_support::CatchScriptErrors([] { Rollback_PrintStateSummary(s_given.data(), s_given.size()); });
    fuzz_support::CatchScriptErrors([] {
        RollbackDiffContext context;
        RollbackDiff_Report(&context, s_first.data(), static_cast<int32_t>(s_first.size()), s_given.data(),
                            static_cast<int32_t>(s_given.size()));
    });
}

inline fuzz_support::GameCode s_code({});

inline const std::vector<uint8_t>& Game()
{
    static const std::vector<uint8_t> written = [] {
        gamedata::GameDescription game;
        game.header.gameName = "Corvellan";
        game.header.roomOrder = {0};
        game.header.lastInstanceId = 100100;
        gamedata::ObjectDescription managed;
        managed.name = "obj_managed";
        managed.managed = true;
        s_code.AddEvent(game, managed, EVENT_CREATE, 0, "qwl_Object_obj_managed_Create_0", Create);
        s_code.AddEvent(game, managed, EVENT_STEP, 0, "qwl_Object_obj_managed_Step_0", Step);
        gamedata::ObjectDescription controller;
        controller.name = "obj_controller";
        s_code.AddEvent(game, controller, EVENT_STEP, EVENT_STEP_BEGIN, "qwl_Object_obj_controller_Step_1",
                        ControllerStep);
        game.objects = {managed, controller};
        gamedata::RoomDescription room;
        room.name = "rm_rollback";
        room.recordVersion = 2;
        for (int32_t i = 0; i < 3; ++i) {
            gamedata::RoomInstanceDescription placed;
            placed.x = 10 * i;
            placed.objectIndex = 0;
            placed.id = 100001 + i;
            room.instances.push_back(placed);
        }
        gamedata::RoomInstanceDescription plain;
        plain.objectIndex = 1;
        plain.id = 100010;
        room.instances.push_back(plain);
        gamedata::RoomLayerDescription layer;
        layer.name = "Instances";
        layer.id = 1;
        layer.instanceIds = {100001, 100002, 100003, 100010};
        room.layers = {layer};
        game.rooms = {room};
        return gamedata::WriteGameData(game);
    }();
    return written;
}

// Runs the game, loading the state given (none: the run only saves).
inline void Run(const std::vector<uint8_t>& given, bool withList)
{
    const std::vector<uint8_t>& written = Game();
    s_given = given;
    s_withList = withList;
    s_frames = 0;
    s_last = nullptr;
    s_code.RunFrames(written, 5, AfterFrames);
}

}  // namespace rollback_state_fixture
