/*
 * Runs the instance, room and motion commands, directly and through script built-ins, against a
 * small game assembled in memory. The fixture installs a table of native event functions, loads
 * the game bytes, builds the event lists and opens an empty room, so a test body can create
 * instances at once. The event functions append to a shared log, and the tests compare that log
 * with the expected order of events, next to instance flags, counters and the pending room code.
 * Much of this state is global and outlives a test, so tests clear the log after their own
 * creations and put back the globals they changed. Errors are turned into exceptions for the
 * length of one call, so their messages can be compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/run_flags.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/collision/instance_commands_collision.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/instance_commands_builtins.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/instance/step_phases.h"
#include "runner/rollback/rollback_state.h"
#include "runner/room/room.h"
#include "runner/room/room_commands.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/script/link_record.h"
#include "runner/script/script_methods.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace instance_commands_test {

// The values are positions in the object list that TestGame builds, and OBJ_A also serves there as
// a parent index, so both orders must change together.
enum TestObject : int32_t { OBJ_A, OBJ_B, OBJ_CHILD, OBJ_WALL, OBJECT_COUNT };
// SetUp empties the sprite store first and asserts that the box sprite it adds gets this index.
constexpr int32_t kBoxSprite = 0;
// Must stay at or above OBJECT_COUNT. The expected error messages spell the number out, so
// changing it means changing those strings too.
constexpr int32_t kMissingObject = 42;
constexpr uint32_t kMemberFlags = 7;

// Creating an instance of most test objects writes here as well, so tests clear the log between
// their preparation and the call they examine.
std::vector<std::string> g_log;

// A missing member and one that is not a real both give -1. An obj_a made without initial values
// therefore logs "v=1 w=-1" from its Create event.
double Member(CInstance* self, const char* name)
{
    const RValue* value = OVObjectBase_FindMember(self, name);
    return value != nullptr && RValue_Kind(value) == VALUE_REAL ? value->real : -1.0;
}

// The built-in's result: a real as it is, a reference as its index, NaN for anything else.
double CallBuiltin(const char* name, CInstance* self, std::vector<double> arguments)
{
    qwl::Value result = test_support::CallBuiltin(name, self, {arguments.begin(), arguments.end()});
    if (RValue_Kind(result.get()) == VALUE_REAL) return result->real;
    // Lets a test compare a returned instance reference with the plain number it holds for that
    // id.
    if (RValue_Kind(result.get()) == VALUE_REF) return RValue_RefIndex(result.get());
    // NaN compares unequal to everything, so a result of an unexpected kind fails an EXPECT_EQ
    // instead of matching by chance.
    return std::nan("");
}

// Writes v = 1 so that a later write by the creation struct can be told apart: Create then logs
// v=2 instead of v=1.
void APreCreate(CInstance* self, CInstance*)
{
    g_log.push_back("A precreate");
    OVObjectBase_SetMemberReal(self, "v", 1.0, kMemberFlags);
}
void ACreate(CInstance* self, CInstance*)
{
    // Read while Create is still running. If the flag were set before the event, the log line
    // would end in " created" and the comparison in the first test would fail.
    const bool created = (self->m_Instflags & INSTANCE_CREATED) != 0;
    g_log.push_back("A create v=" + std::to_string(static_cast<int>(Member(self, "v"))) +
                    " w=" + std::to_string(static_cast<int>(Member(self, "w"))) + (created ? " created" : ""));
}
void ADestroy(CInstance*, CInstance*) { g_log.push_back("A destroy"); }
// What a test has the Clean Up event do besides logging.
std::function<void(CInstance*)> g_onCleanUp;
// Logs before calling the hook, so whatever the hook triggers appears after this entry. With no
// hook set, the event just logs.
void ACleanUp(CInstance* self, CInstance*)
{
    g_log.push_back("A cleanup");
    if (g_onCleanUp) g_onCleanUp(self);
}
void BPreCreate(CInstance*, CInstance*) { g_log.push_back("B precreate"); }
void BCreate(CInstance*, CInstance*) { g_log.push_back("B create"); }
// The nested game_end call would show up as extra "end" lines if it started the codes again. The
// test expects one line from each of the two codes.
void FirstEndCode(CInstance* self, CInstance*)
{
    g_log.push_back("end 1");
    // game_end while the codes run does nothing.
    CallBuiltin("game_end", self, {});
}
void SecondEndCode(CInstance*, CInstance*) { g_log.push_back("end 2"); }
// Serves as an address to recognise: the creation test checks that the copied method still points
// to this routine.
RValue* Method(CInstance*, CInstance*, RValue* result, int32_t, RValue**) { return result; }

OVCVarRow g_idRow{"", -1};
// A list with nothing but a null entry, shared by the variable names and the built-in references
// of the link record.
OVCVarRow* g_noRows[] = {nullptr};
// Indices into g_scripts, used by the events in TestGame and by kGameEndCodes. A_DESTROY is 2 and
// must find "a_destroy" in row 2, so a new code needs its enumerator and its row at the same
// position.
enum Code : int32_t { A_PRECREATE, A_CREATE, A_DESTROY, A_CLEANUP, B_PRECREATE, B_CREATE, END_1, END_2 };
// The casts to void* switch off the compiler's signature check. A function listed here has to keep
// the (self, other) form without a result, or the call through the table would be undefined
// behaviour.
OVCScriptRow g_scripts[] = {
    {"a_precreate", reinterpret_cast<void*>(APreCreate), &g_idRow},
    {"a_create", reinterpret_cast<void*>(ACreate), &g_idRow},
    {"a_destroy", reinterpret_cast<void*>(ADestroy), &g_idRow},
    {"a_cleanup", reinterpret_cast<void*>(ACleanUp), &g_idRow},
    {"b_precreate", reinterpret_cast<void*>(BPreCreate), &g_idRow},
    {"b_create", reinterpret_cast<void*>(BCreate), &g_idRow},
    {"end_1", reinterpret_cast<void*>(FirstEndCode), &g_idRow},
    {"end_2", reinterpret_cast<void*>(SecondEndCode), &g_idRow},
};
// Kept as 32-bit words because SetUp copies the raw bytes of this array behind the game data.
const uint32_t kGameEndCodes[] = {END_1, END_2};

gamedata::GameDescription TestGame()
{
    gamedata::GameDescription game;
    // Deliberately not in numeric order: the room after 0 is 2, so code that merely added one to
    // the room number would fail the room tests.
    game.header.roomOrder = {0, 2, 1};
    game.rooms.resize(3, gamedata::RoomDescription{});
    gamedata::ObjectDescription a;
    a.name = "obj_a";
    a.sprite = kBoxSprite;
    // The last value of an entry is the index of the code in g_scripts.
    a.events = {{EVENT_PRE_CREATE, 0, A_PRECREATE},
                {EVENT_CREATE, 0, A_CREATE},
                {EVENT_DESTROY, 0, A_DESTROY},
                {EVENT_CLEAN_UP, 0, A_CLEANUP}};
    gamedata::ObjectDescription b;
    b.name = "obj_b";
    b.sprite = kBoxSprite;
    // There is no Destroy or Clean Up here, so destroying an obj_b logs nothing and tests have to
    // look at its flags instead.
    b.events = {{EVENT_PRE_CREATE, 0, B_PRECREATE}, {EVENT_CREATE, 0, B_CREATE}};
    gamedata::ObjectDescription child;
    child.name = "obj_child";
    child.sprite = kBoxSprite;
    // The child lists no events itself. What it logs comes from obj_a, which is how one target of
    // OBJ_A can produce Clean Up lines from both objects.
    child.parent = OBJ_A;
    gamedata::ObjectDescription wall;
    wall.name = "obj_wall";
    wall.sprite = kBoxSprite;
    // The one solid object, which separates the checks that stop at solid instances from those
    // that count all instances.
    wall.solid = true;
    game.objects = {a, b, child, wall};
    return game;
}

// Gives each test a newly loaded game and an empty room. GoogleTest constructs a new fixture
// object per test, while the globals set here carry over, which is why both SetUp and TearDown
// clear them.
class InstanceCommands : public test_support::RunnerTest {
protected:
    // The link record is in place before the game is loaded, the event lists are built from the
    // loaded objects, and the room comes last. A fatal assertion here makes GoogleTest skip the
    // test body, but TearDown still runs.
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        Sprite_FreeAll();
        ASSERT_EQ(test_support::AddBoxSprite(), kBoxSprite);

        m_record.scriptCount = static_cast<int32_t>(std::size(g_scripts));
        m_record.scripts = g_scripts;
        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        // The global keeps the address of a fixture member, so the record has to live as long as
        // the loaded game. It does, because the fixture is destroyed after TearDown.
        g_pLinkRecord = &m_record;
        // The game-end code list follows the file's bytes, as the QWEN chunk's words would.
        const std::vector<uint8_t> bytes = gamedata::WriteGameData(TestGame());
        // Room for the file plus two 32-bit code indices, 8 bytes more than the writer produced.
        const size_t size = bytes.size() + sizeof(kGameEndCodes);
        auto* data = static_cast<uint8_t*>(MM_Alloc(size));
        std::memcpy(data, bytes.data(), bytes.size());
        std::memcpy(data + bytes.size(), kGameEndCodes, sizeof(kGameEndCodes));
        // The loader is given the length of the file alone, without the words behind it.
        // Afterwards the recorded size is raised to take them in, because the code list is
        // described by a count of 2 and an offset equal to the file's length.
        ASSERT_TRUE(Game_LoadBlock(data, static_cast<uint32_t>(bytes.size())));
        g_GameData.size = static_cast<uint32_t>(size);
        g_GameEndCodes = {static_cast<uint32_t>(std::size(kGameEndCodes)), static_cast<uint32_t>(bytes.size())};
        Object_BuildEventLists();
        // Empties the table before the groups are registered, so registration does not add to
        // entries from before.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();

        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        CollisionTree_Rebuild(true);
        // The log is a global and may still hold lines from the previous test.
        g_log.clear();
    }

    // Undoes SetUp roughly backwards: instances and room go first, while the objects, event lists
    // and sprites they refer to still exist.
    void TearDown() override
    {
        test_support::FreeRoomAndInstances(m_room);
        Builtin_FreeTable();
        Object_FreeEventLists();
        test_support::ReleaseGame();
        Sprite_FreeAll();
    }

    // Creates at depth 0 without initial values. The result is null when creation is refused, as
    // it is when there is no running room.
    static CInstance* Create(int32_t object, float x = 0.0f, float y = 0.0f)
    {
        return Command_CreateInstanceDepth(object, x, y, 0, nullptr, nullptr);
    }

    // The message of the script exception the call throws; "" when it throws none.
    template <typename F>
    static std::string ErrorOf(F&& call)
    {
        // The switch is on just for this call. If the call throws, the rest of the lambda is
        // skipped, including an EXPECT wrapped around the throwing call, so such a check counts
        // only where the error comes back normally.
        g_ErrorsThrow = true;
        std::string message;
        try {
            call();
        } catch (OVQWLException& exception) {
            // The text is copied out before the exception's value is released, because the catcher
            // is the one who has to release that value.
            message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        return message;
    }

    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
};

// The struct brings v = 2 to overwrite, w = 3 to add and a method to rebind, so one creation shows
// all three effects of the initial values.
TEST_F(InstanceCommands, CreationRunsPreCreateThenTheInitialValuesThenCreate)
{
    RValue initial;
    RValue_SetNewStruct(&initial);
    OVObjectBase* values = initial.obj;
    OVObjectBase_SetMemberReal(values, "v", 2.0, kMemberFlags);
    OVObjectBase_SetMemberReal(values, "w", 3.0, kMemberFlags);
    RValue method;
    // The method starts out bound to the struct itself. Creation has to replace that binding,
    // which the checks on m_boundSelf below confirm.
    RValue_SetNewMethod(&method, Method, values);
    OVObjectBase_SetMemberValue(values, "m", &method, kMemberFlags);

    CInstance* instance = Command_CreateInstanceDepth(OBJ_A, 4.0f, 5.0f, -7, nullptr, values);
    ASSERT_NE(instance, nullptr);
    // The struct's v overwrote what PreCreate wrote; the created flag comes after Create.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A precreate", "A create v=2 w=3"}));
    EXPECT_NE(instance->m_Instflags & INSTANCE_CREATED, 0u);
    EXPECT_EQ(instance->i_depth, -7.0f);
    EXPECT_EQ(m_room->m_Active.last, instance);

    // The struct's method is bound to the instance, in the struct and as a copy in the instance.
    const RValue* copied = OVObjectBase_FindMember(instance, "m");
    ASSERT_EQ(RValue_Kind(copied), VALUE_OBJECT);
    // The instance gets a method object of its own; sharing the struct's would make this pointer
    // equal.
    EXPECT_NE(copied->obj, method.obj);
    EXPECT_EQ(static_cast<CScriptRef*>(copied->obj)->m_boundSelf.obj, instance);
    EXPECT_EQ(static_cast<CScriptRef*>(method.obj)->m_boundSelf.obj, instance);
    EXPECT_EQ(static_cast<CScriptRef*>(copied->obj)->m_pCompiledRoutine, Method);

    EXPECT_EQ(ErrorOf([] { EXPECT_EQ(Create(kMissingObject), nullptr); }),
              "Creating instance for non-existing object: 42");
    g_RunRoom = nullptr;
    // Without a running room, creation gives null and raises no error, unlike the unknown object
    // above.
    EXPECT_EQ(ErrorOf([] { EXPECT_EQ(Create(OBJ_A), nullptr); }), "");
    g_RunRoom = m_room.get();
}

TEST_F(InstanceCommands, ChangingAnInstanceRunsTheOldEndAndTheNewStartAsAsked)
{
    struct Case {
        const char* what;
        int32_t into;
        bool runEvents;
        bool alreadyDestroying;
        std::vector<std::string> log;
        int32_t objectAfter;
    };
    // The third row shows that an instance already marked as destroying skips both ending events
    // of the old object but still gets both starting events of the new one. The last row shows
    // that changing to the same object is no change, even with events asked for.
    const Case cases[] = {
        {"with events", OBJ_B, true, false, {"A destroy", "A cleanup", "B precreate", "B create"}, OBJ_B},
        {"without events", OBJ_B, false, false, {}, OBJ_B},
        {"after its Destroy ran", OBJ_B, true, true, {"B precreate", "B create"}, OBJ_B},
        {"into its own object", OBJ_A, true, false, {}, OBJ_A},
    };
    for (const Case& c : cases) {
        CInstance* instance = Create(OBJ_A);
        // Sets the mark by hand, to stand for an instance whose Destroy has run, without logging
        // the events of a real destruction.
        if (c.alreadyDestroying) instance->m_Instflags |= INSTANCE_DESTROYING;
        g_log.clear();
        Command_ChangeInstance(instance, c.into, c.runEvents);
        EXPECT_EQ(g_log, c.log) << c.what;
        EXPECT_EQ(instance->i_objectindex, c.objectAfter) << c.what;
    }
    CInstance* instance = Create(OBJ_A);
    EXPECT_EQ(ErrorOf([&] { Command_ChangeInstance(instance, kMissingObject, true); }),
              "Asking to change into non-existing object: 42");
    // The refused change leaves the instance with the object it had.
    EXPECT_EQ(instance->i_objectindex, OBJ_A);

    // By position: only the instances whose shape holds the point, and not
    // those already of the new object.
    CInstance* hit = Create(OBJ_A, 100.0f);
    CInstance* already = Create(OBJ_B, 104.0f);
    CInstance* missed = Create(OBJ_A, 200.0f);
    g_log.clear();
    // The boxes are 16 wide, so x = 110 lies in those starting at 100 and 104, but not in the one
    // at 200 or in the earlier ones at 0. A single set of four log lines proves that the instance
    // already of OBJ_B was left alone.
    Command_PositionChange(110.0f, 5.0f, OBJ_B, true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A destroy", "A cleanup", "B precreate", "B create"}));
    EXPECT_EQ(hit->i_objectindex, OBJ_B);
    EXPECT_EQ(already->i_objectindex, OBJ_B);
    EXPECT_EQ(missed->i_objectindex, OBJ_A);
}

TEST_F(InstanceCommands, DestroyingRunsDestroyAndCleanUpOnceAndLeavesTheInstanceListedUntilTheUpdate)
{
    CInstance* instance = Create(OBJ_A);
    g_log.clear();
    // Lowered first because the test needs to see the destruction itself raise it.
    g_ActiveSnapshotChanged = false;
    Instance_DestroyWithEvents(instance);
    // The second call must neither log nor count again, hence the two log lines and the count of 1
    // below.
    Instance_DestroyWithEvents(instance);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A destroy", "A cleanup"}));
    EXPECT_EQ(g_DestroyedInstanceCount, 1);
    EXPECT_TRUE(g_ActiveSnapshotChanged);
    EXPECT_TRUE(m_room->m_Active.Contains(instance));
    // Membership in the active list and being counted are separate: the destroyed instance is
    // still listed, yet the count is already 0.
    EXPECT_EQ(Command_InstanceNumber(OBJ_A), 0u);

    // An instance_change after the destruction runs no second Destroy.
    g_log.clear();
    Command_ChangeInstance(instance, OBJ_B, true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"B precreate", "B create"}));

    RValue structValue;
    RValue_SetNewStruct(&structValue);
    // The struct shares just the object base with an instance. The command has to check the kind
    // before it touches instance fields, so the error must come instead of a read past the struct.
    EXPECT_EQ(ErrorOf([&] { Instance_DestroyWithEvents(reinterpret_cast<CInstance*>(structValue.obj)); }),
              "not an instance");
    OVObjectBase_Free(structValue.obj, false);

    // Destroying by position reaches every instance whose shape holds the point.
    CInstance* hit = Create(OBJ_B, 10.0f);
    CInstance* missed = Create(OBJ_B, 40.0f);
    // The point x = 12 lies in the box from 10 to 26 and not in the one starting at 40. The flags
    // are checked because obj_b logs nothing when destroyed.
    Command_PositionDestroy(12.0f, 3.0f);
    EXPECT_NE(hit->m_Instflags & INSTANCE_DESTROYED, 0u);
    EXPECT_EQ(missed->m_Instflags & INSTANCE_DESTROYED, 0u);
}

TEST_F(InstanceCommands, InstanceDestroyRunsTheEventsAskedForAndOnlyMarksManagedInstancesInARollbackSession)
{
    enum Form { SELF, BY_ID, BY_ID_WITHOUT_EVENT };
    struct Case {
        const char* what;
        Form form;
        bool deactivated;
        bool managedInSession;
        std::vector<std::string> log;
        bool destroyed;
    };
    // The second argument of the built-in decides about the Destroy event alone; Clean Up runs
    // either way. A deactivated instance is not reached by its id and stays undestroyed, while a
    // managed one is marked and counted as pending, without any event.
    const Case cases[] = {
        {"self, no arguments", SELF, false, false, {"A destroy", "A cleanup"}, true},
        {"by id, without the Destroy event", BY_ID_WITHOUT_EVENT, false, false, {"A cleanup"}, true},
        {"a deactivated instance", BY_ID, true, false, {}, false},
        {"managed, while a rollback session runs", BY_ID, false, true, {}, false},
    };
    for (const Case& c : cases) {
        CInstance* instance = Create(OBJ_A);
        if (c.deactivated) Instance_Deactivate(instance);
        // Marked after creation and before the session starts, so creation itself is not part of
        // what the case measures.
        if (c.managedInSession) instance->m_Instflags |= INSTANCE_MANAGED;
        Run_SetRollbackActive(c.managedInSession);
        g_log.clear();
        // Instances of earlier cases stay in the room, so both counters start again from zero to
        // make the expectation 1 or 0 per case.
        g_DestroyedInstanceCount = 0;
        g_PendingDestroyCount = 0;
        const auto id = static_cast<double>(instance->i_id);
        // Twice: the second request finds the instance destroyed, or already pending.
        for (int i = 0; i < 2; ++i) {
            if (c.form == SELF) CallBuiltin("instance_destroy", instance, {});
            if (c.form == BY_ID) CallBuiltin("instance_destroy", nullptr, {id});
            if (c.form == BY_ID_WITHOUT_EVENT) CallBuiltin("instance_destroy", nullptr, {id, 0.0});
        }
        Run_SetRollbackActive(false);
        EXPECT_EQ(g_log, c.log) << c.what;
        EXPECT_EQ((instance->m_Instflags & INSTANCE_DESTROYED) != 0, c.destroyed) << c.what;
        EXPECT_EQ(g_DestroyedInstanceCount, c.destroyed ? 1 : 0) << c.what;
        EXPECT_EQ(g_PendingDestroyCount, c.managedInSession ? 1 : 0) << c.what;
        EXPECT_EQ((instance->m_Instflags & INSTANCE_DESTRUCTION_PENDING) != 0, c.managedInSession) << c.what;
        // The pending mark also remembers that the Destroy event was wanted, since the events run
        // at a later time.
        EXPECT_EQ((instance->m_Instflags & INSTANCE_PENDING_RUNS_DESTROY) != 0, c.managedInSession) << c.what;
    }

    // An object target reaches its descendants' instances, and the managed
    // instance left pending above, now that no session runs; not the deactivated one.
    CInstance* parent = Create(OBJ_A);
    CInstance* child = Create(OBJ_CHILD);
    g_log.clear();
    // The 0.0 leaves out Destroy, so there is one line per instance reached: the parent, the child
    // through inheritance, and the pending one. The instances from the first two cases are already
    // destroyed and add nothing.
    CallBuiltin("instance_destroy", nullptr, {static_cast<double>(OBJ_A), 0.0});
    EXPECT_EQ(g_log, (std::vector<std::string>{"A cleanup", "A cleanup", "A cleanup"}));
    // The AND keeps the destroyed bit only if both instances have it, so one check covers the two.
    EXPECT_NE(parent->m_Instflags & child->m_Instflags & INSTANCE_DESTROYED, 0u);

    Object_Get(OBJ_B)->m_flags |= OBJECT_MANAGED;
    CInstance* guarded = Create(OBJ_B);  // made before the guard, which also refuses making one
    g_ManagedGuardCount = 1;
    EXPECT_EQ(ErrorOf([&] { CallBuiltin("instance_destroy", guarded, {}); }),
              "Unable to destroy managed object during draw or destroy event and before the rollback start event.");
    // The guard is a global, so it is lowered again before teardown and later tests.
    g_ManagedGuardCount = 0;
}

// A deferred destroy that comes due runs its events on an instance still
// marked pending: they neither count nor meet it, and the destroy it asks
// for there adds no second pending destroy.
TEST_F(InstanceCommands, ADeferredDestroyComesDueOnceWhateverItsEventsAsk)
{
    for (const bool destroyEvent : {false, true}) {
        SCOPED_TRACE(destroyEvent ? "with the Destroy event" : "Clean Up only");
        CInstance* instance = Create(OBJ_A);
        instance->m_Instflags |= INSTANCE_MANAGED;
        const auto id = static_cast<double>(instance->i_id);
        g_RollbackActive = true;
        g_DestroyedInstanceCount = 0;
        g_PendingDestroyCount = 0;
        if (destroyEvent)
            CallBuiltin("instance_destroy", nullptr, {id});
        else
            CallBuiltin("instance_destroy", nullptr, {id, 0.0});
        ASSERT_EQ(g_PendingDestroyCount, 1);
        // Starts at an impossible count. If the Clean Up hook never ran, this would still be 99
        // and the check for 0 would fail, whereas the met counter alone could not reveal it.
        uint32_t counted = 99;
        int32_t met = 0;
        // Captures locals of this loop pass by reference, so it has to be removed again before
        // they go out of scope.
        g_onCleanUp = [&](CInstance* self) {
            counted = Command_InstanceNumber(OBJ_A);
            // The with loop works on copies, so self still names the dying instance when the hook
            // asks for its destruction afterwards.
            CInstance* withSelf = self;
            CInstance* withOther = self;
            const qwl::Value target(static_cast<double>(OBJ_A));
            qwl::WithLoop with(withSelf, withOther, *target.get());
            // The body runs after a successful Runs and again after each successful Next, so an
            // empty target enters it zero times.
            if (with.Runs()) do {
                    ++met;
                } while (with.Next());
            // Asks for the destruction of an instance whose destruction is under way. A second
            // pending entry would leave the counter above 0 at the end.
            CallBuiltin("instance_destroy", self, {});
        };
        g_log.clear();
        // The deferred destruction comes due in this call, so the log is cleared just before it
        // and the hook is removed just after.
        m_room->RemoveDeadInstances(true);
        g_onCleanUp = nullptr;
        g_RollbackActive = false;
        EXPECT_EQ(g_log, destroyEvent ? (std::vector<std::string>{"A destroy", "A cleanup"})
                                      : (std::vector<std::string>{"A cleanup"}));
        EXPECT_EQ(counted, 0u);
        EXPECT_EQ(met, 0);
        EXPECT_EQ(g_PendingDestroyCount, 0);
        EXPECT_FALSE(m_room->m_Active.Contains(instance));
    }
}

TEST_F(InstanceCommands, FindAndExistsPassOverDestroyedAndDeactivatedInstances)
{
    // The order of creation matters: instance_find numbers the matches in this order, with one
    // unusable instance ahead of each usable one.
    CInstance* dead = Create(OBJ_A);
    CInstance* first = Create(OBJ_A);
    CInstance* asleep = Create(OBJ_CHILD);
    CInstance* second = Create(OBJ_CHILD);
    Instance_DestroyWithEvents(dead);
    Instance_Deactivate(asleep);

    struct FindCase {
        int32_t target;
        int32_t n;
        double found;
    };
    // Usable instances are numbered without gaps: for OBJ_A, 0 is first and 1 is second, a child,
    // because the dead and the sleeping one take no number. A target of -3 matches instances of
    // all objects, and -4 is the answer when n runs past the end.
    const FindCase finds[] = {
        {OBJ_A, 0, static_cast<double>(first->i_id)}, {OBJ_A, 1, static_cast<double>(second->i_id)},     {OBJ_A, 2, -4},
        {-3, 1, static_cast<double>(second->i_id)},   {OBJ_CHILD, 0, static_cast<double>(second->i_id)}, {OBJ_B, 0, -4},
    };
    for (const FindCase& c : finds)
        EXPECT_EQ(CallBuiltin("instance_find", nullptr, {static_cast<double>(c.target), static_cast<double>(c.n)}),
                  c.found)
            << c.target << ", " << c.n;

    struct ExistsCase {
        double target;
        double exists;
    };
    // An object exists here if it has at least one usable instance, its descendants' included. An
    // unknown object number answers 0 instead of raising an error.
    const ExistsCase exists[] = {
        {OBJ_A, 1},
        {OBJ_CHILD, 1},
        {OBJ_B, 0},
        {kMissingObject, 0},
        {static_cast<double>(first->i_id), 1},
        {static_cast<double>(dead->i_id), 0},
        {static_cast<double>(asleep->i_id), 0},
        {-3, 1},
    };
    for (const ExistsCase& c : exists)
        EXPECT_EQ(CallBuiltin("instance_exists", nullptr, {c.target}), c.exists) << c.target;
}

TEST_F(InstanceCommands, CountingSeesChangesOfObjectAndActivationBeforeTheListUpdate)
{
    CInstance* a = Create(OBJ_A);
    CInstance* turned = Create(OBJ_A);
    Create(OBJ_CHILD);
    CInstance* b = Create(OBJ_B);
    CInstance* dead = Create(OBJ_B);
    Command_ChangeInstance(turned, OBJ_B, false);
    Instance_Deactivate(b);
    Instance_DestroyWithEvents(dead);

    struct Case {
        int32_t target;
        uint32_t count;
    };
    // The ids are copied into the table now, so the row for the dead instance can still be used
    // after that instance has been freed. The same table is checked before and after the list
    // update, because the update must not alter an answer.
    const Case cases[] = {
        {-3, 3},     // a, turned and the child
        {OBJ_A, 2},  // a and the child: turned counts for its new object
        {OBJ_B, 1},  // turned; b is deactivated, the other dead
        {OBJ_CHILD, 1}, {OBJ_WALL, 0}, {kMissingObject, 0}, {a->i_id, 1}, {b->i_id, 0}, {dead->i_id, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Command_InstanceNumber(c.target), c.count) << "before, target " << c.target;
    UpdateActiveLists();
    // The list update leaves the dead in the room; its removal lets go of the
    // dead one, and nothing else holds it.
    m_room->RemoveDeadInstances();
    // The instance is freed by hand after it has left the room, and its pointer must not be used
    // from here on.
    dead->PreFree();
    OVObjectBase_Free(dead, false);
    for (const Case& c : cases) EXPECT_EQ(Command_InstanceNumber(c.target), c.count) << "after, target " << c.target;

    // Activated again in this step: counted while the room still holds it as deactivated.
    Instance_Activate(b);
    // Counts turned and b. The same 2 after the update shows that b is not counted twice once it
    // moves back to the active list.
    EXPECT_EQ(Command_InstanceNumber(OBJ_B), 2u);
    UpdateActiveLists();
    EXPECT_EQ(Command_InstanceNumber(OBJ_B), 2u);

    g_RunRoom = nullptr;
    // No running room means a count of 0, without an error.
    EXPECT_EQ(Command_InstanceNumber(-3), 0u);
    g_RunRoom = m_room.get();
}

TEST_F(InstanceCommands, NearestAndFurthestKeepTheFirstOfEqualDistances)
{
    // This instance, the obj_b below it and the child are all 10 away from the origin. Being
    // created first, this one has to win the ties.
    CInstance* right = Create(OBJ_A, 10.0f, 0.0f);
    Create(OBJ_B, 0.0f, 10.0f);
    CInstance* far = Create(OBJ_B, 20.0f, 0.0f);
    CInstance* child = Create(OBJ_CHILD, 0.0f, -10.0f);
    EXPECT_EQ(Command_InstanceNearest(0, 0, -3), right);
    EXPECT_EQ(Command_InstanceFurthest(0, 0, -3), far);
    EXPECT_EQ(Command_InstanceNearest(0, 0, OBJ_A), right);
    // Moving the point up by 1 breaks the tie: right is about 10.05 away and the child 9.
    EXPECT_EQ(Command_InstanceFurthest(0, -1, OBJ_A), right);
    EXPECT_EQ(Command_InstanceNearest(0, -9, OBJ_A), child);
    // An instance id is not accepted as a target here, even though that instance is in the room.
    EXPECT_EQ(Command_InstanceNearest(0, 0, right->i_id), nullptr);
    EXPECT_EQ(Command_InstanceNearest(0, 0, OBJ_WALL), nullptr);
    // Sets the flag directly, so the instance stays in its list and the search has to skip it by
    // looking at the flag.
    right->m_Instflags |= INSTANCE_DEACTIVATED;
    EXPECT_EQ(Command_InstanceNearest(0, 0, OBJ_A), child);
}

TEST_F(InstanceCommands, RoomChangesSetThePendingCodeAndABadRequestStopsTheGame)
{
    enum Call { GOTO, NEXT, PREVIOUS, RESTART, RESTART_GAME };
    struct Case {
        const char* what;
        Call call;
        int32_t room;
        int32_t current;
        int32_t pending;
        int32_t code;
        const char* message;
    };
    // The room order is 0, 2, 1.
    const Case cases[] = {
        {"goto", GOTO, 2, 0, -1, 2, ""},
        {"goto a room that does not exist", GOTO, 7, 0, -1, -400, "Unexisting room number: 7"},
        {"goto while the game ends", GOTO, 2, 0, -100, -100, ""},
        {"goto after a stop", GOTO, 2, 0, -400, -400, ""},
        {"the last request wins", GOTO, 1, 0, 2, 1, ""},
        {"next", NEXT, 0, 2, -1, 1, ""},
        {"next after the last", NEXT, 0, 1, -1, -400, "Moving to next room after the last room."},
        {"previous", PREVIOUS, 0, 1, -1, 2, ""},
        {"previous before the first", PREVIOUS, 0, 0, -1, -400, "Moving to previous room before the first room."},
        {"restart", RESTART, 0, 2, -1, 2, ""},
        {"restart the game", RESTART_GAME, 0, 2, -1, -200, ""},
    };
    for (const Case& c : cases) {
        // Sets both globals again on each call. The lambda is run twice per case, once for the
        // message and once for the resulting code, and both runs need the same start.
        const auto run = [&c] {
            g_CurrentRoomIndex = c.current;
            g_NewRoomCode = c.pending;
            switch (c.call) {
            case GOTO: Command_RoomGoto(c.room); break;
            case NEXT: Command_RoomGotoNext(); break;
            case PREVIOUS: Command_RoomGotoPrevious(); break;
            case RESTART: Command_RoomRestart(); break;
            case RESTART_GAME: Command_GameRestart(); break;
            }
        };
        EXPECT_EQ(ErrorOf(run), c.message) << c.what;
        // Where the report comes back, the code is never the bad request.
        ErrorSuppressScope suppressed;
        run();
        EXPECT_EQ(g_NewRoomCode, c.code) << c.what;
    }
}

TEST_F(InstanceCommands, RoomNextAndPreviousFollowTheRoomOrderAndAnswerMinusOneAtItsEnds)
{
    // The room order is 0, 2, 1.
    struct Case {
        double room;
        double next;
        double previous;
    };
    // Room 2 stands in the middle of the order, so its neighbours are 1 and 0. At the ends these
    // two functions just answer -1, where the commands that move to a room report an error.
    const Case cases[] = {{0, 2, -1}, {2, 1, 0}, {1, -1, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(CallBuiltin("room_next", nullptr, {c.room}), c.next) << c.room;
        EXPECT_EQ(CallBuiltin("room_previous", nullptr, {c.room}), c.previous) << c.room;
    }
}

TEST_F(InstanceCommands, GameEndRunsTheGameEndCodesOnceAndAsksForTheEnd)
{
    CInstance* instance = Create(OBJ_B);
    g_log.clear();
    CallBuiltin("game_end", instance, {3.0});
    EXPECT_EQ(g_log, (std::vector<std::string>{"end 1", "end 2"}));
    // The game does not stop inside the call; it leaves this code as a request, next to the exit
    // code taken from the argument.
    EXPECT_EQ(g_NewRoomCode, -100);
    EXPECT_EQ(g_ExitCode, 3);
    EXPECT_FALSE(g_GameEndRunning);

    g_log.clear();
    // The ending is already requested, so a later call runs no codes.
    CallBuiltin("game_end", instance, {});
    EXPECT_TRUE(g_log.empty());
    // No room change once the game is ending.
    Command_RoomGoto(2);
    EXPECT_EQ(g_NewRoomCode, -100);
}

TEST_F(InstanceCommands, MoveSnapRoundsHalvesToEven)
{
    CInstance* instance = Create(OBJ_B);
    struct Case {
        float x, y, hsnap, vsnap;
        float toX, toY;
    };
    // The position is divided by the snap, rounded and multiplied back. In the last row -24 / 16
    // is -1.5, which goes to the even -2 and gives -32, while 7 / 2 is 3.5, which goes to 4 and
    // gives 8.
    const Case cases[] = {
        {23, 40, 16, 16, 16, 32},  // 1.4375 rounds down, 2.5 to the even 2
        {24, 56, 16, 16, 32, 64},  // 1.5 and 3.5 go up to even
        {8, 8, 16, 16, 0, 0},      // 0.5 rounds to 0
        {23, 40, 0, -4, 23, 40},   // a snap of 0 or less leaves the axis
        {-24, 7, 16, 2, -32, 8},
    };
    for (const Case& c : cases) {
        Instance_SetPosition(instance, c.x, c.y);
        Command_MoveSnap(instance, c.hsnap, c.vsnap);
        EXPECT_EQ(instance->i_x, c.toX) << c.x << ", " << c.y;
        EXPECT_EQ(instance->i_y, c.toY) << c.x << ", " << c.y;
    }
}

TEST_F(InstanceCommands, QueriesFindShapesAndPutTheAskingInstanceBack)
{
    // 16 x 16 boxes: self at the origin, another over its corner, a wall at x 100.
    CInstance* self = Create(OBJ_A, 0.0f, 0.0f);
    CInstance* overlapping = Create(OBJ_B, 8.0f, 8.0f);
    CInstance* wall = Create(OBJ_WALL, 100.0f, 0.0f);

    InstanceResults found;
    // With a result list the matches go into it and the return value is null; without one, the
    // first match is returned.
    EXPECT_EQ(Command_CollisionPoint(self, 10, 10, -3, false, false, &found), nullptr);
    EXPECT_EQ(found, (InstanceResults{self, overlapping}));
    EXPECT_EQ(Command_CollisionPoint(self, 10, 10, -3, false, false, nullptr), self);
    // The second flag leaves out the asking instance, so the next match at the point is found.
    EXPECT_EQ(Command_CollisionPoint(self, 10, 10, -3, false, true, nullptr), overlapping);
    // The corners are given right to left and bottom to top, so the command has to order them
    // itself. The wall begins at x = 100, inside 90 to 120.
    EXPECT_EQ(Command_CollisionRectangle(self, 120, 20, 90, 2, -3, false, false, nullptr), wall);
    EXPECT_EQ(Command_CollisionLine(self, 50, 4, 150, 4, OBJ_WALL, false, false, nullptr), wall);
    EXPECT_EQ(Command_InstancePosition(20, 20, OBJ_B, nullptr), overlapping);
    EXPECT_FALSE(Command_PositionOccupied(60, 60, -3));

    // Saved because the placement query tests self at another position, and both its position and
    // its box must come back exactly.
    const float boxBefore[4] = {self->i_bbox[0], self->i_bbox[1], self->i_bbox[2], self->i_bbox[3]};
    // At x = 95 the box of self reaches to 111 and overlaps the wall from 100 on. The query for -3
    // below must find the wall and not self.
    EXPECT_EQ(Command_InstancePlace(self, 95, 0, OBJ_WALL, nullptr), wall);
    EXPECT_EQ(Command_InstancePlace(self, 95, 0, -3, nullptr), wall);
    EXPECT_EQ(self->i_x, 0.0f);
    EXPECT_EQ(self->i_y, 0.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(self->i_bbox[i], boxBefore[i]);

    // Only solid instances block place_free; place_empty counts every instance.
    EXPECT_TRUE(Command_PlaceFree(self, 9, 9));
    EXPECT_FALSE(Command_PlaceEmpty(self, 9, 9, -3));
    // At x = 90 the box reaches to 106, into the solid wall. At (9, 9) it overlapped just an
    // instance that is not solid.
    EXPECT_FALSE(Command_PlaceFree(self, 90, 0));
    EXPECT_TRUE(Command_PlaceEmpty(self, 50, 50, -3));

    RValue structValue;
    RValue_SetNewStruct(&structValue);
    auto* notAnInstance = reinterpret_cast<CInstance*>(structValue.obj);
    // Both commands must reject a plain struct before reading a position from it.
    EXPECT_EQ(ErrorOf([&] { EXPECT_EQ(Command_InstancePlace(notAnInstance, 0, 0, -3, nullptr), nullptr); }),
              "current self is not an instance");
    EXPECT_EQ(ErrorOf([&] { Command_MoveSnap(notAnInstance, 4, 4); }), "current self is not an instance");
    OVObjectBase_Free(structValue.obj, false);
}

TEST_F(InstanceCommands, MotionCommandsStopAtContactAndBounceOffWalls)
{
    CInstance* self = Create(OBJ_A, 0.0f, 0.0f);
    Create(OBJ_WALL, 100.0f, 0.0f);

    // Right up to the wall: the boxes touch at x 84 without overlapping.
    Command_MoveContact(self, 0.0f, 0.0f, false);
    EXPECT_EQ(self->i_x, 84.0f);
    EXPECT_EQ(self->i_y, 0.0f);
    // Already free: moving out does nothing; blocked: moving to contact does nothing.
    Command_MoveOutside(self, 180.0f, 50.0f, false);
    EXPECT_EQ(self->i_x, 84.0f);
    Instance_SetPosition(self, 90.0f, 0.0f);
    Command_MoveContact(self, 180.0f, 0.0f, true);
    EXPECT_EQ(self->i_x, 90.0f);
    // From 90 the box has to back off 6 units to stop overlapping, well within the maximum of 50.
    Command_MoveOutside(self, 180.0f, 50.0f, true);
    EXPECT_EQ(self->i_x, 84.0f);

    // Against the wall's side only the horizontal motion turns round.
    Instance_SetPosition(self, 80.0f, 0.0f);
    Instance_SetHSpeed(self, 10.0f);
    Instance_SetVSpeed(self, 2.0f);
    // The step to (90, 0) would hit the wall, while (80, 2) is free, so the horizontal speed alone
    // changes sign.
    Command_Bounce(self, false, false);
    EXPECT_EQ(self->i_hspeed, -10.0f);
    EXPECT_EQ(self->i_vspeed, 2.0f);

    // Met only diagonally, at the wall's lower left corner: both turn round.
    Instance_SetPosition(self, 80.0f, 20.0f);
    Instance_SetHSpeed(self, 10.0f);
    Instance_SetVSpeed(self, -10.0f);
    // The wall covers y from 0 to 16. Moving just sideways to (90, 20) or just up to (80, 10) is
    // free, but (90, 10) overlaps, so neither axis alone is to blame.
    Command_Bounce(self, false, false);
    EXPECT_EQ(self->i_hspeed, -10.0f);
    EXPECT_EQ(self->i_vspeed, 10.0f);

    // The advanced bounce turns halfway between the nearest free directions
    // either side (-70 and 70 degrees here), turned round; with no wall
    // ahead it changes nothing.
    Instance_SetPosition(self, 80.0f, 0.0f);
    Instance_SetSpeed(self, 10.0f);
    Instance_SetDirection(self, 0.0f);
    Command_Bounce(self, true, false);
    EXPECT_EQ(self->i_direction, 180.0f);
    Instance_SetPosition(self, 0.0f, 0.0f);
    // Far from the wall the next step of 10 meets nothing, so the direction must remain 180.
    Command_Bounce(self, true, false);
    EXPECT_EQ(self->i_direction, 180.0f);

    Command_MoveTowardsPoint(self, 0.0f, 30.0f, 3.0f);
    // The target lies straight below, since y grows downwards, and directions run counterclockwise
    // from the right, so down is 270.
    EXPECT_EQ(self->i_direction, 270.0f);
    EXPECT_EQ(self->i_speed, 3.0f);

    // Nothing above: the number of unit steps up is the distance rounded
    // (halves to even), 1000 for none, and none for one too large to count.
    struct Case {
        float maximum;
        float y;
    };
    // The maximum 2.5 becomes 2 steps and 3.5 becomes 4. Moving up lowers y, hence the negative
    // results.
    const Case ups[] = {{0.0f, -1000.0f}, {2.5f, -2.0f}, {3.5f, -4.0f}, {1e20f, 0.0f}};
    for (const Case& c : ups) {
        Instance_SetPosition(self, 0.0f, 0.0f);
        Command_MoveContact(self, 90.0f, c.maximum, true);
        // The horizontal part of a step at 90 degrees need not be exactly 0 in floating point, so
        // x gets a tolerance while y is compared exactly.
        EXPECT_NEAR(self->i_x, 0.0f, 1e-3f) << c.maximum;
        EXPECT_EQ(self->i_y, c.y) << c.maximum;
    }
}

}  // namespace instance_commands_test
