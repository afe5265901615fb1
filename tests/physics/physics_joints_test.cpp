// The joint table, the value codes, and joints outliving bodies and worlds.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include "runner/physics/physics_body.h"
#include "runner/physics/physics_joints.h"
#include "tests/physics/physics_test_world.h"

namespace physics_joints_test {

using physics_test::Body;
using physics_test::PhysicsTest;

// Checks joints through two layers: the record found by id in a table that all worlds share, and
// the kit joint it points to. The set-up makes one world with two boxes, and the helpers join them
// by a revolute or a distance joint and return the id. Values are then read and written by numeric
// code through the record. The later tests destroy bodies, coupled joints and worlds, and check
// which records go with them and which stay.
class PhysicsJoints : public PhysicsTest {
protected:
    void SetUp() override
    {
        // The scale of 0.1 metres a pixel is what the distance conversions below are worked out
        // from.
        world = MakeWorld(0.1f, 60, 0.0f, 0.0f);
        // The density of 1 makes both bodies dynamic. Their centres are 100 pixels apart, the
        // length the distance joint later reports.
        a = Box(world, 100.0f, 100.0f, 10.0f, 10.0f, 1.0f);
        b = Box(world, 200.0f, 100.0f, 10.0f, 10.0f, 1.0f);
    }
    // Limits are in radians here, although codes 19 and 20 read them back in degrees. The anchor
    // at x 150 is midway between the boxes.
    int32_t Revolute(float lower = -0.25f, float upper = 0.5f)
    {
        return world->CreateRevoluteJoint(a->physics, b->physics, 150.0f, 100.0f, lower, upper, true, 0.0f, 0.0f, false,
                                          false);
    }
    // The anchors are the two box centres, so the joint's length starts at 100 pixels, or 10
    // metres.
    int32_t Distance()
    {
        return world->CreateDistanceJoint(a->physics, b->physics, 100.0f, 100.0f, 200.0f, 100.0f, false);
    }

    // A plain pointer into the base's list of worlds, which owns the object; it dangles once that
    // entry is reset.
    CPhysicsWorld* world = nullptr;
    Body* a = nullptr;
    Body* b = nullptr;
};

TEST_F(PhysicsJoints, IdsStartAtOneAndKeepRisingAcrossWorlds)
{
    EXPECT_EQ(Revolute(), 1);
    EXPECT_EQ(Distance(), 2);
    CPhysicsWorld* next = MakeWorld(0.1f, 60);
    Body* c = Box(next, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    Body* d = Box(next, 10.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    // The id is 3 although this is the second world's first joint, so an id names one joint
    // whatever world it belongs to.
    EXPECT_EQ(next->CreateDistanceJoint(c->physics, d->physics, 0.0f, 0.0f, 10.0f, 0.0f, false), 3);
}

TEST_F(PhysicsJoints, ValueCodesConvertAsTheTableSays)
{
    const float pi = 3.1415927f;
    PhysicsJoint* revolute = PhysicsJoint_Find(Revolute(-45.0f * pi / 180.0f, 30.0f * pi / 180.0f));
    EXPECT_NEAR(PhysicsJoint_GetValue(revolute, 19), -45.0f, 1e-4) << "degrees, same sign";
    EXPECT_NEAR(PhysicsJoint_GetValue(revolute, 20), 30.0f, 1e-4);
    EXPECT_NEAR(PhysicsJoint_GetValue(revolute, 0), 150.0f, 1e-3) << "anchors in pixels";
    EXPECT_EQ(PhysicsJoint_GetValue(revolute, 21), 1.0f);
    // Only b turns, and a stays at 0, so the joint angle equals b's own angle of 0.5 radians.
    PhysicsObject_SetAngleDegrees(b->physics, 0.5f * 180.0f / pi);
    EXPECT_NEAR(PhysicsJoint_GetValue(revolute, 8), 0.5f, 1e-4) << "the joint angle in radians";
    // Code 15 is the distance joint's length. Asked of a revolute joint it reads 0 instead of
    // reaching into a kit joint of another type.
    EXPECT_EQ(PhysicsJoint_GetValue(revolute, 15), 0.0f) << "a code of another kind";
    EXPECT_EQ(PhysicsJoint_GetValue(revolute, 25), 0.0f);

    PhysicsJoint* distance = PhysicsJoint_Find(Distance());
    EXPECT_NEAR(PhysicsJoint_GetValue(distance, 15), 100.0f, 1e-3);
    // Reading and writing are not symmetric: 2 is stored as 2 metres and reads back as 2 / 0.1 =
    // 20 pixels. Writing back a value just read would therefore change the joint.
    PhysicsJoint_SetValue(distance, 15, 2.0f);
    EXPECT_NEAR(PhysicsJoint_GetValue(distance, 15), 2.0f / 0.1f, 1e-3) << "stored unconverted, read in pixels";
    PhysicsJoint_SetValue(distance, 18, 4.0f);
    PhysicsJoint_SetValue(distance, 17, 0.5f);
    EXPECT_EQ(PhysicsJoint_GetValue(distance, 18), 4.0f) << "frequency as given";
    EXPECT_EQ(PhysicsJoint_GetValue(distance, 17), 0.5f);
    // Box2D's joint works with stiffness, not frequency, so this shows that the frequency was also
    // turned into stiffness and passed on, not merely remembered.
    EXPECT_GT(static_cast<b2DistanceJoint*>(distance->joint)->GetStiffness(), 0.0f);

    // The rope's limit of 150 pixels exceeds the 100 between the anchors and comes back through
    // code 22 in pixels.
    const int32_t rope = world->CreateRopeJoint(a->physics, b->physics, 100.0f, 100.0f, 200.0f, 100.0f, 150.0f, false);
    EXPECT_NEAR(PhysicsJoint_GetValue(PhysicsJoint_Find(rope), 22), 150.0f, 1e-3);
}

TEST_F(PhysicsJoints, ReadOnlyCodesIgnoreWrites)
{
    PhysicsJoint* revolute = PhysicsJoint_Find(Revolute());
    PhysicsJoint* distance = PhysicsJoint_Find(Distance());
    for (PhysicsJoint* joint : {revolute, distance}) {
        // Both joints go through the whole list, including codes that their kind does not have.
        // Code 15 is left out because a distance joint accepts writes to it.
        for (const int32_t code : {0, 1, 2, 3, 4, 5, 6, 8, 9, 11, 12, 13, 16}) {
            // No step runs between the two reads, so they can be compared exactly.
            const float before = PhysicsJoint_GetValue(joint, code);
            PhysicsJoint_SetValue(joint, code, 123.0f);
            EXPECT_EQ(PhysicsJoint_GetValue(joint, code), before) << code;
        }
    }
}

TEST_F(PhysicsJoints, LimitsOutOfOrderAreReportedBeforeTheKit)
{
    const float pi = 3.1415927f;
    // The expected texts are the kit's own assertion conditions. They must be tested first, since
    // a failed assertion in the kit would normally end the process.
    EXPECT_EQ(ErrorOf([&] { Revolute(1.0f, -1.0f); }), "def->lowerAngle <= def->upperAngle ");
    PhysicsJoint* revolute = PhysicsJoint_Find(Revolute(0.0f, 10.0f * pi / 180.0f));
    // A lower limit of 20 degrees would pass the upper one of 10. The write is dropped whole, so
    // the next read still gives 0.
    EXPECT_EQ(ErrorOf([&] { PhysicsJoint_SetValue(revolute, 19, 20.0f); }), "lower <= upper ");
    EXPECT_NEAR(PhysicsJoint_GetValue(revolute, 19), 0.0f, 1e-5);
    const int32_t friction = world->CreateFrictionJoint(a->physics, b->physics, 150.0f, 100.0f, 1.0f, 1.0f, false);
    EXPECT_EQ(ErrorOf([&] { PhysicsJoint_SetValue(PhysicsJoint_Find(friction), 24, -1.0f); }),
              "b2IsValid(force) && force >= 0.0f ");
    EXPECT_EQ(ErrorOf([&] { world->CreateDistanceJoint(a->physics, a->physics, 0, 0, 1, 1, false); }),
              "def->bodyA != def->bodyB ");
}

TEST_F(PhysicsJoints, ABodyTakesItsJointsWithIt)
{
    const int32_t revolute = Revolute();
    const int32_t distance = Distance();
    // Box2D destroys a body's joints along with it. The records must go at the same time, or they
    // would keep pointers to freed kit joints.
    delete a->physics;
    // Cleared by hand so that nothing later reaches the deleted object through the instance.
    a->physics = nullptr;
    EXPECT_EQ(PhysicsJoint_Find(revolute), nullptr);
    EXPECT_EQ(PhysicsJoint_Find(distance), nullptr);
    EXPECT_EQ(world->Kit()->GetJointCount(), 0);
}

TEST_F(PhysicsJoints, AGearCouplesOnlyRevoluteAndPrismaticJointsAndGoesBeforeThem)
{
    const int32_t revolute = Revolute();
    const int32_t distance = Distance();
    // The distance joint rules the pair out: the result is -1, and the count stays at the two
    // joints made above.
    EXPECT_EQ(world->CreateGearJoint(a->physics, b->physics, revolute, distance, 1.0f), -1);
    EXPECT_EQ(world->Kit()->GetJointCount(), 2);

    Body* c = Box(world, 300.0f, 100.0f, 10.0f, 10.0f, 1.0f);
    const int32_t second =
        world->CreateRevoluteJoint(b->physics, c->physics, 250.0f, 100.0f, 0.0f, 0.0f, false, 0.0f, 0.0f, false, false);
    const int32_t gear = world->CreateGearJoint(b->physics, c->physics, revolute, second, 2.0f);
    ASSERT_GT(gear, 0);
    // The kit's gear keeps pointers to the joints it couples.
    EXPECT_TRUE(PhysicsJoint_Delete(revolute));
    // Deleting the revolute joint took the gear with it, although only one id was given.
    EXPECT_EQ(PhysicsJoint_Find(gear), nullptr);
    // A step would make a leftover gear read the joint that was just freed.
    world->Update(60, false);
    // Four joints existed; the revolute and the gear are gone, leaving the distance joint and the
    // second revolute.
    EXPECT_EQ(world->Kit()->GetJointCount(), 2);
}

// Deleting a joint whose world was destroyed while its room was not running
// used to destroy the freed kit joint through the running room's world.
TEST_F(PhysicsJoints, AJointOfADestroyedWorldIsOnlyDropped)
{
    // The joint belongs to the first world. The world made next becomes the current one, which the
    // assertion confirms before the first is destroyed.
    const int32_t joint = Distance();
    CPhysicsWorld* running = MakeWorld(0.1f, 60);
    ASSERT_EQ(current, running);
    worlds.front().reset();  // not the running room's world
    EXPECT_EQ(a->physics, nullptr) << "its instances keep no pointer into it";
    EXPECT_EQ(b->physics, nullptr);
    ASSERT_NE(PhysicsJoint_Find(joint), nullptr) << "the record stays until deleted";
    // The length would read 100 with the kit joint alive; a record without one answers 0.
    EXPECT_EQ(PhysicsJoint_GetValue(PhysicsJoint_Find(joint), 15), 0.0f);
    // Called on a world that never held the joint: it may only remove the record and must not
    // touch its own kit world.
    EXPECT_TRUE(running->DestroyJoint(joint));
    EXPECT_EQ(PhysicsJoint_Find(joint), nullptr);

    // While its room runs, a world takes its joints' records with it.
    Body* c = Box(running, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    Body* d = Box(running, 10.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    const int32_t own = running->CreateDistanceJoint(c->physics, d->physics, 0.0f, 0.0f, 10.0f, 0.0f, false);
    // The last entry is the running world, so unlike before the record disappears without a
    // separate delete.
    worlds.back().reset();
    EXPECT_EQ(PhysicsJoint_Find(own), nullptr);
    EXPECT_EQ(c->physics, nullptr) << "the instances forget their bodies";
}

}  // namespace physics_joints_test
