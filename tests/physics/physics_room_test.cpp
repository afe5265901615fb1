// A writer-made game whose room has a physics world: a box falls onto a
// floor through the runner's own frame, room start and instance bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/error/error_settings.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_bbox.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/physics/physics_body.h"
#include "runner/physics/physics_world.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "runner/shell/frame.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/room_switch.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace physics_room_test {

enum Object : int32_t { FLOOR, BOX };

// Collision events the world dispatched, as (self's object, other's object).
std::vector<std::pair<int32_t, int32_t>> g_collisions;
void (*g_runnerCollision)(CInstance*, CInstance*) = nullptr;

void CountCollision(CInstance* self, CInstance* other)
{
    g_collisions.emplace_back(self->i_objectindex, other->i_objectindex);
    g_runnerCollision(self, other);
}

gamedata::GameDescription FallingBoxGame()
{
    gamedata::GameDescription game;
    game.header.gameSpeed = 60.0f;
    gamedata::ObjectDescription floor;
    floor.name = "obj_floor";
    floor.sprite = 0;
    floor.physics.enabled = true;
    floor.physics.shape = 1;  // a box from its points
    floor.physics.points = {{0, 0}, {256, 0}, {256, 16}, {0, 16}};
    gamedata::ObjectDescription box = floor;
    box.name = "obj_box";
    box.physics.density = 0.5f;
    box.physics.points = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    box.events = {{EVENT_COLLISION, FLOOR, -1}};
    game.objects = {floor, box};

    gamedata::RoomDescription room;
    room.name = "rm_physics";
    room.physicsWorld = true;
    room.gravityX = 0.0f;
    room.gravityY = 10.7f;  // read as a whole 10
    room.pixelsToMetres = 0.1f;
    room.instances = {{0, 200, FLOOR, 100001}, {120, 100, BOX, 100002}};
    game.rooms = {room};
    game.header.roomOrder = {0};
    return game;
}

class PhysicsRoom : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        Sprite_FreeAll();
        ASSERT_EQ(test_support::AddBoxSprite(), 0);
        ASSERT_TRUE(test_support::LoadWriterGame(FallingBoxGame()));
        Object_BuildEventLists();
        g_collisions.clear();
        g_runnerCollision = g_PhysicsInstanceHooks.collision;
        g_PhysicsInstanceHooks.collision = CountCollision;
    }
    void TearDown() override
    {
        g_PhysicsInstanceHooks.collision = g_runnerCollision;
        if (g_RunRoom != nullptr) Run_EndGame();
        Run_FreeInstanceTable();
        Room_FreeAll();
        Object_FreeEventLists();
        test_support::ReleaseGame();
        Sprite_FreeAll();
    }
};

TEST_F(PhysicsRoom, TheRoomsScaleIsTakenAsGivenUnlessItWouldDivideByZero)
{
    gamedata::GameDescription game = FallingBoxGame();
    const gamedata::RoomDescription base = *game.rooms[0];
    game.rooms.clear();
    for (const float scale : {-0.1f, 0.0f, std::nanf("")}) {
        game.rooms.push_back(base);
        game.rooms.back()->name = "rm_physics" + std::to_string(game.rooms.size());
        game.rooms.back()->pixelsToMetres = scale;
    }
    game.header.roomOrder = {0, 1, 2};
    test_support::ReleaseGame();
    ASSERT_TRUE(test_support::LoadWriterGame(game));
    const float expected[] = {-0.1f, 0.1f, 0.1f};
    for (int32_t room = 0; room < 3; ++room) {
        ASSERT_NE(Room_Get(room)->m_pPhysicsWorld, nullptr);
        EXPECT_EQ(Room_Get(room)->m_pPhysicsWorld->m_metresPerPixel, expected[room]) << room;
    }
}

TEST_F(PhysicsRoom, ABoxFallsOntoTheFloorAndMeetsItOncePerFrame)
{
    Instance_SetLastId(g_GameHeader.lastInstanceId);
    Run_StartRoom(0, true);
    ASSERT_NE(g_RunRoom, nullptr);
    CPhysicsWorld* world = g_RunRoom->m_pPhysicsWorld;
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->m_updateSpeed, 60);
    EXPECT_EQ(world->Gravity().y, 10.0f) << "whole numbers only";
    CInstance* box = Instance_FindById(100002);
    CInstance* floor = Instance_FindById(100001);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(floor->m_pPhysicsObject, nullptr);
    ASSERT_NE(box->m_pPhysicsObject, nullptr);
    EXPECT_EQ(PhysicsObject_GetState(floor->m_pPhysicsObject).type, PHYSICS_BODY_STATIC);

    // Frame (1-based) and the box's y after it: free fall at 10 m/s/s in
    // steps of 1/60 s (fallen n(n+1)/2 * 10/3600 m after n frames, 10 pixels
    // a metre) until it lands near frame 77, then rest with its bottom on the
    // floor's top (200 less the box's 16 pixels, less the polygons' skins).
    struct Golden {
        int32_t frame;
        float y;
    };
    const Golden golden[] = {
        {1, 100.027779f},  {20, 105.833336f},  {40, 122.777779f},  {60, 150.833344f},
        {80, 183.852036f}, {100, 183.850082f}, {120, 183.850082f},
    };
    size_t next = 0;
    int32_t firstContact = -1;
    for (int32_t frame = 1; frame <= 120; ++frame) {
        const size_t before = g_collisions.size();
        Run_Update();
        const size_t fired = g_collisions.size() - before;
        if (fired > 0 && firstContact < 0) firstContact = frame;
        if (firstContact > 0 && frame < firstContact + 20) {
            // Both instances' events run once each frame they touch (until the box sleeps).
            EXPECT_EQ(fired, 2u) << "frame " << frame;
        }
        if (next < std::size(golden) && golden[next].frame == frame) {
            EXPECT_NEAR(box->i_y, golden[next].y, 1e-3) << "frame " << frame;
            ++next;
        }
    }
    EXPECT_GT(firstContact, 0);
    EXPECT_NEAR(box->i_x, 120.0f, 1e-3);
    ASSERT_FALSE(g_collisions.empty());
    EXPECT_EQ(g_collisions[0], std::make_pair(static_cast<int32_t>(FLOOR), static_cast<int32_t>(BOX)));
}

// A body at rest leaves its instance alone, yet the instance still follows
// the body: moved or turned by the game while its body sleeps, it is put
// back at the next frame, its box with it.
TEST_F(PhysicsRoom, AnInstanceMovedWhileItsBodySleepsIsPutBack)
{
    Instance_SetLastId(g_GameHeader.lastInstanceId);
    Run_StartRoom(0, true);
    CInstance* box = Instance_FindById(100002);
    ASSERT_NE(box, nullptr);
    for (int32_t frame = 0; frame < 240; ++frame) Run_Update();
    ASSERT_FALSE(PhysicsObject_GetState(box->m_pPhysicsObject).awake) << "settled and asleep";
    const float x = box->i_x;
    const float y = box->i_y;
    const float angle = box->i_imageangle;
    Run_Update();
    EXPECT_EQ(box->i_x, x);
    EXPECT_EQ(box->i_y, y);
    Instance_RefreshBoundingBox(box, false);
    const float left = box->i_bbox[0];

    struct Move {
        const char* what;
        float dx, dy, dangle;
    };
    for (const Move& move : {Move{"x", 50.0f, 0.0f, 0.0f}, Move{"y", 0.0f, -30.0f, 0.0f},
                             Move{"angle", 0.0f, 0.0f, 45.0f}, Move{"all", -20.0f, 10.0f, -90.0f}}) {
        box->i_x = x + move.dx;
        box->i_y = y + move.dy;
        Instance_SetImageAngle(box, angle + move.dangle);
        box->m_Instflags |= INSTANCE_BBOX_DIRTY;
        Instance_RefreshBoundingBox(box, false);  // the box where the game put it
        Run_Update();
        EXPECT_EQ(box->i_x, x) << move.what;
        EXPECT_EQ(box->i_y, y) << move.what;
        EXPECT_EQ(box->i_imageangle, angle) << move.what;
        Instance_RefreshBoundingBox(box, false);
        EXPECT_EQ(box->i_bbox[0], left) << move.what;
        EXPECT_FALSE(PhysicsObject_GetState(box->m_pPhysicsObject).awake) << move.what;
    }
}

}  // namespace physics_room_test
