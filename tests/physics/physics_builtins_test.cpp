// The physics_* built-ins in a running physics room: their check order and
// messages, binding over objects and their children, overlap tests, fixture
// removal, joints, and the particle built-ins' argument handling.
#include <gtest/gtest.h>

#include <box2d/box2d.h>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/physics/physics_world.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "runner/script/builtin_table.h"
#include "runner/shell/frame.h"
#include "runner/shell/room_switch.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace physics_builtins_test {

// Calls the physics_* built-ins by name in a room that really runs, and checks the numbers they
// return, the messages they raise and which message wins when several things are wrong. Game
// describes the objects and instances, and Start loads them and enters the room. From then on a
// raised error is an exception, which Call turns into text; Num and ErrorOf are the two views of
// its result. The Object values have to match the order of the game's object list, because tests
// pass them to built-ins as object indexes.
enum Object : int32_t { PARENT, CHILD, EMPTY, BALL };
// The balls alone have bodies when the room starts. The first three get one when a test binds a
// fixture to them, which makes them the cases for "no body" until then.
enum Id : int32_t { PARENT_ID = 100001, CHILD_A = 100002, CHILD_B = 100003, BALL_A = 100004, BALL_B = 100005 };

// Wording shared by many built-ins. Some put their name in front, and the tests add it there.
const std::string kNoWorld = "The current room does not have a physics world representation";
const std::string kNoBody = "An instance does not have an associated physics representation";

// One room with five instances. Nothing places an obj_empty, so that object stands for one without
// instances.
gamedata::GameDescription Game()
{
    gamedata::GameDescription game;
    game.header.gameSpeed = 60.0f;
    gamedata::ObjectDescription parent;
    parent.name = "obj_parent";
    parent.sprite = 0;
    gamedata::ObjectDescription child = parent;
    child.name = "obj_child";
    // This link is what lets a call on PARENT reach the instances of obj_child.
    child.parent = PARENT;
    // Copied from the parent description and not from the child, so obj_empty has no parent
    // object.
    gamedata::ObjectDescription empty = parent;
    empty.name = "obj_empty";
    gamedata::ObjectDescription ball = parent;
    ball.name = "obj_ball";
    ball.physics.enabled = true;
    ball.physics.shape = 1;
    ball.physics.density = 0.5f;
    // The box runs from 0 to 16, so an instance's position is the top left corner of its body; the
    // resting heights further down count on that.
    ball.physics.points = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    game.objects = {parent, child, empty, ball};

    gamedata::RoomDescription room;
    room.name = "rm_physics";
    room.physicsWorld = true;
    // A tenth of a metre to the pixel: the 16-pixel balls are 1.6 metres wide.
    room.pixelsToMetres = 0.1f;
    room.instances = {{50, 50, PARENT, PARENT_ID},
                      {100, 50, CHILD, CHILD_A},
                      {150, 50, CHILD, CHILD_B},
                      {200, 50, BALL, BALL_A},
                      {300, 50, BALL, BALL_B}};
    game.rooms = {room};
    game.header.roomOrder = {0};
    return game;
}

class PhysicsBuiltins : public test_support::RunnerTest {
protected:
    void SetUp() override { Start(Game()); }
    // Apart from SetUp so that a test can start again with a changed game, after calling TearDown
    // itself.
    void Start(const gamedata::GameDescription& game)
    {
        ErrorSettings_SetHeadless(true);
        // Leftover sprites would push the box sprite off index 0, the sprite that the objects
        // name.
        Sprite_FreeAll();
        ASSERT_EQ(test_support::AddBoxSprite(), 0);
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        Object_BuildEventLists();
        Instance_SetLastId(g_GameHeader.lastInstanceId);
        Run_StartRoom(0, true);
        ASSERT_NE(g_RunRoom, nullptr);
        ASSERT_NE(g_RunRoom->m_pPhysicsWorld, nullptr);
        // Set last, so that an error during loading or room start is not thrown where no Call
        // would catch it.
        g_ErrorsThrow = true;
    }
    void TearDown() override
    {
        // Switched off before anything is taken down, for the same reason as it is switched on
        // late.
        g_ErrorsThrow = false;
        // Start may have stopped at a failed assertion before there was a room, and TearDown runs
        // even then.
        if (g_RunRoom != nullptr) Run_EndGame();
        Run_FreeInstanceTable();
        Room_FreeAll();
        Object_FreeEventLists();
        test_support::ReleaseGame();
        Sprite_FreeAll();
    }

    // The result as a number, and the message of the error it raised ("" for none).
    static std::pair<double, std::string> Call(const char* name, CInstance* self,
                                               std::vector<test_support::BuiltinArg> args)
    {
        std::string error;
        // Stays in place when the call throws or returns undefined, so a missing result cannot
        // pass for 0 or -1.
        double value = -12345.0;
        try {
            qwl::Value result = test_support::CallBuiltin(name, self, std::move(args));
            // No result (undefined) reads as the sentinel.
            if (RValue_Kind(result.get()) != VALUE_UNDEFINED) value = RValue_ToReal(result.get());
        } catch (OVQWLException& exception) {
            error = OVQWLException_GetMessage(exception);
            // The exception carries a value that has to be released here, after the message has
            // been copied out of it.
            RValue_Release(&exception.value);
        }
        return {value, error};
    }
    // An unexpected error fails the test but does not stop it; the sentinel is then returned.
    static double Num(const char* name, CInstance* self, std::vector<test_support::BuiltinArg> args)
    {
        auto [value, error] = Call(name, self, std::move(args));
        EXPECT_EQ(error, "") << name;
        return value;
    }
    // Returns "" when nothing was raised, so an expected message also fails if the call succeeds.
    static std::string ErrorOf(const char* name, CInstance* self, std::vector<test_support::BuiltinArg> args)
    {
        return Call(name, self, std::move(args)).second;
    }

    // A 16 x 16 box definition (pixels).
    static double BoxFixture()
    {
        const double fixture = Num("physics_fixture_create", nullptr, {});
        // The box shape takes half sizes: 8 and 8 make 16 x 16.
        Num("physics_fixture_set_box_shape", nullptr, {fixture, 8, 8});
        Num("physics_fixture_set_density", nullptr, {fixture, 1});
        return fixture;
    }

    // Runs the action with the room's world taken away.
    template <typename Action>
    static void WithoutWorld(Action&& action)
    {
        // The action must not throw, or the world would not be put back; Call catches script
        // errors, so built-ins can be called in it. A world that the action makes must be deleted
        // by the action, as the pointer is overwritten afterwards.
        CPhysicsWorld* world = g_RunRoom->m_pPhysicsWorld;
        g_RunRoom->m_pPhysicsWorld = nullptr;
        action();
        g_RunRoom->m_pPhysicsWorld = world;
    }
};

TEST_F(PhysicsBuiltins, BindingCoversAnObjectsInstancesAndItsChildren)
{
    const double fixture = BoxFixture();
    EXPECT_EQ(Num("physics_fixture_bind", nullptr, {fixture, EMPTY}), -1.0) << "no instance to bind";
    EXPECT_EQ(Num("physics_fixture_bind", nullptr, {fixture, PARENT}), 0.0);
    // The binding gives bodies to instances that had none, the children's included.
    for (const int32_t id : {PARENT_ID, CHILD_A, CHILD_B})
        EXPECT_NE(Instance_FindById(id)->m_pPhysicsObject, nullptr) << id;
    EXPECT_EQ(Num("physics_fixture_bind_ext", nullptr, {fixture, CHILD, 4, 4}), 1.0) << "the second fixture of each";
    // The parent instance now has two fixtures and the children have three. The result is 2 and
    // not 1, so a child was visited last.
    EXPECT_EQ(Num("physics_fixture_bind", nullptr, {fixture, PARENT}), 2.0) << "the last instance's id";

    EXPECT_EQ(ErrorOf("physics_fixture_bind", nullptr, {99, PARENT}), "The physics fixture does not exist");
    WithoutWorld([&] {
        EXPECT_EQ(ErrorOf("physics_fixture_bind", nullptr, {fixture, PARENT}),
                  "Cannot bind a fixture if no physics world exists for the current room");
    });
}

// Chain edges stop a body from either side, whichever way their points run:
// open chains under the two balls, one drawn left to right and one right to
// left, and closed loops round them, one each way round. The chains hang on
// the two children (at (100, 50) and (150, 50)); their points are pixels from
// there. The balls are 16-pixel boxes at (200, 50) and (300, 50) that fall.
TEST_F(PhysicsBuiltins, ChainEdgesStopBodiesFromEitherSide)
{
    using Points = std::vector<std::pair<double, double>>;
    const struct {
        const char* what;
        bool loop;
        // Points are relative to the holder: on CHILD_A, at x 100, the open chain spans 150 to
        // 250, and on CHILD_B, at x 150, it spans 250 to 350. The balls at 200 and 300 are above
        // the middle.
        Points a, b;  // on CHILD_A under BALL_A, on CHILD_B under BALL_B
        // The lowest edge is at 50 + 100 = 150 for the open chains and 50 + 70 = 120 for the
        // loops. The ball's position is its top, so it rests 16 pixels higher, at 134 or 104.
        float rest;   // the balls' y when they lie on the chain's lowest edge
    } cases[] = {
        {"open chains", false, {{50, 100}, {150, 100}}, {{200, 100}, {100, 100}}, 150 - 16},
        {"loops", true, {{80, -20}, {140, -20}, {140, 70}, {80, 70}}, {{130, -20}, {130, 70}, {190, 70}, {190, -20}},
         120 - 16},
    };
    // The balls meet the children's chains: they have collision events with them.
    gamedata::GameDescription game = Game();
    // Has to be set before Start, since the event lists are built there.
    game.objects[BALL]->events = {{EVENT_COLLISION, CHILD, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the game that SetUp or the previous case started, so the balls begin at their first
        // positions with no chains left over.
        TearDown();
        Start(game);
        for (const auto& [holder, points] : {std::pair{double{CHILD_A}, c.a}, std::pair{double{CHILD_B}, c.b}}) {
            const double chain = Num("physics_fixture_create", nullptr, {});
            Num("physics_fixture_set_chain_shape", nullptr, {chain, c.loop ? 1.0 : 0.0});
            for (const auto& [x, y] : points) Num("physics_fixture_add_point", nullptr, {chain, x, y});
            // The children have no fixtures yet, so the chain is number 0 on its holder; the
            // removal below uses that number.
            EXPECT_EQ(Num("physics_fixture_bind", nullptr, {chain, holder}), 0.0);
        }
        // At game speed 60 this is two and a half seconds, enough for the balls to fall and come
        // to rest.
        for (int32_t frame = 0; frame < 150; ++frame) Run_Update();
        for (const int32_t ball : {BALL_A, BALL_B}) EXPECT_NEAR(Instance_FindById(ball)->i_y, c.rest, 1.0) << ball;
        // The chain goes as one fixture: nothing holds the ball any more.
        EXPECT_EQ(Num("physics_remove_fixture", nullptr, {CHILD_B, 0}), 1.0);
        for (int32_t frame = 0; frame < 30; ++frame) Run_Update();
        EXPECT_GT(Instance_FindById(BALL_B)->i_y, c.rest + 10.0f);
        // Ball A has its own chain and stays, so the removal touched the one holder alone.
        EXPECT_NEAR(Instance_FindById(BALL_A)->i_y, c.rest, 1.0);
    }
}

TEST_F(PhysicsBuiltins, OverlapTestsSelfForMinusOneAndNeedsABody)
{
    CInstance* ball = Instance_FindById(BALL_A);
    CInstance* other = Instance_FindById(BALL_B);
    ASSERT_NE(ball->m_pPhysicsObject, nullptr);
    // At its own position the ball overlaps itself, which shows that -1 stands for the calling
    // instance.
    EXPECT_EQ(Num("physics_test_overlap", ball, {ball->i_x, ball->i_y, 0, -1}), 1.0);
    // The balls are 100 pixels apart and 16 wide, so there is no overlap until the position tested
    // is that of the other ball, as in the next calls.
    EXPECT_EQ(Num("physics_test_overlap", ball, {ball->i_x, ball->i_y, 0, BALL_B}), 0.0);
    EXPECT_EQ(Num("physics_test_overlap", ball, {other->i_x, other->i_y, 0, BALL_B}), 1.0);
    // The target may be an object index as well as an instance id.
    EXPECT_EQ(Num("physics_test_overlap", ball, {other->i_x, other->i_y, 0, BALL}), 1.0);
    EXPECT_EQ(ErrorOf("physics_test_overlap", Instance_FindById(PARENT_ID), {0, 0, 0, -1}),
              "The instance does not have an associated physics representation");
}

TEST_F(PhysicsBuiltins, RemovingAFixtureAnswersForTheLastInstanceWithABody)
{
    // Three answers are told apart here: -1 when no instance with a body was reached, 0 when the
    // body has no such fixture, and 1 when it was removed.
    EXPECT_EQ(Num("physics_remove_fixture", nullptr, {PARENT, 0}), -1.0) << "no instance has a body";
    EXPECT_EQ(Num("physics_remove_fixture", nullptr, {EMPTY, 0}), -1.0);
    EXPECT_EQ(Num("physics_remove_fixture", nullptr, {BALL_A, 0}), 1.0);
    EXPECT_EQ(Num("physics_remove_fixture", nullptr, {BALL_A, 0}), 0.0) << "already gone";
    // Ball A has lost its fixture and would answer 0, so the 1 must come from ball B.
    EXPECT_EQ(Num("physics_remove_fixture", nullptr, {BALL, 0}), 1.0) << "ball B, visited last, still had it";
}

TEST_F(PhysicsBuiltins, BodyQueriesAndSettersAnswerForSelf)
{
    CInstance* ball = Instance_FindById(BALL_A);
    EXPECT_EQ(Num("physics_set_friction", ball, {0, -3}), 0.0);
    EXPECT_EQ(Num("physics_get_friction", ball, {0}), 0.0) << "a negative friction is 0";
    // Set and read on the same fixture number 0 of the calling instance, to show that the value
    // reaches it.
    Num("physics_set_density", ball, {0, 2});
    EXPECT_EQ(Num("physics_get_density", ball, {0}), 2.0);
    CInstance* plain = Instance_FindById(PARENT_ID);
    EXPECT_EQ(ErrorOf("physics_get_friction", plain, {0}),
              "The instance does not have an associated physics representation");
    EXPECT_EQ(ErrorOf("physics_apply_torque", plain, {1}),
              "The instance does not have an associated physics representation");
    EXPECT_EQ(ErrorOf("physics_apply_force", plain, {0, 0, 1, 1}),
              "The instance does not have an associated physics representation");
    // The ball has a body, so the missing world is the one thing left to complain about.
    WithoutWorld([&] { EXPECT_EQ(ErrorOf("physics_apply_impulse", ball, {0, 0, 1, 1}), kNoWorld); });
}

TEST_F(PhysicsBuiltins, JointCreationChecksInstancesThenBodiesThenTheWorld)
{
    struct Case {
        const char* name;
        // The number of arguments to pass; the ones a case does not set are zero.
        int32_t argc;
        // The prefix in the error for a missing body. It is not always the name of the built-in:
        // the rope joint reports physics_rope_distance_create.
        const char* bodyName;  // null: the plain message
    };
    const Case cases[] = {
        {"physics_joint_distance_create", 7, "physics_joint_distance_create"},
        {"physics_joint_rope_create", 8, "physics_rope_distance_create"},
        {"physics_joint_revolute_create", 11, "physics_joint_revolute_create"},
        {"physics_joint_prismatic_create", 13, "physics_joint_prismatic_create"},
        {"physics_joint_pulley_create", 12, "physics_joint_pulley_create"},
        {"physics_joint_wheel_create", 12, nullptr},
        {"physics_joint_gear_create", 5, "physics_joint_gear_create"},
        {"physics_joint_weld_create", 8, nullptr},
        {"physics_joint_friction_create", 7, nullptr},
    };
    // Two revolute joints for the gear cases that get past the joint check.
    const double j1 = Num("physics_joint_revolute_create", nullptr, {BALL_A, BALL_B, 250, 58, 0, 0, 0, 0, 0, 0, 0});
    const double j2 = Num("physics_joint_revolute_create", nullptr, {BALL_B, BALL_A, 250, 58, 0, 0, 0, 0, 0, 0, 0});
    // Two different joints are needed, and ids grow as joints are made.
    ASSERT_GT(j2, j1);
    // Puts the two instances first. The gear also gets two real joints and a ratio, as it would
    // otherwise stop at "A joint does not exist" before its bodies are looked at.
    const auto args = [&](const Case& c, double a, double b) {
        std::vector<test_support::BuiltinArg> out(static_cast<size_t>(c.argc), test_support::BuiltinArg(0.0));
        out[0] = a;
        out[1] = b;
        if (std::string(c.name) == "physics_joint_gear_create") {
            out[2] = j1;
            out[3] = j2;
            out[4] = 1.0;
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = c.bodyName != nullptr ? std::string(c.bodyName) + ": " + kNoBody : kNoBody;
        // The first instance is unknown here and the second in the next line, so both are looked
        // up.
        EXPECT_EQ(ErrorOf(c.name, nullptr, args(c, 123456, BALL_A)), "Unable to find instance: 123456");
        EXPECT_EQ(ErrorOf(c.name, nullptr, args(c, BALL_A, 654321)), "Unable to find instance: 654321");
        // This instance exists but has no body, which gives a different message from an unknown
        // id.
        EXPECT_EQ(ErrorOf(c.name, nullptr, args(c, BALL_A, PARENT_ID)), body);
        WithoutWorld([&] {
            // Body and world are both missing here, and the message is the one about the world.
            EXPECT_EQ(ErrorOf(c.name, nullptr, args(c, PARENT_ID, BALL_A)), kNoWorld);
            EXPECT_EQ(ErrorOf(c.name, nullptr, args(c, BALL_A, BALL_B)), kNoWorld);
        });
    }
}

TEST_F(PhysicsBuiltins, AGearNamingADeletedJointRaisesTheJointError)
{
    const double j1 = Num("physics_joint_revolute_create", nullptr, {BALL_A, BALL_B, 250, 58, 0, 0, 0, 0, 0, 0, 0});
    // Of a different type from the first joint; Box2D builds gears from revolute and prismatic
    // joints.
    const double j2 =
        Num("physics_joint_prismatic_create", nullptr, {BALL_B, BALL_A, 250, 58, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    Num("physics_joint_delete", nullptr, {j1});
    EXPECT_EQ(ErrorOf("physics_joint_gear_create", nullptr, {BALL_A, BALL_B, j1, j2, 1}), "A joint does not exist");
    // The deleted joint now comes second, and PARENT_ID has no body. That the joint error still
    // wins shows the order of the checks.
    EXPECT_EQ(ErrorOf("physics_joint_gear_create", nullptr, {PARENT_ID, BALL_B, j2, j1, 1}), "A joint does not exist")
        << "before the bodies are asked for";
    EXPECT_EQ(ErrorOf("physics_joint_get_value", nullptr, {j1, 0}), "A joint does not exist");
    Num("physics_joint_delete", nullptr, {j1});  // unknown ids are ignored
}

TEST_F(PhysicsBuiltins, JointWritesThatReachNoKitSetterTakeAnyNumber)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double distance = Num("physics_joint_distance_create", nullptr, {BALL_A, BALL_B, 200, 50, 300, 50, 0});
    // Read-only codes, codes out of range, codes of another kind.
    for (const double code : {0.0, 4.0, 8.0, 16.0, 25.0, -1.0, 7.0, 19.0, 23.0})
        for (const double value : {nan, inf})
            EXPECT_EQ(ErrorOf("physics_joint_set_value", nullptr, {distance, code, value}), "") << code;
    // The spring values are stored as given.
    EXPECT_EQ(ErrorOf("physics_joint_set_value", nullptr, {distance, 18, inf}), "");
    EXPECT_EQ(ErrorOf("physics_joint_set_value", nullptr, {distance, 17, nan}), "");
    EXPECT_EQ(Num("physics_joint_get_value", nullptr, {distance, 18}), inf);
    // NaN is unequal to itself, so it needs isnan where infinity can be compared directly.
    EXPECT_TRUE(std::isnan(Num("physics_joint_get_value", nullptr, {distance, 17})));
    // A physics step with these values must neither raise an error nor change what was stored.
    Run_Update();
    EXPECT_EQ(Num("physics_joint_get_value", nullptr, {distance, 18}), inf);

    // A value the kit's own setter takes is checked first.
    const double revolute =
        Num("physics_joint_revolute_create", nullptr, {BALL_A, BALL_B, 250, 58, 0, 0, 0, 0, 0, 0, 0});
    // The distance joint ignored code 7 above, but for a revolute joint it reaches a setter of the
    // kit. The message is the text of the kit's own check, with its trailing space.
    EXPECT_EQ(ErrorOf("physics_joint_set_value", nullptr, {revolute, 7, nan}), "b2IsValid(value) ");
}

TEST_F(PhysicsBuiltins, CreatingTheWorldTwiceKeepsItsBodies)
{
    CPhysicsWorld* world = g_RunRoom->m_pPhysicsWorld;
    const int32_t bodies = world->Kit()->GetBodyCount();
    // The two balls; the other instances have no bodies yet.
    ASSERT_EQ(bodies, 2);
    Num("physics_world_create", nullptr, {0.05});
    // The second creation keeps the world object and replaces just its scale, 0.1 from the room by
    // 0.05.
    EXPECT_EQ(g_RunRoom->m_pPhysicsWorld, world);
    EXPECT_EQ(world->Kit()->GetBodyCount(), bodies);
    EXPECT_FLOAT_EQ(world->m_metresPerPixel, 0.05f);
    // Any scale is taken as it comes.
    EXPECT_EQ(ErrorOf("physics_world_create", nullptr, {-1}), "");
    EXPECT_FLOAT_EQ(world->m_metresPerPixel, -1.0f);
    Num("physics_world_update_iterations", nullptr, {4});
    EXPECT_EQ(world->m_iterations, 4);
    WithoutWorld([&] { EXPECT_EQ(ErrorOf("physics_world_gravity", nullptr, {0, 1}), kNoWorld); });
}

// A scale every position could not be divided by is taken as the room
// reader takes it, as 0.1: the bodies' instances keep finite positions.
TEST_F(PhysicsBuiltins, AScaleOfZeroOrNotFiniteIsTakenAsATenth)
{
    CPhysicsWorld* world = g_RunRoom->m_pPhysicsWorld;
    CInstance* ball = Instance_FindById(BALL_A);
    ASSERT_NE(ball, nullptr);
    const double inf = std::numeric_limits<double>::infinity();
    for (double scale : {0.0, std::nan(""), inf, -inf}) {
        Num("physics_world_create", nullptr, {scale});
        EXPECT_FLOAT_EQ(world->m_metresPerPixel, 0.1f) << scale;
        world->Update(60, false);
        EXPECT_TRUE(std::isfinite(ball->i_x) && std::isfinite(ball->i_y)) << scale;
        // The room was made at 0.1 as well, so the body's place in metres still comes back as 200
        // pixels.
        EXPECT_NEAR(ball->i_x, 200.0f, 1.0f) << scale;
        // A room without a world gets a new one at that scale.
        WithoutWorld([&] {
            Num("physics_world_create", nullptr, {scale});
            ASSERT_NE(g_RunRoom->m_pPhysicsWorld, nullptr);
            EXPECT_FLOAT_EQ(g_RunRoom->m_pPhysicsWorld->m_metresPerPixel, 0.1f) << scale;
            // WithoutWorld puts the old pointer back next, and the new world would then be lost
            // without being freed.
            delete g_RunRoom->m_pPhysicsWorld;
        });
    }
}

TEST_F(PhysicsBuiltins, ParticleBuiltinsNameThemselvesWithoutAWorld)
{
    WithoutWorld([&] {
        EXPECT_EQ(ErrorOf("physics_particle_count", nullptr, {}), "physics_particle_count() " + kNoWorld);
        // The names in these messages are not quite those of the built-ins called: draw reports
        // physics_particles_draw() and get_data reports physics_particle_data().
        EXPECT_EQ(ErrorOf("physics_particle_draw", nullptr, {0, 0, 0, 0}), "physics_particles_draw() " + kNoWorld);
        EXPECT_EQ(ErrorOf("physics_particle_get_data", nullptr, {0, 0}), "physics_particle_data() " + kNoWorld);
        EXPECT_EQ(ErrorOf("physics_particle_set_density", nullptr, {1}), kNoWorld);
        EXPECT_EQ(ErrorOf("physics_particle_group_get_ang_vel", nullptr, {0}), kNoWorld);
        // The sentinel shows that no number came back, not even the -1 of a failed call.
        EXPECT_EQ(Call("physics_particle_group_end", nullptr, {}).first, -12345.0) << "thrown";
    });
}

TEST_F(PhysicsBuiltins, GroupsAreMadeAndReadThroughTheBuiltins)
{
    Num("physics_particle_set_radius", nullptr, {2});
    EXPECT_FLOAT_EQ(static_cast<float>(Num("physics_particle_get_radius", nullptr, {})), 2.0f);
    Num("physics_particle_group_begin", nullptr, {0, 0, 100, 100, 30, 0, 0, 0, 0xFF, 1, 1, 0});
    Num("physics_particle_group_box", nullptr, {10, 10, 0});
    EXPECT_EQ(Num("physics_particle_group_end", nullptr, {}), 0.0);
    // A second end without a new begin makes another group from the same definition. It gets id 1,
    // and the total below is twice the first count.
    EXPECT_EQ(Num("physics_particle_group_end", nullptr, {}), 1.0);
    // The angle was given as 30 and reads back with its sign turned.
    EXPECT_NEAR(Num("physics_particle_group_get_angle", nullptr, {1}), -30.0, 1e-4);
    const double count = Num("physics_particle_group_count", nullptr, {0});
    EXPECT_GT(count, 0.0);
    EXPECT_EQ(Num("physics_particle_count", nullptr, {}), 2 * count);
    Num("physics_particle_group_delete", nullptr, {0});
    EXPECT_EQ(Num("physics_particle_group_count", nullptr, {0}), 0.0);
    // Deleting group 0 frees its id for the next group, while the definition can still be used.
    EXPECT_EQ(Num("physics_particle_group_end", nullptr, {}), 0.0);
}

TEST_F(PhysicsBuiltins, AGroupEndedWithoutAShapeIsAnEmptyGroup)
{
    // No shape call follows, so the group has a position but nothing to fill with particles.
    Num("physics_particle_group_begin", nullptr, {0, 0, 100, 100, 0, 0, 0, 0, 0xFF, 1, 1, 0});
    EXPECT_EQ(Num("physics_particle_group_end", nullptr, {}), 0.0);
    EXPECT_EQ(Num("physics_particle_group_count", nullptr, {0}), 0.0);
    EXPECT_EQ(Num("physics_particle_group_get_x", nullptr, {0}), 100.0);
    // An empty group still holds its id: the next one gets 1, whereas a deleted group's id is
    // given out again.
    EXPECT_EQ(Num("physics_particle_group_end", nullptr, {}), 1.0);
    EXPECT_EQ(Num("physics_particle_count", nullptr, {}), 0.0);
}

TEST_F(PhysicsBuiltins, OneParticleExportDeclaresTwoArgumentsAndReadsThree)
{
    int32_t id = -1;
    ASSERT_TRUE(Builtin_Find("physics_particle_get_data_particle", &id));
    const char* name = nullptr;
    BuiltinRoutine routine = nullptr;
    int32_t argc = 0;
    Builtin_GetInfo(id, &name, &routine, &argc);
    EXPECT_EQ(argc, 2);
    Num("physics_particle_create", nullptr, {0, 10, 20, 0, 0, 0xFF, 1, 3});
    const double buffer = Num("buffer_create", nullptr, {16, 1, 1});
    // A call that brings only the two declared arguments finds the flags
    // undefined, which the argument getter refuses; nothing past them is read.
    RValue result{};
    // Exactly two slots, so a read of a third argument from the array would run past its end.
    RValue args[2] = {};
    RValue_InitReal(&args[0], 0);
    RValue_InitReal(&args[1], buffer);
    std::string error;
    try {
        // Called through the table's function pointer, to control the argument count directly. The
        // exception is handled here as Call does it.
        routine(result, nullptr, nullptr, 2, args);
    } catch (OVQWLException& exception) {
        error = OVQWLException_GetMessage(exception);
        RValue_Release(&exception.value);
    }
    EXPECT_NE(error.find("argument 3 incorrect type (undefined)"), std::string::npos) << error;

    EXPECT_EQ(Num("physics_particle_get_data_particle", nullptr, {0, buffer, 0x10}), -1.0);
    // The particle was created with category 3 as its last argument. No seek is needed between
    // writing and reading.
    EXPECT_EQ(Num("buffer_read", nullptr, {buffer, 6}), 3.0) << "the category, read back from the start";
    const double freed = Num("buffer_create", nullptr, {16, 1, 1});
    // Deleting the buffer leaves an index that was valid a moment ago, and the three data
    // built-ins all refuse it.
    Num("buffer_delete", nullptr, {freed});
    EXPECT_EQ(ErrorOf("physics_particle_get_data_particle", nullptr, {0, freed, 0x10}), "Illegal Buffer Index")
        << "without the index";
    EXPECT_EQ(ErrorOf("physics_particle_get_data", nullptr, {freed, 0x10}), "Illegal Buffer Index");
    EXPECT_EQ(ErrorOf("physics_particle_group_get_data", nullptr, {0, freed, 0x10}), "Illegal Buffer Index");
}

TEST_F(PhysicsBuiltins, ARegionPolygonOfFewerThanThreePointsFailsTheKitsCheck)
{
    // At (15, 5), which lies inside the triangle completed below, as its y is smaller than its x
    // and x is below 20.
    Num("physics_particle_create", nullptr, {0, 15, 5, 0, 0, 0xFF, 1, 0});
    const double list = Num("ds_list_create", nullptr, {});
    // Five values make two points.
    for (const double v : {0.0, 0.0, 20.0, 0.0, 20.0}) Num("ds_list_add", nullptr, {list, v});
    // The fifth value is an x without a y and makes no point. The message is again the text of the
    // kit's check.
    EXPECT_EQ(ErrorOf("physics_particle_delete_region_poly", nullptr, {list}),
              "3 <= count && count <= b2_maxPolygonVertices ");
    // An index that names no list is reported as such, before there are any points to count.
    EXPECT_EQ(ErrorOf("physics_particle_delete_region_poly", nullptr, {list + 5}),
              "Data structure with index does not exist.");
    Num("ds_list_add", nullptr, {list, 20.0});  // (0,0) (20,0) (20,20)
    Num("physics_particle_delete_region_poly", nullptr, {list});
    // The count is read after a step, in which the kit removes the particles marked for deletion.
    Run_Update();
    EXPECT_EQ(Num("physics_particle_count", nullptr, {}), 0.0);
}

}  // namespace physics_builtins_test
