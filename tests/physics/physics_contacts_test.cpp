// Contacts become Collision events: one per pair and frame, newest first,
// with the points and normals of every manifold the frame gathered.
#include <gtest/gtest.h>

#include <box2d/box2d.h>
#include <cstdint>
#include <string>

#include "runner/physics/physics_contacts.h"
#include "tests/physics/physics_test_world.h"
#include "tests/support/capturing_console.h"

namespace physics_contacts_test {

using physics_test::Body;
using physics_test::I;
using physics_test::PhysicsTest;

class PhysicsContacts : public PhysicsTest {
protected:
    // A floor of object 1 and a box of object 2 resting on it, settled.
    void RestingPair(int32_t updateSpeed)
    {
        pairs = {{1, 2}};
        world = MakeWorld(0.1f, updateSpeed);
        floor = Box(world, 100.0f, 200.0f, 100.0f, 10.0f, 0.0f, 1);
        box = Box(world, 100.0f, 180.0f, 10.0f, 10.0f, 1.0f, 2);
        // Short of the half second after which a resting body sleeps (and is no
        // longer solved, so no longer reported).
        for (int32_t frame = 0; frame < 10; ++frame) world->Update(60, false);
        events.clear();
    }

    CPhysicsWorld* world = nullptr;
    Body* floor = nullptr;
    Body* box = nullptr;
};

TEST_F(PhysicsContacts, RestingBodiesMeetOncePerFrameWhateverTheSubSteps)
{
    for (const int32_t updateSpeed : {60, 120, 240}) {
        RestingPair(updateSpeed);
        int32_t points = 0;
        onCollision = [&](Body* self, Body*) { points = world->GetCollisionPointCount(I(self)); };
        world->Update(60, false);
        ASSERT_EQ(events.size(), 2u) << updateSpeed;
        EXPECT_EQ(events[0].first, floor);
        EXPECT_EQ(events[0].second, box);
        EXPECT_EQ(events[1].first, box);
        EXPECT_EQ(events[1].second, floor);
        // A box face on a floor has two points in each sub-step's manifold.
        EXPECT_EQ(points, 2 * (updateSpeed / 60)) << updateSpeed;
        onCollision = nullptr;
    }
}

TEST_F(PhysicsContacts, PointsAndNormalsAreReadOnlyDuringTheEvent)
{
    RestingPair(60);
    float x = 0.0f;
    float y = 0.0f;
    float nx = 0.0f;
    float ny = 0.0f;
    bool found = false;
    onCollision = [&](Body* self, Body*) {
        if (self != box) return;
        found = world->GetCollisionPoint(I(box), 1, &x, &y) && world->GetCollisionNormal(I(box), 1, &nx, &ny);
    };
    world->Update(60, false);
    ASSERT_TRUE(found);
    EXPECT_NEAR(y, 190.0f, 1.0f) << "on the floor's top, in pixels";
    EXPECT_NEAR(std::abs(ny), 1.0f, 1e-4);
    EXPECT_EQ(world->GetCollisionPointCount(I(box)), 0) << "outside the event";
    EXPECT_FALSE(world->GetCollisionPoint(I(box), 0, &x, &y));
}

TEST_F(PhysicsContacts, APointIndexRunsOverAllManifolds)
{
    PhysicsContactRecord record;
    record.manifoldCount = 2;
    record.manifolds[0].pointCount = 1;
    record.manifolds[1].pointCount = 2;
    struct Case {
        int32_t index;
        bool found;
        int32_t manifold, point;
    };
    for (const Case& c :
         {Case{0, true, 0, 0}, Case{1, true, 1, 0}, Case{2, true, 1, 1}, Case{3, false, 0, 0}, Case{-1, false, 0, 0}}) {
        int32_t manifold = 0;
        int32_t point = 0;
        EXPECT_EQ(record.Locate(c.index, &manifold, &point), c.found) << c.index;
        if (!c.found) continue;
        EXPECT_EQ(manifold, c.manifold) << c.index;
        EXPECT_EQ(point, c.point) << c.index;
    }
}

TEST_F(PhysicsContacts, TheStackGrowsByTenAndKeepsEightManifoldsAPair)
{
    test_support::CapturingConsole console;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &console;
    PhysicsContactStack stack;
    auto* a = reinterpret_cast<b2Fixture*>(uintptr_t{0x100});
    PhysicsContactManifold manifold;
    manifold.pointCount = 1;
    for (uintptr_t i = 0; i < 11; ++i) stack.Push(a, reinterpret_cast<b2Fixture*>(0x200 + i * 0x10), manifold);
    EXPECT_EQ(stack.Count(), 11);
    EXPECT_EQ(stack.Capacity(), 20);
    auto* b = reinterpret_cast<b2Fixture*>(uintptr_t{0x200});
    for (int32_t i = 0; i < 8; ++i) stack.Push(b, a, manifold);  // the same pair, either way round
    EXPECT_EQ(stack.At(0).manifoldCount, 8);
    EXPECT_EQ(console.text, "WARNING: Too many manifolds in collision\n");
    stack.ForgetFixture(a);
    EXPECT_EQ(stack.Pop()->fixtureA, nullptr);
    g_DebugConsole = saved;
}

// Many pairs, the lookup's table grown past its first size, records popped
// and their places taken by other pairs, then a new frame: each push merges
// with its own pair's live record and no other.
TEST_F(PhysicsContacts, PushesFindTheirPairAmongManyAcrossPopsAndFrames)
{
    PhysicsContactStack stack;
    const auto fixture = [](uintptr_t n) { return reinterpret_cast<b2Fixture*>(0x1000 + n * 0x40); };
    PhysicsContactManifold manifold;
    for (uintptr_t i = 0; i < 300; ++i) stack.Push(fixture(i), fixture(i + 1), manifold);
    for (uintptr_t i = 0; i < 300; i += 3) stack.Push(fixture(i + 1), fixture(i), manifold);
    ASSERT_EQ(stack.Count(), 300);
    for (int32_t i = 0; i < 300; ++i) EXPECT_EQ(stack.At(i).manifoldCount, i % 3 == 0 ? 2 : 1) << i;

    // The newest 100 popped; their places go to new pairs, and an old pair
    // that was popped starts a record of its own.
    for (int32_t i = 0; i < 100; ++i) stack.Pop();
    for (uintptr_t i = 0; i < 50; ++i) stack.Push(fixture(1000 + i), fixture(2000 + i), manifold);
    stack.Push(fixture(299), fixture(300), manifold);
    stack.Push(fixture(0), fixture(1), manifold);
    ASSERT_EQ(stack.Count(), 251);
    EXPECT_EQ(stack.At(250).fixtureA, fixture(299));
    EXPECT_EQ(stack.At(250).manifoldCount, 1);
    EXPECT_EQ(stack.At(0).manifoldCount, 3);

    // The next frame starts empty: its first pair is a record again.
    while (stack.Pop() != nullptr) {
    }
    stack.Push(fixture(0), fixture(1), manifold);
    stack.Push(fixture(1000), fixture(2000), manifold);
    ASSERT_EQ(stack.Count(), 2);
    EXPECT_EQ(stack.At(0).manifoldCount, 1);
    EXPECT_EQ(stack.At(1).fixtureA, fixture(1000));
}

TEST_F(PhysicsContacts, ASensorIsRecordedWhenItsContactBegins)
{
    pairs = {{1, 2}};
    world = MakeWorld(0.1f, 60, 0.0f, 0.0f);
    Body* sensor = Box(world, 100.0f, 100.0f, 10.0f, 10.0f, 0.0f, 1, true);
    Box(world, 105.0f, 100.0f, 10.0f, 10.0f, 1.0f, 2);
    world->Update(60, false);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, sensor);
    world->Update(60, false);
    EXPECT_EQ(events.size(), 2u) << "a sensor is not solved: only its beginning is recorded";
}

// A body destroyed by the first event of a record gets nothing from later
// records, yet the second event of its own record still runs; the records
// that named its fixtures are not read after the body has gone.
TEST_F(PhysicsContacts, AnInstanceDestroyedByAnEventGetsNoLaterEvents)
{
    pairs = {{1, 2}, {1, 3}};
    world = MakeWorld(0.1f, 60, 0.0f, 0.0f);
    Body* victim = Box(world, 100.0f, 100.0f, 10.0f, 10.0f, 1.0f, 1);
    Box(world, 110.0f, 100.0f, 10.0f, 10.0f, 1.0f, 2);
    Box(world, 90.0f, 100.0f, 10.0f, 10.0f, 1.0f, 3);
    onCollision = [&](Body* self, Body*) {
        if (self != victim || victim->physics == nullptr) return;
        victim->flags |= 0x1;
        delete victim->physics;
        victim->physics = nullptr;
    };
    world->Update(60, false);
    int32_t victimEvents = 0;
    for (const auto& [self, other] : events) victimEvents += self == victim || other == victim ? 1 : 0;
    EXPECT_EQ(events.size(), 2u) << "one record's two events";
    EXPECT_EQ(victimEvents, 2);
    EXPECT_EQ(world->Kit()->GetBodyCount(), 2);
}

// The points and normals an event reads are the kit's own world manifold of
// the contact as it was recorded: for the frame's last sub-step, the one the
// kit gives for the contact after the frame, to the bit.
TEST_F(PhysicsContacts, PointsAreTheKitsWorldManifoldOfTheLastSubStep)
{
    for (const int32_t updateSpeed : {60, 120}) {
        RestingPair(updateSpeed);
        const int32_t last = 2 * (updateSpeed / 60 - 1);  // the last manifold's first point
        float x[2] = {};
        float y[2] = {};
        float nx = 0.0f;
        float ny = 0.0f;
        bool read = false;
        onCollision = [&](Body* self, Body*) {
            if (self != box) return;
            read = world->GetCollisionPoint(I(box), last, &x[0], &y[0]) &&
                   world->GetCollisionPoint(I(box), last + 1, &x[1], &y[1]) &&
                   world->GetCollisionNormal(I(box), last + 1, &nx, &ny);
        };
        world->Update(60, false);
        onCollision = nullptr;
        ASSERT_TRUE(read) << updateSpeed;
        const b2Contact* contact = world->Kit()->GetContactList();
        while (contact != nullptr && !contact->IsTouching()) contact = contact->GetNext();
        ASSERT_NE(contact, nullptr);
        b2WorldManifold kit;
        contact->GetWorldManifold(&kit);
        EXPECT_EQ(nx, kit.normal.x) << updateSpeed;
        EXPECT_EQ(ny, kit.normal.y) << updateSpeed;
        for (int32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(x[i], kit.points[i].x / world->m_metresPerPixel) << updateSpeed;
            EXPECT_EQ(y[i], kit.points[i].y / world->m_metresPerPixel) << updateSpeed;
        }
    }
}

}  // namespace physics_contacts_test
