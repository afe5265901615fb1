/*
 * Links a small test game into the runner and checks what its compiled code does once loaded: the
 * ids in the link rows, event handlers, global scripts and the report of an uncaught error. The
 * fixture loads the game anew for each test and gives it an empty room, in which the tests create
 * instances and perform their events by hand. Results are read back through the game's own
 * variable rows, so these need their ids from linking first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/value/js_conversions.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/script/code.h"
#include "runner/script/script.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/game_link.h"
#include "tests/game/test_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace {

// The test game linked and loaded the way the runner starts a game, with a room.
class LinkedGame : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        Builtin_FreeTable();
        GameLink_Bind(test_game::LinkGameCode);
        ASSERT_TRUE(test_support::LoadWriterGame(test_game::Description()));
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
    }

    void TearDown() override
    {
        test_support::FreeRoomAndInstances(m_room);
        test_support::UnloadGame();
    }

    // Creating runs no Create handler, so the tests perform that event themselves; the counter of
    // 1 below, with two instances already made, depends on it.
    CInstance* Create(int32_t object) { return m_room->CreateInstanceAtDepth(0, 0, 0, object); }

    std::unique_ptr<CRoom> m_room;
};

// A null or non-real value gives -1, which no caller here expects, so a failed lookup fails the
// comparison and does not crash.
double Real(const RValue* value) { return value != nullptr && RValue_Kind(value) == VALUE_REAL ? value->real : -1; }

TEST_F(LinkedGame, RowsGetTheirIdsAndEventsTheirRoutines)
{
    EXPECT_EQ(test_game::row_created.id, 100000);
    EXPECT_EQ(test_game::row_value.id, 100001);
    EXPECT_EQ(test_game::row_seen_other.id, 100002);
    int32_t showDebugMessage = -1;
    ASSERT_TRUE(Builtin_Find("show_debug_message", &showDebugMessage));
    EXPECT_EQ(test_game::ref_show_debug_message.id, showDebugMessage);
    // A reference to a name that is no built-in gets -1 and does not make the load fail.
    EXPECT_EQ(test_game::ref_missing.id, -1);

    const CEvent* create = Object_FindEvent(Object_Get(test_game::OBJ_CHILD), EVENT_CREATE, 0);
    ASSERT_NE(create, nullptr);
    ASSERT_NE(create->m_pCode, nullptr);
    EXPECT_EQ(create->m_pCode->m_pScriptRow, &test_game::scripts[1]);
    EXPECT_FALSE(create->m_pCode->m_isScript);
    EXPECT_TRUE(g_ErrorsThrow);  // with its variable names in place the game counts as loaded
}

TEST_F(LinkedGame, EventsReadAndWriteSelfOtherAndGlobalVariables)
{
    CInstance* child = Create(test_game::OBJ_CHILD);
    CInstance* parent = Create(test_game::OBJ_PARENT);

    // The child's Create runs the parent's handler through event_inherited, then its own.
    Instance_PerformEvent(child, child, EVENT_CREATE, 0);
    // The parent's handler alone leaves 1, as the parent's own Create shows below, so 11 takes
    // both handlers. The global counter goes up once per Create.
    EXPECT_EQ(Real(qwl::Member(child, test_game::row_value)), 11);
    EXPECT_EQ(Real(qwl::Global(test_game::row_created).get()), 1);

    Instance_PerformEvent(parent, parent, EVENT_CREATE, 0);
    EXPECT_EQ(Real(qwl::Member(parent, test_game::row_value)), 1);
    EXPECT_EQ(Real(qwl::Global(test_game::row_created).get()), 2);

    // The child's Step reads and writes the other instance.
    Instance_PerformEvent(child, parent, EVENT_STEP, 0);
    // 1 is the parent's value from before the handler wrote 99, so the read has to come before the
    // write.
    EXPECT_EQ(Real(qwl::Member(child, test_game::row_seen_other)), 1);
    EXPECT_EQ(Real(qwl::Member(parent, test_game::row_value)), 99);
    // Null once the routines have taken their entries off the call stack on returning.
    EXPECT_EQ(g_StackTraceHead, nullptr);
}

TEST_F(LinkedGame, GlobalScriptInitialisationDefinesAMethodThatLaterCodeCalls)
{
    ASSERT_TRUE(Script_Prepare());
    const RValue* triple = qwl::Member(g_pGlobalObject, test_game::row_triple.id);
    ASSERT_TRUE(JS_IsCallable(triple));
    EXPECT_EQ(static_cast<CScriptRef*>(triple->obj)->m_boundSelf.obj, g_pGlobalObject);

    CInstance* caller = Create(test_game::OBJ_CALLER);
    // Has to follow Script_Prepare, which puts the method this handler calls into the global
    // variable.
    Instance_PerformEvent(caller, caller, EVENT_CREATE, 0);
    EXPECT_EQ(Real(qwl::Member(caller, test_game::row_value)), 42);
    EXPECT_EQ(g_StackTraceHead, nullptr);
}

TEST_F(LinkedGame, AnUncaughtErrorInAnEventEndsTheGameWithItsContext)
{
    CInstance* failing = Create(test_game::OBJ_FAILING);
    // The report goes to standard output; the death test reads standard error.
    auto runStep = [failing] {
        // Runs in the death test's child process, so the test program's own standard output is
        // left alone.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        Instance_PerformEvent(failing, failing, EVENT_STEP, 0);
    };
    // The pattern fixes the order of the report: a rule of at least twenty # signs, the event and
    // object, the message, then the stack with the failing script ahead of the event that called
    // it.
    EXPECT_EXIT(runStep(), ::testing::ExitedWithCode(1),
                "#{20,}.*action number 1.*of  Step Event0.*for object obj_failing"
                ".*deliberate failure.*qwl_Script_fail \\(line 3\\)"
                ".*qwl_Object_obj_failing_Step_0 \\(line 7\\)");
}

}  // namespace
