/*
 * Drives the instance, room and game built-ins by name through the registered table, against a
 * loaded game of three objects and three rooms. SetUp adds the sprite, loads the game, builds the
 * event lists, registers the built-ins and makes an empty room the running one, in that order. The
 * event routines of obj_a write a line to g_log, so a test sees which events ran, for which
 * instance and in what order. Tests typically create instances, empty the log, make a call and
 * compare its answer, the log or the instances' flags.
 */
#include <gtest/gtest.h>

#include <cstring>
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
#include "runner/core/object/struct_building.h"
#include "runner/core/run_flags.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_builtins.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/instance_commands_builtins.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/calls.h"
#include "runner/script/link_record.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/capturing_console.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace instance_builtins_test {

enum TestObject : int32_t { OBJ_A, OBJ_B, OBJ_BARE };
constexpr int32_t kBoxSprite = 0;
constexpr int32_t kOtherNoMoreLives = 6;
constexpr int32_t kOtherNoMoreHealth = 9;
constexpr uint32_t kMemberFlags = 7;

// Global because the event routines are plain functions with no link to the fixture. It is emptied
// at the end of SetUp and again before a step whose events are compared.
std::vector<std::string> g_log;

void Log(CInstance* self, const char* what) { g_log.push_back(std::string(what) + " " + std::to_string(self->i_id)); }
void ACreate(CInstance* self, CInstance*) { Log(self, "create"); }
void ADestroy(CInstance* self, CInstance*) { Log(self, "destroy"); }
void ACleanUp(CInstance* self, CInstance*) { Log(self, "cleanup"); }
void ANoMoreLives(CInstance* self, CInstance*) { Log(self, "no more lives"); }
void ANoMoreHealth(CInstance* self, CInstance*) { Log(self, "no more health"); }

OVCVarRow g_idRow{"", -1};
OVCVarRow* g_noRows[] = {nullptr};
// Indexes into g_scripts, carried by the objects' events as code indexes, so the two lists have to
// keep the same order.
enum Code : int32_t { CREATE, DESTROY, CLEANUP, NO_MORE_LIVES, NO_MORE_HEALTH };
OVCScriptRow g_scripts[] = {
    {"a_create", reinterpret_cast<void*>(ACreate), &g_idRow},
    {"a_destroy", reinterpret_cast<void*>(ADestroy), &g_idRow},
    {"a_cleanup", reinterpret_cast<void*>(ACleanUp), &g_idRow},
    {"a_no_more_lives", reinterpret_cast<void*>(ANoMoreLives), &g_idRow},
    {"a_no_more_health", reinterpret_cast<void*>(ANoMoreHealth), &g_idRow},
};

using test_support::BuiltinArg;
using test_support::CallBuiltin;

class InstanceBuiltins : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        // Leftover sprites would push the box off index 0, which the object descriptions below
        // refer to.
        Sprite_FreeAll();
        ASSERT_EQ(test_support::AddBoxSprite(), kBoxSprite);

        m_record.scriptCount = static_cast<int32_t>(std::size(g_scripts));
        m_record.scripts = g_scripts;
        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        g_pLinkRecord = &m_record;
        gamedata::GameDescription game;
        game.header.roomOrder = {0, 1, 2};
        game.rooms.resize(3, gamedata::RoomDescription{});
        gamedata::ObjectDescription a;
        a.name = "obj_a";
        a.sprite = kBoxSprite;
        a.events = {{EVENT_CREATE, 0, CREATE},
                    {EVENT_DESTROY, 0, DESTROY},
                    {EVENT_CLEAN_UP, 0, CLEANUP},
                    {EVENT_OTHER, kOtherNoMoreLives, NO_MORE_LIVES},
                    {EVENT_OTHER, kOtherNoMoreHealth, NO_MORE_HEALTH}};
        // obj_b has a sprite but no events, so its instances leave no trace in g_log. obj_bare has
        // neither, and regions find it by its position.
        gamedata::ObjectDescription b;
        b.name = "obj_b";
        b.sprite = kBoxSprite;
        gamedata::ObjectDescription bare;
        bare.name = "obj_bare";
        game.objects = {a, b, bare};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        Object_BuildEventLists();
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();

        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        CollisionTree_Rebuild(true);
        g_log.clear();
    }

    void TearDown() override
    {
        // Instances refer to objects and sprites, so the room and its instances go before the game
        // and the sprites.
        test_support::FreeRoomAndInstances(m_room);
        Builtin_FreeTable();
        Object_FreeEventLists();
        test_support::ReleaseGame();
        Sprite_FreeAll();
    }

    // Calls the command itself, so the set-up of a test does not depend on the creation built-ins.
    // The depth is 0.
    static CInstance* Create(int32_t object, float x = 0.0f, float y = 0.0f)
    {
        return Command_CreateInstanceDepth(object, x, y, 0, nullptr, nullptr);
    }

    // Reduces a result to a number: a reference gives its index, a real its value. Another kind
    // gives -999, which matches no expected answer here, so a wrong kind fails the comparison.
    static double Answer(const qwl::Value& result)
    {
        if (RValue_Kind(result.get()) == VALUE_REF) return RValue_RefIndex(result.get());
        return RValue_Kind(result.get()) == VALUE_REAL ? result.get()->real : -999.0;
    }

    // Errors become exceptions for this call and the setting is off again afterwards. The answer
    // is empty when nothing was raised, so comparing with the expected text also proves that the
    // error came.
    template <typename F>
    static std::string ErrorOf(F&& call)
    {
        g_ErrorsThrow = true;
        std::string message;
        try {
            call();
        } catch (OVQWLException& exception) {
            message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        return message;
    }

    static bool Deactivated(const CInstance* instance) { return (instance->m_Instflags & INSTANCE_DEACTIVATED) != 0; }

    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
};

TEST_F(InstanceBuiltins, CreationTakesItsValuesFromTheStructAndAnswersAReference)
{
    RValue values;
    RValue_SetNewStruct(&values);
    OVObjectBase_SetMemberReal(values.obj, "hp", 3.0, kMemberFlags);
    const qwl::Value made = CallBuiltin("instance_create_depth", nullptr, {10, 20, -5, OBJ_A, values});
    ASSERT_EQ(RValue_Kind(made.get()), VALUE_REF);
    EXPECT_EQ(RValue_RefType(made.get()), REFTYPE_INSTANCE);
    CInstance* instance = Instance_FindById(RValue_RefIndex(made.get()));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->i_x, 10.0f);
    EXPECT_EQ(OVObjectBase_FindMember(instance, "hp")->real, 3.0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"create " + std::to_string(instance->i_id)}));
    EXPECT_EQ(ErrorOf([] {
                  CallBuiltin("instance_create_depth", nullptr, {0, 0, 0, OBJ_A, 5});
              }),
              "argument 5 needs to be a struct");

    // A copy is a new instance with its own id and the source's values.
    g_log.clear();
    // Self is the source. The argument 1 makes the copy run Create, and the log names the copy's
    // id, not the source's.
    const qwl::Value copy = CallBuiltin("instance_copy", instance, {1});
    CInstance* copied = Instance_FindById(RValue_RefIndex(copy.get()));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, instance);
    EXPECT_EQ(OVObjectBase_FindMember(copied, "hp")->real, 3.0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"create " + std::to_string(copied->i_id)}));
    EXPECT_NE(copied->m_Instflags & INSTANCE_CREATED, 0u);
    EXPECT_EQ(ErrorOf([] { CallBuiltin("instance_copy", nullptr, {0}); }), "instance_copy : source is not an instance");
}

// A string names the layer (without regard to case), anything else is its id;
// the instance takes the layer's depth. A missing layer or object makes
// nothing and answers the not-created reference.
TEST_F(InstanceBuiltins, CreationOnALayerByNameOrId)
{
    CLayer* low = Room_CreateLayer(m_room.get(), 300, "Ground");
    CLayer* high = Room_CreateLayer(m_room.get(), -200, "Sky");
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);

    struct Case {
        BuiltinArg layer;
        const CLayer* expected;
    };
    const Case cases[] = {
        {qwl::Value("ground"), low}, {qwl::Value("SKY"), high}, {high->id, high}, {static_cast<double>(low->id), low}};
    for (const Case& c : cases) {
        g_log.clear();
        const qwl::Value made = CallBuiltin("instance_create_layer", nullptr, {7, 8, c.layer, OBJ_A});
        ASSERT_EQ(RValue_Kind(made.get()), VALUE_REF);
        CInstance* instance = Instance_FindById(RValue_RefIndex(made.get()));
        ASSERT_NE(instance, nullptr) << c.expected->name;
        EXPECT_EQ(instance->m_layerId, c.expected->id);
        EXPECT_EQ(instance->i_depth, static_cast<float>(Layer_GetDepth(c.expected)));
        EXPECT_EQ(instance->i_x, 7.0f);
        EXPECT_NE(instance->m_Instflags & INSTANCE_CREATED, 0u);
        EXPECT_EQ(g_log, (std::vector<std::string>{"create " + std::to_string(instance->i_id)}));
    }

    // The initial values come in before the Create event, as with a depth.
    RValue values;
    RValue_SetNewStruct(&values);
    OVObjectBase_SetMemberReal(values.obj, "hp", 4.0, kMemberFlags);
    const qwl::Value valued =
        CallBuiltin("instance_create_layer", nullptr, {0, 0, qwl::Value("Ground"), OBJ_B, values});
    CInstance* withValues = Instance_FindById(RValue_RefIndex(valued.get()));
    ASSERT_NE(withValues, nullptr);
    EXPECT_EQ(OVObjectBase_FindMember(withValues, "hp")->real, 4.0);

    // Taken before the three failing calls and compared at the end, to show that none of them left
    // an instance behind.
    const int32_t before = m_room->m_Active.count;
    test_support::CapturingConsole debug;
    tagIConsole* const saved = g_DebugConsole;
    // The capturing console lives on the stack, so the old pointer is put back straight after the
    // call, before the checks.
    g_DebugConsole = &debug;
    // An unknown id prints to the console and answers -4, while an unknown name, below, raises an
    // error.
    const qwl::Value noId = CallBuiltin("instance_create_layer", nullptr, {0, 0, 987654, OBJ_A});
    g_DebugConsole = saved;
    EXPECT_EQ(debug.text, "Specified layer does not exist\n");
    EXPECT_EQ(RValue_RefType(noId.get()), REFTYPE_INSTANCE);
    EXPECT_EQ(RValue_RefIndex(noId.get()), -4);
    EXPECT_EQ(ErrorOf([] {
                  CallBuiltin("instance_create_layer", nullptr, {0, 0, qwl::Value("Water"), OBJ_A});
              }),
              "instance_create_layer :: specified layer \"Water\" does not exist");
    // The layer exists here, so the error has to come from the object: 42 is past the three that
    // are loaded.
    EXPECT_EQ(ErrorOf([] {
                  CallBuiltin("instance_create_layer", nullptr, {0, 0, qwl::Value("Ground"), 42});
              }),
              "Creating instance for non-existing object: 42");
    EXPECT_EQ(m_room->m_Active.count, before);
}

TEST_F(InstanceBuiltins, DestroyingExistenceAndCounting)
{
    CInstance* first = Create(OBJ_A);
    CInstance* second = Create(OBJ_A, 40.0f);
    Create(OBJ_B);
    g_log.clear();
    EXPECT_EQ(Answer(CallBuiltin("instance_number", nullptr, {OBJ_A})), 2.0);
    // Given a self, -1 counts that instance alone.
    EXPECT_EQ(Answer(CallBuiltin("instance_number", first, {-1})), 1.0);
    EXPECT_EQ(Answer(CallBuiltin("instance_exists", nullptr, {static_cast<double>(second->i_id)})), 1.0);
    // The sprite reference carries the index of OBJ_A, which has two live instances, so the answer
    // 0 has to come from the reference's type.
    RValue sprite;
    RValue_InitRefTyped(&sprite, REFTYPE_SPRITE, OBJ_A);
    sprite.flags = 0;
    EXPECT_EQ(Answer(CallBuiltin("instance_exists", nullptr, {sprite})), 0.0);

    // No argument: self, with its Destroy event; an id and false: only Clean Up.
    CallBuiltin("instance_destroy", first, {});
    CallBuiltin("instance_destroy", nullptr, {static_cast<double>(second->i_id), 0});
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy " + std::to_string(first->i_id),
                                               "cleanup " + std::to_string(first->i_id),
                                               "cleanup " + std::to_string(second->i_id)}));
    // The instances no longer count right after the call, without an update of the room's active
    // lists.
    EXPECT_EQ(Answer(CallBuiltin("instance_exists", nullptr, {static_cast<double>(second->i_id)})), 0.0);
    EXPECT_EQ(Answer(CallBuiltin("instance_number", nullptr, {OBJ_A})), 0.0);
    EXPECT_EQ(Instance_NumberDirect(nullptr, nullptr, OBJ_B), 1.0);
}

TEST_F(InstanceBuiltins, DeactivatingAllButSelfAndActivatingByTargetAndRegion)
{
    CInstance* self = Create(OBJ_A, 0.0f);
    CInstance* near = Create(OBJ_B, 20.0f);
    CInstance* far = Create(OBJ_B, 200.0f);
    CInstance* bare = Create(OBJ_BARE, 30.0f, 30.0f);

    CallBuiltin("instance_deactivate_all", self, {1});
    EXPECT_FALSE(Deactivated(self));
    EXPECT_TRUE(Deactivated(near) && Deactivated(far) && Deactivated(bare));
    // The calls change the flag at once; m_Active is brought in line by UpdateActiveLists, so that
    // has to run before the count is read.
    m_room->UpdateActiveLists();
    EXPECT_EQ(m_room->m_Active.count, 1);

    // Inside the region: near's box and bare's position (it has no sprite).
    CallBuiltin("instance_activate_region", nullptr, {10, 0, 25, 40, 1});
    // Left 10, top 0, width 25 and height 40 cover x 10 to 35 and y 0 to 40: near at 20 and bare
    // at 30, 30 are in, far at 200 is out. The last argument picks the inside.
    EXPECT_FALSE(Deactivated(near));
    EXPECT_FALSE(Deactivated(bare));
    EXPECT_TRUE(Deactivated(far));

    // Outside a region that holds everything but far: only far.
    CallBuiltin("instance_deactivate_region", nullptr, {0, 0, 100, 100, 0, 0});
    EXPECT_FALSE(Deactivated(near));
    // The fifth argument picks the inside and the sixth spares self, which lies in the region at
    // 0, 0 and would otherwise go too.
    CallBuiltin("instance_deactivate_region", self, {0, 0, 100, 100, 1, 1});
    EXPECT_TRUE(Deactivated(near) && Deactivated(bare));
    EXPECT_FALSE(Deactivated(self));

    // An object as target reaches both of its instances and leaves bare alone; further down an
    // instance id reaches that one instance.
    CallBuiltin("instance_activate_object", nullptr, {OBJ_B});
    EXPECT_FALSE(Deactivated(near) || Deactivated(far));
    EXPECT_TRUE(Deactivated(bare));
    CallBuiltin("instance_activate_all", nullptr, {});
    EXPECT_FALSE(Deactivated(bare));
    CallBuiltin("instance_deactivate_object", nullptr, {static_cast<double>(far->i_id)});
    EXPECT_TRUE(Deactivated(far));
    m_room->UpdateActiveLists();
    EXPECT_EQ(m_room->m_Active.count, 3);
    Instance_ActivateTarget(nullptr, nullptr, far->i_id);
    EXPECT_FALSE(Deactivated(far));
}

TEST_F(InstanceBuiltins, RoomRequestsAndTheGameEnd)
{
    // The wanted room is left in g_NewRoomCode, and 9 is refused since the game has rooms 0 to 2.
    CallBuiltin("room_goto", nullptr, {2});
    EXPECT_EQ(g_NewRoomCode, 2);
    EXPECT_EQ(ErrorOf([] { CallBuiltin("room_goto", nullptr, {9}); }).empty(), false);
    // Room 2 is the last in the order, so next answers -1 and previous 1.
    EXPECT_EQ(Answer(CallBuiltin("room_next", nullptr, {2})), -1.0);
    EXPECT_EQ(Answer(CallBuiltin("room_previous", nullptr, {2})), 1.0);

    // Cleared of the 2 from above, so the -100 has to come from game_end, whose argument becomes
    // the exit code.
    g_NewRoomCode = -1;
    CallBuiltin("game_end", nullptr, {3});
    EXPECT_EQ(g_ExitCode, 3);
    EXPECT_EQ(g_NewRoomCode, -100);

    // The system offers 1 ms periods only.
    CallBuiltin("scheduler_resolution_set", nullptr, {2});
    // The request for 2 reads back as 1, and the request for 0 that follows reads back as -1.
    EXPECT_EQ(Answer(CallBuiltin("scheduler_resolution_get", nullptr, {})), 1.0);
    CallBuiltin("scheduler_resolution_set", nullptr, {0});
    EXPECT_EQ(Answer(CallBuiltin("scheduler_resolution_get", nullptr, {})), -1.0);
    CallBuiltin("sleep", nullptr, {0});
}

TEST_F(InstanceBuiltins, LivesAndHealthRaiseTheirEventsOnlyWhenTheyRunOut)
{
    // The variable table is filled afresh here, because the ids below are looked up in it by name.
    BuiltinVar_Clear();
    BuiltinVar_RegisterInstanceVariables();
    BuiltinVar_RegisterGlobalVariables();
    CInstance* instance = Create(OBJ_A);
    const int32_t lives = BuiltinVar_Find("lives");
    const int32_t health = BuiltinVar_Find("health");
    const auto set = [](int32_t id, double number) {
        qwl::Value value(number);
        BuiltinVar_Set(nullptr, id, ARRAY_INDEX_NO_INDEX, value.get());
    };
    const std::string id = std::to_string(instance->i_id);
    struct Case {
        int32_t variable;
        double from;
        double to;
        std::vector<std::string> log;
    };
    // An event needs a step from above zero to zero or below: 1 to 0 and 10 to 0 raise one, 0 to
    // -1 and 0 to -5 do not.
    const Case cases[] = {
        {lives, 1, 0, {"no more lives " + id}},
        {lives, 0, -1, {}},
        {health, 0, -5, {}},
        {health, 10, 0, {"no more health " + id}},
    };
    for (const Case& c : cases) {
        set(c.variable, c.from);
        // Setting the starting value may itself run out a counter, so the log is emptied before
        // the step under test.
        g_log.clear();
        set(c.variable, c.to);
        EXPECT_EQ(g_log, c.log);
    }

    const qwl::Value first = CallBuiltin("instance_id_get", nullptr, {0});
    EXPECT_EQ(Answer(first), instance->i_id);
    // Position 0 is the one live instance; position 1 is past the end and gives -4.
    EXPECT_EQ(Answer(CallBuiltin("instance_id_get", nullptr, {1})), -4.0);
    // Lives and health are global and have run out by now, so they are reset for the tests that
    // follow.
    GlobalVariables_ResetRunValues();
    BuiltinVar_Clear();
}

}  // namespace instance_builtins_test
