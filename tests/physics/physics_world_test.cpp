// The world wrapper: sub-steps, pause, write-back, categories, gravity,
// copies and debug drawing.
#include <gtest/gtest.h>

#include <box2d/box2d.h>
#include <cmath>
#include <vector>

#include "runner/physics/physics_body.h"
#include "runner/physics/physics_kit.h"
#include "tests/physics/physics_test_world.h"

namespace physics_world_test {

using physics_test::Body;
using physics_test::I;
using physics_test::PhysicsTest;

// Checks how CPhysicsWorld turns a game frame into steps of the Box2D kit and carries the result
// back to the test's records. The usual path is to make a world, list the object pairs that have
// Collision events, bind boxes to records, call Update with the frames per second, and compare
// positions and recorded events. Pairs are listed before the boxes that need them are bound. Other
// cases look straight at category masks, sleeping bodies, a copied world and the drawing hooks.
class PhysicsWorld : public PhysicsTest {};

// One frame of a body falling from rest under gravity g: the kit integrates
// velocity first, then position, so each sub-step's length shows in the
// distance fallen.
double FallenAfter(const std::vector<double>& steps, double g)
{
    // With g = 10, one step of 1/60 falls 1/360, about 0.00278, while two steps of 1/120 fall
    // 1/1440 + 2/1440, about 0.00208. The gap is far above the 1e-6 tolerance, so a wrong split of
    // the frame fails.
    double v = 0.0;
    double y = 0.0;
    for (const double h : steps) {
        v += g * h;
        y += v * h;
    }
    return y;
}

TEST_F(PhysicsWorld, AFrameIsOneOverFpsInSubStepsOfAtMostOneOverTheUpdateSpeed)
{
    struct Case {
        int32_t updateSpeed;
        std::vector<double> steps;
    };
    // At 90 the first step is 1/90 and the second is what remains of the frame, 1/60 - 1/90 =
    // 1/180. At 30 the limit of 1/30 is longer than the frame, so a single step of 1/60 is left.
    // At 0 there are no steps.
    const Case cases[] = {
        {60, {1.0 / 60}}, {120, {1.0 / 120, 1.0 / 120}}, {90, {1.0 / 90, 0.5 / 90}}, {30, {1.0 / 60}}, {0, {}},
    };
    for (const Case& c : cases) {
        // At a scale of 1 a pixel is a metre, so the record's y compares directly with the
        // distance fallen.
        CPhysicsWorld* world = MakeWorld(1.0f, c.updateSpeed, 0.0f, 10.0f);
        Body* body = Box(world, 0.0f, 0.0f, 0.5f, 0.5f, 1.0f);
        world->Update(60, false);
        EXPECT_NEAR(body->y, FallenAfter(c.steps, 10.0), 1e-6) << "update speed " << c.updateSpeed;
    }
}

TEST_F(PhysicsWorld, NoFpsOrNoUpdateSpeedMovesNothingAndFiresNothing)
{
    pairs = {{1, 1}};
    for (const int32_t updateSpeed : {60, 0}) {
        CPhysicsWorld* world = MakeWorld(0.1f, updateSpeed);
        Body* a = Box(world, 100.0f, 100.0f, 10.0f, 10.0f, 1.0f, 1);
        Box(world, 100.0f, 105.0f, 10.0f, 10.0f, 1.0f, 1);
        // One of the two rates is zero in each round: update speed 60 with 0 fps, then 0 with 60
        // fps. The boxes' centres are 5 pixels apart with half extents of 10, so a single step
        // would already report a collision.
        world->Update(updateSpeed == 0 ? 60 : 0, false);
        EXPECT_EQ(a->y, 100.0f);
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(PhysicsWorld, APausedWorldOnlyMovesPathFollowers)
{
    pairs = {{1, 1}};
    CPhysicsWorld* world = MakeWorld(0.1f, 60);
    Body* a = Box(world, 100.0f, 100.0f, 10.0f, 10.0f, 1.0f, 1);
    Box(world, 100.0f, 105.0f, 10.0f, 10.0f, 1.0f, 1);
    world->m_paused = true;
    // The second argument asks for the path pass, which must run even though no step is taken.
    world->Update(60, true);
    EXPECT_EQ(pathMoves, 1) << "path motion still runs";
    EXPECT_EQ(a->y, 100.0f);
    EXPECT_TRUE(events.empty());

    world->m_paused = false;
    // The same overlapping boxes collide as soon as the pause ends, which shows that the pause
    // alone kept them silent above.
    world->Update(60, false);
    EXPECT_EQ(pathMoves, 1) << "no paths, no path pass";
    EXPECT_FALSE(events.empty());
}

TEST_F(PhysicsWorld, ABodyWithItsOffsetReturnsToTheInstanceThroughTheRotatedOffset)
{
    CPhysicsWorld* world = MakeWorld(0.1f, 60);
    Body* body = Add(100.0f, 100.0f, 0, 90.0f);
    CPhysicsFixture fixture;
    fixture.SetCircleShape(1.0f);
    // The offset of (10, 0) turned by 90 degrees becomes (0, 10) with y pointing down, so the body
    // sits at pixel (100, 110), or (10, 11) metres at 0.1.
    world->BindFixture(&fixture, I(body), 10.0f, 0.0f, true);
    const PhysicsBodyState state = PhysicsObject_GetState(body->physics);
    EXPECT_NEAR(state.x, 10.0f, 1e-5);
    EXPECT_NEAR(state.y, 11.0f, 1e-5) << "the offset turned by the instance's angle";

    // Write-back must undo the same rotated offset. The check also needs a body that gravity
    // leaves alone: one step of falling would be 1/360 metre, about 0.028 pixels, well over the
    // tolerance.
    world->Update(60, false);
    EXPECT_NEAR(body->x, 100.0f, 1e-3);
    EXPECT_NEAR(body->y, 100.0f, 1e-3);
    EXPECT_NEAR(body->angle, 90.0f, 1e-3);
}

TEST_F(PhysicsWorld, CategoriesFollowCollisionEventsAndParents)
{
    CPhysicsWorld* world = MakeWorld(0.1f, 60);
    // 2 and its child 3 meet 1 alike; 4 is a child of 2 with events of its own.
    pairs = {{1, 2}, {1, 3}, {4, 1}, {4, 5}};
    parents = {{3, 2}, {4, 2}};
    // The order matters: 2 gets its category before its child 3 asks, so 3 can share it. 4 has the
    // same parent, but it also meets 5, so it needs a category of its own.
    const int32_t one = world->AssignCollisionCategory(1);
    const int32_t two = world->AssignCollisionCategory(2);
    EXPECT_EQ(world->AssignCollisionCategory(3), two) << "the child shares its parent's category";
    const int32_t four = world->AssignCollisionCategory(4);
    EXPECT_NE(four, two);
    EXPECT_EQ(world->AssignCollisionCategory(1), one) << "an owner keeps its entry";
    // Masks are symmetric.
    EXPECT_EQ(world->Category(one).mask & world->Category(two).bit, world->Category(two).bit);
    // One had its category before two did, so this checks that an earlier owner's mask takes in a
    // bit handed out later.
    EXPECT_EQ(world->Category(two).mask & world->Category(one).bit, world->Category(one).bit);
    EXPECT_EQ(world->Category(four).mask & world->Category(one).bit, world->Category(one).bit);
    EXPECT_EQ(world->AssignCollisionCategory(9), -1) << "no events, no category";
}

TEST_F(PhysicsWorld, AThirtyThirdOwnerIsReportedAndCollidesWithNothing)
{
    CPhysicsWorld* world = MakeWorld(0.1f, 60);
    // Objects 100 to 132 each meet only themselves and have no parents, so none can share a
    // category. The first 32 take entries 0 to 31 in order, which leaves none for 132.
    for (int32_t i = 0; i < 33; ++i) pairs.emplace_back(100 + i, 100 + i);
    for (int32_t i = 0; i < 32; ++i) ASSERT_EQ(world->AssignCollisionCategory(100 + i), i);
    EXPECT_EQ(ErrorOf([&] { world->AssignCollisionCategory(132); }),
              "Unable to assign a collision category for object obj_132.\nConsider using parenting to reduce "
              "collision overheads where possible.");

    g_ErrorsThrow = false;
    // The error is now suppressed instead of thrown, so that Box can finish binding the fixture.
    // The flag is cleared by hand because the fixture's destructor does not reset it.
    g_ErrorsSuppressed = true;
    Body* a = Box(world, 100.0f, 100.0f, 10.0f, 10.0f, 1.0f, 132);
    Body* b = Box(world, 100.0f, 105.0f, 10.0f, 10.0f, 1.0f, 132);
    g_ErrorsSuppressed = false;
    world->Update(60, false);
    EXPECT_TRUE(events.empty());
    EXPECT_GT(a->y, 100.0f) << "it still falls";
    EXPECT_GT(b->y, 105.0f);
}

TEST_F(PhysicsWorld, AnObjectWithoutCollisionEventsFallsThroughEverything)
{
    CPhysicsWorld* world = MakeWorld(0.1f, 60);
    pairs = {{1, 1}};
    Box(world, 100.0f, 200.0f, 100.0f, 10.0f, 0.0f, 1);  // a floor
    Body* ghost = Box(world, 100.0f, 150.0f, 10.0f, 10.0f, 1.0f, 2);
    // In 120 frames of 1/60 s a free body falls about 20 metres, or 200 pixels, from 150 to about
    // 351. Held up by the floor, whose top is at 190, it would stop near 180.
    for (int32_t frame = 0; frame < 120; ++frame) world->Update(60, false);
    EXPECT_GT(ghost->y, 300.0f);
    EXPECT_TRUE(events.empty());
}

// The world's own filter, counting the kit's questions.
class CountingFilter final : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override
    {
        // The answer still comes from PhysicsKitFilter, so counting does not change which bodies
        // collide.
        ++calls;
        return inner.ShouldCollide(a, b);
    }
    PhysicsKitFilter inner;
    int32_t calls = 0;
};

TEST_F(PhysicsWorld, ANewBodyRefiltersOnlyTheFixturesWhoseCategoryWordsChanged)
{
    CPhysicsWorld* world = MakeWorld(0.1f, 60);
    pairs = {{1, 1}, {1, 2}};
    Box(world, 100.0f, 200.0f, 100.0f, 10.0f, 0.0f, 1);  // a floor
    Box(world, 100.0f, 185.0f, 5.0f, 5.0f, 1.0f, 1);
    // The box starts with its bottom at 185 + 5 = 190, exactly the floor's top, so ten frames are
    // enough to set up the contact.
    for (int32_t frame = 0; frame < 10; ++frame) world->Update(60, false);
    ASSERT_FALSE(events.empty()) << "the box rests on the floor";
    CountingFilter filter;
    // The kit keeps a pointer to this local filter, and the world outlives the test body, so the
    // filter has to be taken out again at the end.
    world->Kit()->SetContactFilter(&filter);

    // Same object far off: every word stays, so the resting pair is not asked again.
    Box(world, 900.0f, 0.0f, 5.0f, 5.0f, 1.0f, 1);
    world->Update(60, false);
    EXPECT_EQ(filter.calls, 0);

    // A new object that meets 1 grows 1's mask: the floor and the box are refiltered.
    Box(world, 1900.0f, 0.0f, 5.0f, 5.0f, 1.0f, 2);
    // Clearing the list makes the last check prove a collision reported after the refilter, not
    // one left from the first frames.
    events.clear();
    world->Update(60, false);
    EXPECT_GE(filter.calls, 1);
    EXPECT_FALSE(events.empty()) << "the pair still meets";
    world->Kit()->SetContactFilter(nullptr);
}

TEST_F(PhysicsWorld, OnlyANonZeroGravityWakesSleepers)
{
    CPhysicsWorld* world = MakeWorld(0.1f, 60, 0.0f, 0.0f);
    Body* body = Add(0.0f, 0.0f);
    CPhysicsFixture fixture;
    fixture.SetCircleShape(1.0f);
    fixture.density = 1.0f;
    fixture.awake = false;
    world->BindFixture(&fixture, I(body), 0.0f, 0.0f, false);
    ASSERT_FALSE(PhysicsObject_GetState(body->physics).awake);
    world->SetGravity(0.0f, 0.0f);
    EXPECT_FALSE(PhysicsObject_GetState(body->physics).awake);
    // A single negative component must count as gravity, so a test for values above zero would not
    // do.
    world->SetGravity(-1.0f, 0.0f);
    EXPECT_TRUE(PhysicsObject_GetState(body->physics).awake);
}

TEST_F(PhysicsWorld, ACopyHasTheSettingsAndGravityButNoBodies)
{
    CPhysicsWorld* world = MakeWorld(0.25f, 45, 3.0f, -7.0f);
    world->m_iterations = 4;
    Box(world, 0.0f, 0.0f, 4.0f, 4.0f, 1.0f);
    // The source has a body when it is copied, so the count of 0 shows that bodies stay with their
    // own world.
    const CPhysicsWorld copy(*world);
    EXPECT_EQ(copy.m_metresPerPixel, 0.25f);
    EXPECT_EQ(copy.m_updateSpeed, 45);
    EXPECT_EQ(copy.m_iterations, 4);
    EXPECT_EQ(copy.Gravity().x, 3.0f);
    EXPECT_EQ(copy.Gravity().y, -7.0f);
    EXPECT_EQ(copy.Kit()->GetBodyCount(), 0);
}

TEST_F(PhysicsWorld, DebugDrawingDrawsOnlyForKnownFlags)
{
    static int s_calls;
    // The hooks are plain function pointers, so their lambdas can't capture and have to count in a
    // static. It is reset here because it keeps its value if the test runs again in the same
    // process.
    s_calls = 0;
    const PhysicsDrawHooks saved = g_PhysicsDrawHooks;
    g_PhysicsDrawHooks.line = [](float, float, float, float) { ++s_calls; };
    g_PhysicsDrawHooks.triangle = [](float, float, float, float, float, float) { ++s_calls; };
    g_PhysicsDrawHooks.ellipse = [](float, float, float, float, bool) { ++s_calls; };
    CPhysicsWorld* world = MakeWorld(0.1f, 60);
    Body* box = Box(world, 0.0f, 0.0f, 4.0f, 4.0f, 1.0f);
    Body* other = Box(world, 20.0f, 0.0f, 4.0f, 4.0f, 1.0f);
    for (const uint32_t flags : {0x0u, 0x10u, 0x20u, 0x30u}) {
        world->DrawDebug(flags);
        EXPECT_EQ(s_calls, 0) << flags;
    }
    world->DrawDebug(0x1);
    EXPECT_GT(s_calls, 0);

    // One body: its polygon's four sides, then a revolute joint's cross.
    s_calls = 0;
    // The argument of 10 is the inverse of the world's 0.1 metres a pixel.
    box->physics->DebugDraw(10.0f);
    EXPECT_EQ(s_calls, 4);
    world->CreateRevoluteJoint(box->physics, other->physics, 10.0f, 0.0f, 0.0f, 0.0f, false, 0.0f, 0.0f, false, false);
    // The count restarts after the joint is made, so 6 is one drawing alone: four sides and two
    // lines for the cross.
    s_calls = 0;
    box->physics->DebugDraw(10.0f);
    EXPECT_EQ(s_calls, 6);
    g_PhysicsDrawHooks = saved;
}

}  // namespace physics_world_test
