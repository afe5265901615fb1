/*
 * Checks how events are dispatched to instances: which object's code runs, with what state around
 * it, and what happens on errors, endless recursion or a pending room change. The game under test
 * has three objects in a line of parents, and its event code is a few C++ functions reached
 * through a script table. A test starts an event directly or through a builtin, the dispatcher
 * calls one of these functions, most of them append what they saw to g_ran, and the test compares
 * that log. The dispatcher's state is global, so the tests clear the log between steps and check
 * that the current event and the depth are back at rest.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_context.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/run_flags.h"
#include "runner/events/event_functions.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/script/link_record.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace event_dispatch_test {

// The values double as object indexes, so SetUp must describe the objects in this order. Each is
// the parent of the next, and LEAF defines no events itself, so what runs for it is inherited.
enum TestObject : int32_t { BASE, MIDDLE, LEAF, OBJECT_COUNT };

// User events are subtypes of the Other event, counted from EVENT_OTHER_USER_0, so event_user(3)
// is meant to arrive as kUserRecorded.
constexpr int32_t kUserFailing = EVENT_OTHER_USER_0 + 1;
constexpr int32_t kUserRecursing = EVENT_OTHER_USER_0 + 2;
constexpr int32_t kUserRecorded = EVENT_OTHER_USER_0 + 3;
// The object does list this event, but with code -1. That is a different case from an event it
// does not list at all.
constexpr int32_t kUserWithoutCode = EVENT_OTHER_USER_0 + 4;
constexpr int32_t kSpaceKey = 32;

// What one run of event code saw.
struct Ran {
    std::string code;
    CInstance* self;
    CInstance* other;
    int32_t type;
    int32_t subtype;
    // The object whose event is running, which for an inherited event is the ancestor that defines
    // it and not the object of self.
    int32_t object;
    // Counts this dispatch too, so an event that was not started from another one sees 1.
    int32_t depth;
    bool argumentRelative;
};
// Global because event code has a fixed signature and nowhere else to leave its results.
std::vector<Ran> g_ran;

// Reads the globals while the event is still running, so an entry shows what the dispatcher had
// set up for that code and not what it put back afterwards.
void Record(const char* code, CInstance* self, CInstance* other)
{
    g_ran.push_back({code, self, other, g_CurrentEvent.type, g_CurrentEvent.subtype, g_CurrentEvent.object,
                     g_EventDispatchDepth, g_ArgumentRelative});
}

void BaseEvent(CInstance* self, CInstance* other) { Record("base", self, other); }
void MiddleStep(CInstance* self, CInstance* other)
{
    // Recorded before the parent's event runs, so the log reads middle, then base.
    Record("middle", self, other);
    Event_PerformInherited(self, other);
}
// Records nothing, so a failing event shows up through its error and leaves g_ran as it was.
void Failing(CInstance*, CInstance*) { Error_Show("event failed"); }
void Recursing(CInstance* self, CInstance* other)
{
    // Recorded before going deeper, so the number of entries equals the number of levels whose
    // code ran. There is no end condition here: the dispatcher's depth limit has to stop it.
    Record("recursing", self, other);
    PerformEvent(self, other, BASE, EVENT_OTHER, kUserRecursing);
}

// The compiled game: one script-table row per event code; the row is the code index.
OVCVarRow g_idRow{"", -1};
OVCVarRow* g_noRows[] = {nullptr};
// The order is tied to the code column of kEvents: code 9 is the failing event and code 11, the
// last, is obj_middle's step. A row added anywhere but at the end shifts the codes after it.
OVCScriptRow g_scripts[] = {
    {"qwl_Object_obj_base_Create_0", reinterpret_cast<void*>(BaseEvent), &g_idRow},
    {"qwl_Object_obj_base_Destroy_0", reinterpret_cast<void*>(BaseEvent), &g_idRow},
    {"qwl_Object_obj_base_Alarm_0", reinterpret_cast<void*>(BaseEvent), &g_idRow},
    {"qwl_Object_obj_base_Step_0", reinterpret_cast<void*>(BaseEvent), &g_idRow},
    {"qwl_Object_obj_base_Other_13", reinterpret_cast<void*>(BaseEvent), &g_idRow},
    {"qwl_Object_obj_base_Draw_0", reinterpret_cast<void*>(BaseEvent), &g_idRow},
    {"qwl_Object_obj_base_CleanUp_0", reinterpret_cast<void*>(BaseEvent), &g_idRow},
    {"qwl_Object_obj_base_PreCreate_0", reinterpret_cast<void*>(BaseEvent), &g_idRow},
    {"qwl_Object_obj_base_KeyPress_32", reinterpret_cast<void*>(BaseEvent), &g_idRow},
    {"qwl_Object_obj_base_Other_11", reinterpret_cast<void*>(Failing), &g_idRow},
    {"qwl_Object_obj_base_Other_12", reinterpret_cast<void*>(Recursing), &g_idRow},
    {"qwl_Object_obj_middle_Step_0", reinterpret_cast<void*>(MiddleStep), &g_idRow},
};

struct EventRow {
    int32_t object;
    int32_t type;
    int32_t subtype;
    int32_t code;  // script-table row, -1 for an event without code
};
// obj_middle defines just a step, so other events on it or on obj_leaf have to be found at
// obj_base.
constexpr EventRow kEvents[] = {
    {BASE, EVENT_CREATE, 0, 0},
    {BASE, EVENT_DESTROY, 0, 1},
    {BASE, EVENT_ALARM, 0, 2},
    {BASE, EVENT_STEP, 0, 3},
    {BASE, EVENT_OTHER, kUserRecorded, 4},
    {BASE, EVENT_DRAW, 0, 5},
    {BASE, EVENT_CLEAN_UP, 0, 6},
    {BASE, EVENT_PRE_CREATE, 0, 7},
    {BASE, EVENT_KEY_PRESS, kSpaceKey, 8},
    {BASE, EVENT_OTHER, kUserFailing, 9},
    {BASE, EVENT_OTHER, kUserRecursing, 10},
    {BASE, EVENT_OTHER, kUserWithoutCode, -1},
    {MIDDLE, EVENT_STEP, 0, 11},
};

class EventDispatch : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        // Taken from the array, so a script row that is added counts without a change here.
        m_record.scriptCount = static_cast<int32_t>(std::size(g_scripts));
        m_record.scripts = g_scripts;
        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        g_pLinkRecord = &m_record;

        gamedata::GameDescription game;
        const char* names[] = {"obj_base", "obj_middle", "obj_leaf"};
        // Parents by index, -1 for none. obj_leaf reaches obj_base through obj_middle.
        const int32_t parents[] = {-1, BASE, MIDDLE};
        for (int32_t i = 0; i < OBJECT_COUNT; ++i) {
            gamedata::ObjectDescription object;
            object.name = names[i];
            object.parent = parents[i];
            // An object gets the rows that name it; obj_leaf matches none and ends up with an
            // empty event list.
            for (const EventRow& row : kEvents)
                if (row.object == i) object.events.push_back({row.type, row.subtype, row.code});
            game.objects.push_back(object);
        }
        ASSERT_TRUE(test_support::LoadWriterGame(game));

        // Emptied before registering, so the table holds one set of builtins whatever ran before.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        g_ran.clear();
    }

    void TearDown() override
    {
        test_support::FreeRoomAndInstances(m_room);
        Builtin_FreeTable();
        test_support::ReleaseGame();
    }

    // Makes the instance without running its Create or PreCreate event. Tests rely on that:
    // several expect g_ran to be empty, or count its entries, straight after creating one.
    CInstance* Create(int32_t object) { return m_room->CreateInstanceAtDepth(0, 0, 0, object); }

    // The message of the script exception the call throws; "" when it throws none.
    template <typename F>
    static std::string ErrorOf(F&& call)
    {
        // Makes a reported error arrive as an exception for the length of this call. It is
        // switched off again below, since other tests expect errors under different handling.
        g_ErrorsThrow = true;
        std::string message;
        try {
            call();
        } catch (OVQWLException& exception) {
            // The text is copied out before the release, because the exception's value owns it and
            // whoever catches the exception has to release that value.
            message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        return message;
    }

    static void CallBuiltin(const char* name, CInstance* self, std::vector<double> arguments)
    {
        test_support::CallBuiltin(name, self, {arguments.begin(), arguments.end()});
    }

    // The state at rest: depth 0, type and subtype 0, object -1. The dispatcher has to return to
    // it after a normal end and after an error alike.
    static void ExpectNothingRunning()
    {
        EXPECT_EQ(g_EventDispatchDepth, 0);
        EXPECT_EQ(g_CurrentEvent.type, 0);
        EXPECT_EQ(g_CurrentEvent.subtype, 0);
        EXPECT_EQ(g_CurrentEvent.object, -1);
    }

    // Part of the fixture because g_pLinkRecord keeps pointing at it during the test.
    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
};

TEST_F(EventDispatch, APendingRoomChangeHoldsEventsBackByTypeAndPersistence)
{
    // Stands for a change that is still waiting. The room is never entered, so it need not exist.
    constexpr int32_t kAnotherRoom = 3;
    struct Case {
        // The value given to g_NewRoomCode, where -1 means that no change is waiting.
        int32_t roomCode;
        bool instancePersistent;
        bool roomPersistent;
        int32_t type;
        int32_t subtype;
        bool runs;
    };
    const Case cases[] = {
        // No change pending: everything runs.
        {-1, false, false, EVENT_STEP, 0, true},
        {-1, false, false, EVENT_DRAW, 0, true},
        {-1, false, false, EVENT_KEY_PRESS, kSpaceKey, true},
        // Nothing persistent: only Clean Up.
        {kAnotherRoom, false, false, EVENT_STEP, 0, false},
        {kAnotherRoom, false, false, EVENT_CREATE, 0, false},
        {kAnotherRoom, false, false, EVENT_DESTROY, 0, false},
        {kAnotherRoom, false, false, EVENT_ALARM, 0, false},
        {kAnotherRoom, false, false, EVENT_OTHER, kUserRecorded, false},
        {kAnotherRoom, false, false, EVENT_PRE_CREATE, 0, false},
        {kAnotherRoom, false, false, EVENT_CLEAN_UP, 0, true},
        // A persistent instance: Create, Destroy, Alarm, Other, PreCreate.
        {kAnotherRoom, true, false, EVENT_CREATE, 0, true},
        {kAnotherRoom, true, false, EVENT_DESTROY, 0, true},
        {kAnotherRoom, true, false, EVENT_ALARM, 0, true},
        {kAnotherRoom, true, false, EVENT_OTHER, kUserRecorded, true},
        {kAnotherRoom, true, false, EVENT_PRE_CREATE, 0, true},
        {kAnotherRoom, true, false, EVENT_STEP, 0, false},
        {kAnotherRoom, true, false, EVENT_DRAW, 0, false},
        {kAnotherRoom, true, false, EVENT_KEY_PRESS, kSpaceKey, false},
        {kAnotherRoom, true, false, EVENT_CLEAN_UP, 0, true},
        // A persistent room does the same for all its instances.
        {kAnotherRoom, false, true, EVENT_CREATE, 0, true},
        {kAnotherRoom, false, true, EVENT_STEP, 0, false},
        // Ending and restarting the game are pending changes too.
        {-100, true, false, EVENT_OTHER, kUserRecorded, true},
        {-100, false, false, EVENT_OTHER, kUserRecorded, false},
        {-200, false, false, EVENT_STEP, 0, false},
        {-200, false, false, EVENT_CLEAN_UP, 0, true},
    };
    // One instance serves all the cases, which is why the loop sets both persistence flags in
    // either direction: a case must not inherit them from the one before.
    CInstance* instance = Create(BASE);
    for (const Case& c : cases) {
        g_ran.clear();
        g_NewRoomCode = c.roomCode;
        m_room->m_persistent = c.roomPersistent;
        instance->m_Instflags = c.instancePersistent ? instance->m_Instflags | INSTANCE_PERSISTENT
                                                     : instance->m_Instflags & ~INSTANCE_PERSISTENT;
        PerformEvent(instance, instance, BASE, c.type, c.subtype);
        // One entry at most, as obj_base has no parent and its code does not call the inherited
        // event.
        EXPECT_EQ(g_ran.size(), c.runs ? 1u : 0u)
            << "room code " << c.roomCode << ", type " << c.type
            << (c.instancePersistent ? ", persistent instance" : "") << (c.roomPersistent ? ", persistent room" : "");
    }

    // The asynchronous dispatch skips the checks.
    g_ran.clear();
    // The last case left the instance and the room not persistent. PerformEvent would hold a step
    // back in this state, as the table shows, so the entry proves that the check was skipped.
    g_NewRoomCode = kAnotherRoom;
    PerformEventNoCheck(instance, instance, BASE, EVENT_STEP, 0);
    EXPECT_EQ(g_ran.size(), 1u);
}

// The counts build on one another: Clean Up is held back (0), Step runs in spite of the pending
// error (1), and Clean Up runs once the error is gone (2).
TEST_F(EventDispatch, CleanUpWaitsForAnUnreportedErrorAndNothingRunsWithoutARoom)
{
    CInstance* instance = Create(BASE);
    g_ErrorPending = true;
    PerformEvent(instance, instance, BASE, EVENT_CLEAN_UP, 0);
    EXPECT_TRUE(g_ran.empty());
    PerformEvent(instance, instance, BASE, EVENT_STEP, 0);
    EXPECT_EQ(g_ran.size(), 1u);
    g_ErrorPending = false;
    PerformEvent(instance, instance, BASE, EVENT_CLEAN_UP, 0);
    EXPECT_EQ(g_ran.size(), 2u);

    g_ran.clear();
    g_RunRoom = nullptr;
    PerformEvent(instance, instance, BASE, EVENT_STEP, 0);
    EXPECT_TRUE(g_ran.empty());
    // Put back so that the fixture takes the room down with the same globals as in the other
    // tests.
    g_RunRoom = m_room.get();
}

TEST_F(EventDispatch, WhatIsNotDispatchedRunsNothingAndReportsOnlyANonInstance)
{
    CInstance* instance = Create(BASE);
    // Quiet cases first: an object index past the end, a negative one, a subtype without an event,
    // and an event without code. An empty string from ErrorOf means that nothing was thrown.
    EXPECT_EQ(ErrorOf([&] { PerformEvent(instance, instance, 99, EVENT_STEP, 0); }), "");
    EXPECT_EQ(ErrorOf([&] { PerformEvent(instance, instance, -1, EVENT_STEP, 0); }), "");
    EXPECT_EQ(ErrorOf([&] { PerformEvent(instance, instance, BASE, EVENT_STEP, 1); }), "");
    EXPECT_EQ(ErrorOf([&] { PerformEvent(instance, instance, BASE, EVENT_OTHER, kUserWithoutCode); }), "");
    // This entry point accepts a null self without a word, while PerformEvent further down reports
    // it.
    EXPECT_EQ(ErrorOf([&] { Instance_PerformEvent(nullptr, instance, EVENT_STEP, 0); }), "");
    EXPECT_TRUE(g_ran.empty());
    ExpectNothingRunning();

    // A plain struct is an object but not an instance, so the dispatcher has to look at the kind
    // of object before it touches any instance field.
    RValue structValue;
    RValue_SetNewStruct(&structValue);
    auto* notAnInstance = reinterpret_cast<CInstance*>(structValue.obj);
    EXPECT_EQ(ErrorOf([&] { PerformEvent(notAnInstance, instance, BASE, EVENT_STEP, 0); }),
              "Attempt to dispatch event on non-instance object");
    EXPECT_EQ(ErrorOf([&] { PerformEvent(nullptr, instance, BASE, EVENT_STEP, 0); }),
              "Attempt to dispatch event on non-instance object");
    {
        // Within this scope the error is noted instead of thrown, and the call returns normally
        // without having run any code.
        ErrorSuppressScope suppressed;
        PerformEvent(notAnInstance, instance, BASE, EVENT_STEP, 0);
        EXPECT_TRUE(suppressed.Failed());
    }
    EXPECT_TRUE(g_ran.empty());
    OVObjectBase_Free(structValue.obj, false);
}

// obj_leaf has no step, so the nearest definer, obj_middle, runs and is set as the current object.
// The inherited call then starts from obj_middle's parent. Were the current object still obj_leaf,
// it would find obj_middle's step again and never get to obj_base.
TEST_F(EventDispatch, AnInheritedEventRunsAsItsDefinersSoEventInheritedReachesTheGrandparent)
{
    CInstance* leaf = Create(LEAF);
    CInstance* other = Create(BASE);
    // Set to true so that both halves show: event code must see false, and the caller's value must
    // be back afterwards.
    g_ArgumentRelative = true;
    Instance_PerformEvent(leaf, other, EVENT_STEP, 0);
    ASSERT_EQ(g_ran.size(), 2u);
    EXPECT_EQ(g_ran[0].code, "middle");
    EXPECT_EQ(g_ran[0].object, MIDDLE);
    EXPECT_EQ(g_ran[0].depth, 1);
    EXPECT_EQ(g_ran[1].code, "base");
    EXPECT_EQ(g_ran[1].object, BASE);
    EXPECT_EQ(g_ran[1].depth, 2);
    for (const Ran& ran : g_ran) {
        EXPECT_EQ(ran.self, leaf);
        EXPECT_EQ(ran.other, other);
        EXPECT_EQ(ran.type, EVENT_STEP);
        EXPECT_EQ(ran.subtype, 0);
        EXPECT_FALSE(ran.argumentRelative);
    }
    EXPECT_TRUE(g_ArgumentRelative);
    ExpectNothingRunning();

    // Without a parent there is nothing to inherit; without a running event it is a mistake.
    g_ran.clear();
    // Poses as a running event of obj_base, the one object without a parent, and is reset by hand
    // because no dispatcher does it here.
    g_CurrentEvent.object = BASE;
    Event_PerformInherited(leaf, other);
    g_CurrentEvent.object = -1;
    EXPECT_TRUE(g_ran.empty());
    EXPECT_EQ(ErrorOf([&] { CallBuiltin("event_inherited", leaf, {}); }),
              "Attempt to dispatch event on non-instance object");
}

// Naming an object picks whose event runs while self stays the leaf: with BASE the middle step is
// skipped, with LEAF it is found by inheritance as usual.
TEST_F(EventDispatch, TheEventBuiltinsDispatchOnSelf)
{
    CInstance* leaf = Create(LEAF);
    struct Case {
        const char* name;
        std::vector<double> arguments;
        // The codes expected in the order they run. When the list is empty, type and subtype are
        // not compared with anything.
        std::vector<std::string> ran;
        int32_t type;
        int32_t subtype;
    };
    const Case cases[] = {
        {"event_perform", {EVENT_STEP, 0}, {"middle", "base"}, EVENT_STEP, 0},
        {"event_perform_object", {BASE, EVENT_STEP, 0}, {"base"}, EVENT_STEP, 0},
        {"event_perform_object", {LEAF, EVENT_STEP, 0}, {"middle", "base"}, EVENT_STEP, 0},
        {"event_user", {3}, {"base"}, EVENT_OTHER, kUserRecorded},
        {"event_perform", {EVENT_OTHER, kUserRecorded}, {"base"}, EVENT_OTHER, kUserRecorded},
        {"event_user", {0}, {}, 0, 0},
        {"event_perform_async", {EVENT_OTHER_ASYNC_FIRST + 2, 0}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        g_ran.clear();
        CallBuiltin(c.name, leaf, c.arguments);
        std::vector<std::string> ran;
        for (const Ran& r : g_ran) {
            ran.push_back(r.code);
            EXPECT_EQ(r.self, leaf) << c.name;
            EXPECT_EQ(r.type, c.type) << c.name;
            EXPECT_EQ(r.subtype, c.subtype) << c.name;
        }
        EXPECT_EQ(ran, c.ran) << c.name;
    }
    ExpectNothingRunning();

    // The builtins must also sit in consecutive table rows in this order, so each is looked up by
    // its distance from the first.
    const std::vector<const char*> order = {"event_inherited", "event_perform", "event_perform_async", "event_user",
                                            "event_perform_object"};
    int32_t first = -1;
    ASSERT_TRUE(Builtin_Find(order[0], &first));
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_STREQ(Builtin_Row(first + static_cast<int32_t>(i))->name, order[i]);
}

// The limit is tested twice because the levels end differently: with the error suppressed they
// return one after another, with it thrown they are unwound.
TEST_F(EventDispatch, The33rdNestedDispatchIsReportedAndTheDepthComesBack)
{
    CInstance* instance = Create(BASE);
    {
        ErrorSuppressScope suppressed;
        PerformEvent(instance, instance, BASE, EVENT_OTHER, kUserRecursing);
        EXPECT_TRUE(suppressed.Failed());
    }
    // The refused dispatch leaves no entry, since the limit is checked before its code is called.
    // The last entry is therefore at the limit itself.
    ASSERT_EQ(g_ran.size(), static_cast<size_t>(EVENT_DISPATCH_DEPTH_LIMIT));
    EXPECT_EQ(g_ran.back().depth, EVENT_DISPATCH_DEPTH_LIMIT);
    ExpectNothingRunning();

    // Thrown, the report unwinds all 32 levels, each putting its level back.
    g_ran.clear();
    // True again, to see that a dispatch left by an exception also restores the caller's value.
    g_ArgumentRelative = true;
    EXPECT_EQ(ErrorOf([&] { PerformEvent(instance, instance, BASE, EVENT_OTHER, kUserRecursing); }),
              "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
    EXPECT_EQ(g_ran.size(), static_cast<size_t>(EVENT_DISPATCH_DEPTH_LIMIT));
    ExpectNothingRunning();
    EXPECT_TRUE(g_ArgumentRelative);
}

// The short message is the event's own text, while the long one also says where it happened; user
// event 1 must appear there as "User Defined 1".
TEST_F(EventDispatch, AnErrorInEventCodeNamesTheEventAndLeavesNoDepthBehind)
{
    CInstance* instance = Create(BASE);
    g_ErrorsThrow = true;
    try {
        PerformEvent(instance, instance, BASE, EVENT_OTHER, kUserFailing);
        // Without this the test would pass when nothing is thrown, because the checks are in the
        // handler.
        ADD_FAILURE() << "the error did not leave the event";
    } catch (OVQWLException& exception) {
        const RValue* longMessage = OVQWLException_Member(&exception.value, "longMessage");
        ASSERT_NE(longMessage, nullptr);
        EXPECT_NE(std::string(RValue_GetStringOrEmpty(longMessage)).find("of Other Event: User Defined 1\n"),
                  std::string::npos)
            << RValue_GetStringOrEmpty(longMessage);
        RValue_Release(&exception.value);
    }
    g_ErrorsThrow = false;
    ExpectNothingRunning();

    // More failures than the depth limit: a leaked level each would refuse every later event.
    for (int32_t i = 0; i <= EVENT_DISPATCH_DEPTH_LIMIT; ++i)
        EXPECT_EQ(ErrorOf([&] { PerformEvent(instance, instance, BASE, EVENT_OTHER, kUserFailing); }), "event failed");
    // The failing event records nothing, so the single entry is this step, and it shows that
    // dispatch still works after the loop.
    PerformEvent(instance, instance, BASE, EVENT_STEP, 0);
    EXPECT_EQ(g_ran.size(), 1u);
    ExpectNothingRunning();
}

// Sends console output to stderr, which is where a death test looks for the expected message.
class StderrConsole final : public tagIConsole {
public:
    void Output(const char* format, ...) override
    {
        va_list arguments;
        va_start(arguments, format);
        std::vfprintf(stderr, format, arguments);
        va_end(arguments);
    }
};

using EventDispatchDeathTest = EventDispatch;

// Unlike PerformEvent, Instance_PerformEvent does not hand the error to its caller: the process
// prints the message and exits with code 1. If the call returned or threw instead, the block would
// end with exit code 2 and the test would fail.
TEST_F(EventDispatchDeathTest, AnErrorLeavingAnInstanceEventIsUncaught)
{
    // The child process starts the test anew instead of carrying on from a bare fork, so it does
    // not depend on threads that the parent may have.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CInstance* instance = Create(BASE);
    EXPECT_EXIT(
        {
            static StderrConsole console;
            g_OutputConsole = &console;
            g_ErrorsThrow = true;
            try {
                Instance_PerformEvent(instance, instance, EVENT_OTHER, kUserFailing);
            } catch (...) {
                std::fprintf(stderr, "reached the caller\n");
            }
            std::exit(2);
        },
        testing::ExitedWithCode(1), "event failed");
}

// A destroyed and a deactivated instance are passed over, and the others run in the order they
// were made, each as its own other.
TEST_F(EventDispatch, PerformEventAllRunsForEveryLiveInstanceUnlessARoomChangeIsPending)
{
    CInstance* a = Create(BASE);
    CInstance* destroyed = Create(BASE);
    CInstance* leaf = Create(LEAF);
    CInstance* deactivated = Create(BASE);
    // The flags are set directly, so both instances stay in the room and the dispatcher has to
    // skip them by flag.
    destroyed->m_Instflags |= INSTANCE_DESTROYED;
    deactivated->m_Instflags |= INSTANCE_DEACTIVATED;

    PerformEventAll(EVENT_STEP, 0);
    std::vector<CInstance*> selves;
    for (const Ran& ran : g_ran) {
        // The leaf logs two entries, middle and then base; dropping the second leaves one per
        // instance.
        if (ran.code == "base" && ran.self == leaf) continue;  // the leaf's inherited chain
        selves.push_back(ran.self);
        EXPECT_EQ(ran.other, ran.self);
    }
    EXPECT_EQ(selves, (std::vector<CInstance*>{a, leaf}));

    g_ran.clear();
    // Room 0 counts as a pending change, as -1 alone means none. With the room and the instance
    // both persistent, PerformEvent would let this Other event through, so the empty log shows
    // that PerformEventAll holds back on its own account.
    g_NewRoomCode = 0;
    m_room->m_persistent = true;
    a->m_Instflags |= INSTANCE_PERSISTENT;
    PerformEventAll(EVENT_OTHER, kUserRecorded);
    EXPECT_TRUE(g_ran.empty());
}

}  // namespace event_dispatch_test
