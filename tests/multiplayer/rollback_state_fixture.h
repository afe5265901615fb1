// A writer-made game with a plain and a managed object (whose Clean Up event
// is counted) and a room made by hand as the current one, for the tests of
// rollback states.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/multiplayer/rollback_game_state.h"
#include "runner/rollback/rollback_game.h"
#include "runner/rollback/rollback_state.h"
#include "runner/room/room.h"
#include "runner/script/link_record.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace rollback_state_test {

// Loads a two-object game from bytes and makes an empty room by hand, then gives tests short
// helpers to build instances and values and to save and load rollback states. The enum values are
// positions in the object list of SetUp, so the two orders must agree. Make puts instances into
// the fixture's room, Set and Get reach their variables, and Save and Load pass a state together
// with its list of instance ids. TearDown frees the room while the game's objects are still
// loaded, then resets the globals that the tests change.
enum : int32_t { OBJ_PLAIN, OBJ_MANAGED };

// Counts runs of the managed object's Clean Up event, so that tests can see when an instance was
// really cleaned up.
inline int32_t g_cleanUps = 0;
inline void CountCleanUp(CInstance*, CInstance*) { ++g_cleanUps; }
inline OVCVarRow g_idRow{"", -1};
inline OVCVarRow* g_noRows[] = {nullptr};
// One row, matching the scriptCount of 1 and the script number 0 of the Clean Up event in SetUp.
inline OVCScriptRow g_scripts[] = {{"cleanup", reinterpret_cast<void*>(CountCleanUp), &g_idRow}};

// Base for the rollback state tests. The game is never started and no frames run, so a state
// changes only through what a test does itself.
class RollbackStateTest : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        m_record.scriptCount = 1;
        m_record.scripts = g_scripts;
        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        g_pLinkRecord = &m_record;
        gamedata::GameDescription game;
        gamedata::ObjectDescription plain;
        plain.name = "obj_plain";
        gamedata::ObjectDescription managed;
        managed.name = "obj_managed";
        managed.managed = true;
        managed.events.push_back({EVENT_CLEAN_UP, 0, 0});
        game.objects = {plain, managed};
        const std::vector<uint8_t> bytes = gamedata::WriteGameData(game);
        // The vector ends with SetUp, so the game is loaded from a copy in the memory manager's
        // memory.
        auto* data = static_cast<uint8_t*>(MM_Alloc(bytes.size()));
        std::memcpy(data, bytes.data(), bytes.size());
        ASSERT_TRUE(Game_LoadBlock(data, static_cast<uint32_t>(bytes.size())));
        Object_BuildEventLists();
        m_room = std::make_unique<CRoom>();
        // The global is a plain pointer, while the fixture owns the room. TearDown therefore
        // clears it once the room is gone.
        g_RunRoom = m_room.get();
        g_cleanUps = 0;
    }

    void TearDown() override
    {
        test_support::FreeRoomAndInstances(m_room);
        g_RunRoom = nullptr;
        // The frame numbers are globals that outlive the fixture, so they are put back for the
        // next test.
        Run_SetCurrentFrame(-1);
        g_RollbackGame.currentFrame = 0;
        test_support::ReleaseGame();
        g_pLinkRecord = nullptr;
    }

    // Makes an instance at the origin with depth 0, managed unless told otherwise. It belongs to
    // the room and is freed with it.
    CInstance* Make(int32_t object = OBJ_MANAGED) { return m_room->CreateInstanceAtDepth(0, 0, 0, object); }

    static void Set(OVObjectBase* object, const char* name, const RValue& value)
    {
        OVObjectBase_SetMemberValue(object, name, &value, 0);
    }
    static RValue* Get(OVObjectBase* object, const char* name) { return OVObjectBase_FindMember(object, name); }
    static RValue NewStruct()
    {
        RValue value;
        RValue_SetNewStruct(&value);
        return value;
    }
    static RValue Real(double real)
    {
        RValue value;
        RValue_InitReal(&value, real);
        return value;
    }
    static RValue Object(OVObjectBase* object)
    {
        RValue value;
        RValue_InitObject(&value, object);
        return value;
    }

    // The two parts belong together: ids holds the number of instances first and then their ids,
    // in the form that Load hands back.
    struct Saved {
        std::vector<uint8_t> state;
        std::vector<uint32_t> ids;
    };
    // Fails the test when saving fails. The byte and instance counts are dropped, because the two
    // vectors carry their own sizes.
    static Saved Save()
    {
        Saved saved;
        int32_t bytes = 0;
        int32_t count = 0;
        EXPECT_TRUE(RollbackGame_SaveState(&saved.state, &saved.ids, &bytes, &count));
        return saved;
    }
    static bool Load(const Saved& saved)
    {
        // The size passed counts the leading number too: one instance gives {1, id}, which is 2
        // entries.
        return RollbackGame_LoadState(saved.state.data(), saved.state.size(), saved.ids.data(),
                                      static_cast<int32_t>(saved.ids.size()));
    }

    // The message of the runtime error the call raises ("" for none).
    static std::string ErrorOf(const std::function<void()>& call)
    {
        // The former setting is kept and put back after the call, whether or not it raised, so
        // later code handles errors as before.
        const bool throwing = g_ErrorsThrow;
        g_ErrorsThrow = true;
        std::string message;
        try {
            call();
        } catch (OVQWLException& exception) {
            message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = throwing;
        return message;
    }

    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
};

}  // namespace rollback_state_test
