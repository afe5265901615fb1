// Fixture definitions, binding and the body's type and velocity rules; and
// the checks that keep bad shapes and values away from the kit.
#include <gtest/gtest.h>

#include <box2d/box2d.h>
#include <cmath>
#include <string>
#include <vector>

#include "runner/physics/physics_body.h"
#include "runner/physics/physics_joints.h"
#include "tests/physics/physics_test_world.h"

namespace physics_fixture_test {

using physics_test::Body;
using physics_test::I;
using physics_test::PhysicsTest;

// Exercises fixture definitions from creation to binding. A definition gets a shape first, then
// points or sizes, and BindFixture turns it into a kit fixture, making the instance's body on the
// first successful bind. Refusals are read through ErrorOf, which yields the reported message, or
// an empty string when nothing was reported. Definitions come either from the id table or from the
// stack, since binding takes a plain pointer. State is read back through PhysicsObject_GetState,
// the instance or the kit's own objects.
class PhysicsFixtures : public PhysicsTest {};

TEST_F(PhysicsFixtures, IdsStartAtOneAndAreNotReused)
{
    // The literal ids need the fixture table and its counter to be fresh when the test starts.
    EXPECT_EQ(PhysicsFixture_Create()->id, 1);
    EXPECT_EQ(PhysicsFixture_Create()->id, 2);
    EXPECT_TRUE(PhysicsFixture_Delete(1));
    EXPECT_FALSE(PhysicsFixture_Delete(1));
    EXPECT_EQ(PhysicsFixture_Find(1), nullptr);
    // Id 1 is free again by now, yet the counter goes on to 3, so an old id cannot come to name a
    // newer fixture.
    EXPECT_EQ(PhysicsFixture_Create()->id, 3);
}

TEST_F(PhysicsFixtures, PolygonPointsMustBeFewConvexAndClockwise)
{
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    EXPECT_EQ(ErrorOf([&] { fixture->AddPoint(0.0f, 0.0f); }),
              "physics_fixture_add_point called without shape having been set");

    // Anticlockwise on screen (y down) fails at the third point.
    fixture->SetPolygonShape();
    // With y down, the edges (1,1) and (0,-1) have the cross product 1 * -1 - 1 * 0 = -1. The
    // negative sign marks the turn as anticlockwise, and it takes a third point to have a turn at
    // all.
    EXPECT_TRUE(fixture->AddPoint(0.0f, 0.0f));
    EXPECT_TRUE(fixture->AddPoint(1.0f, 1.0f));
    EXPECT_EQ(ErrorOf([&] { fixture->AddPoint(1.0f, 0.0f); }),
              "ERROR: The polygon shape for fixture 1 is concave or ordered anti-clockwise");

    // Clockwise passes; a ninth point of an octagon is refused without a message.
    fixture->SetPolygonShape();
    // The points lie 45 degrees apart on the unit circle. A rising angle runs clockwise when y
    // points down, so each turn has a positive cross product.
    for (int32_t i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 3.1415927f / 4.0f;
        EXPECT_TRUE(fixture->AddPoint(std::cos(a), std::sin(a))) << i;
    }
    // The inner check wants false and the outer one an empty message: the full polygon refuses the
    // point through its return value alone.
    EXPECT_EQ(ErrorOf([&] { EXPECT_FALSE(fixture->AddPoint(0.0f, 0.0f)); }), "");
    // Eight, not more: setting the polygon shape again dropped the points of the first attempt.
    EXPECT_EQ(fixture->PointCount(), 8);

    // Shapes without points take none.
    fixture->SetCircleShape(1.0f);
    EXPECT_FALSE(fixture->AddPoint(0.0f, 0.0f));
}

TEST_F(PhysicsFixtures, AChainGrowsByHalves)
{
    CPhysicsFixture fixture;
    fixture.SetChainShape(false);
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 20; ++i) {
        fixture.AddPoint(static_cast<float>(i), 0.0f);
        // Only changes are recorded, so twenty adds leave four entries. Each step adds half: 8 + 4
        // = 12, 12 + 6 = 18, 18 + 9 = 27.
        if (capacities.empty() || capacities.back() != fixture.PointCapacity())
            capacities.push_back(fixture.PointCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{8, 12, 18, 27}));
}

TEST_F(PhysicsFixtures, ShapesTheKitWouldRefuseAreReportedBeforeIt)
{
    CPhysicsWorld* world = MakeWorld(1.0f, 60);
    // The 7 given here is the number that the messages below show as obj_7.
    Body* body = Add(0.0f, 0.0f, 7);
    CPhysicsFixture fixture;
    // The definition is captured by reference, so each call binds whatever shape it holds at that
    // moment.
    const auto bind = [&] { return world->BindFixture(&fixture, I(body), 0.0f, 0.0f, false); };

    fixture.SetPolygonShape();
    fixture.AddPoint(0.0f, 0.0f);
    fixture.AddPoint(1.0f, 0.0f);
    EXPECT_EQ(ErrorOf(bind), "Too few vertices in polygon shape fixture for obj_7");
    // Three points on a line pass the convexity check but make no polygon.
    fixture.AddPoint(2.0f, 0.0f);
    // All turns along (0,0), (1,0), (2,0) have a cross product of 0, which AddPoint accepts, so
    // the area has to be tested at binding.
    EXPECT_EQ(ErrorOf(bind), "area > b2_epsilon ");
    fixture.SetChainShape(true);
    fixture.AddPoint(0.0f, 0.0f);
    fixture.AddPoint(0.0f, 0.0f);
    fixture.AddPoint(1.0f, 1.0f);
    // The first two points coincide; their squared distance of 0 is not above the kit's slop
    // squared.
    EXPECT_EQ(ErrorOf(bind), "b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop ");
    fixture.SetBoxShape(0.0f, 1.0f);
    EXPECT_EQ(ErrorOf(bind), "area > b2_epsilon ");
    CPhysicsFixture empty;
    EXPECT_EQ(ErrorOf([&] { world->BindFixture(&empty, I(body), 0.0f, 0.0f, false); }),
              "No fixture shape data present for obj_7\n");
    // The shape is checked before any body is made, so five refused binds leave neither an
    // instance pointer nor a kit body behind.
    EXPECT_EQ(body->physics, nullptr) << "nothing was made";
    EXPECT_EQ(world->Kit()->GetBodyCount(), 0);
}

TEST_F(PhysicsFixtures, TheFirstFixtureDecidesTheBodyType)
{
    CPhysicsWorld* world = MakeWorld(1.0f, 60);
    struct Case {
        float density;
        bool kinematic;
        int32_t type;
    };
    // Density outranks the kinematic flag: 0.5 with the flag set still gives a dynamic body, and
    // the flag counts only at density 0.
    const Case cases[] = {
        {0.0f, false, PHYSICS_BODY_STATIC},
        {0.0f, true, PHYSICS_BODY_KINEMATIC},
        {0.5f, true, PHYSICS_BODY_DYNAMIC},
    };
    for (const Case& c : cases) {
        Body* body = Add(0.0f, 0.0f);
        CPhysicsFixture fixture;
        fixture.SetCircleShape(1.0f);
        fixture.density = c.density;
        fixture.kinematic = c.kinematic;
        EXPECT_EQ(world->BindFixture(&fixture, I(body), 0.0f, 0.0f, false), 0);
        // On its own, a density of 2 would call for a dynamic body. The second bind must leave the
        // type chosen by the first, which the static and kinematic rows prove.
        fixture.density = 2.0f;
        EXPECT_EQ(world->BindFixture(&fixture, I(body), 0.0f, 0.0f, false), 1) << "per-object ids count on";
        EXPECT_EQ(PhysicsObject_GetState(body->physics).type, c.type) << c.density << " " << c.kinematic;
    }
}

TEST_F(PhysicsFixtures, AVelocityMakesAStaticBodyKinematic)
{
    CPhysicsWorld* world = MakeWorld(1.0f, 60);
    Body* body = Box(world, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    PhysicsObject_SetLinearVelocity(body->physics, 0.0f, 0.0f);
    EXPECT_EQ(PhysicsObject_GetState(body->physics).type, PHYSICS_BODY_STATIC);
    // Box2D ignores a velocity set on a static body, so the type has to change before the velocity
    // is stored; otherwise the last check would read 0.
    PhysicsObject_SetLinearVelocity(body->physics, 3.0f, 0.0f);
    EXPECT_EQ(PhysicsObject_GetState(body->physics).type, PHYSICS_BODY_KINEMATIC);
    EXPECT_EQ(PhysicsObject_GetState(body->physics).linearVelocityX, 3.0f);
}

TEST_F(PhysicsFixtures, TheBodyAngleIsMinusTheImageAngle)
{
    CPhysicsWorld* world = MakeWorld(1.0f, 60);
    Body* body = Add(0.0f, 0.0f, 0, 30.0f);
    CPhysicsFixture fixture;
    fixture.SetBoxShape(1.0f, 1.0f);
    world->BindFixture(&fixture, I(body), 0.0f, 0.0f, false);
    // The state holds radians, hence the conversion; an image angle of 30 became -30 when the body
    // was made.
    EXPECT_NEAR(PhysicsObject_GetState(body->physics).angle * 180.0f / 3.1415927f, -30.0f, 1e-4);
    PhysicsObject_SetAngleDegrees(body->physics, 45.0f);
    // The step carries the body's angle back to the instance, negated again: 45 on the body gives
    // -45 on the image.
    world->Update(60, false);
    EXPECT_NEAR(body->angle, -45.0f, 1e-4);
}

TEST_F(PhysicsFixtures, AnOffsetBindingLeavesTheDefinitionAsItWas)
{
    CPhysicsWorld* world = MakeWorld(0.5f, 60);
    Body* body = Add(10.0f, 20.0f);
    CPhysicsFixture fixture;
    fixture.SetEdgeShape(0.0f, 0.0f, 1.0f, 0.0f);
    // At 0.5 metres a pixel, the offset of 4 pixels becomes 2 metres. It goes into the kit's copy
    // of the shape, so one definition can be bound many times without drifting.
    world->BindFixture(&fixture, I(body), 4.0f, 0.0f, false);
    EXPECT_EQ(fixture.Points()[0].x, 0.0f);
    EXPECT_EQ(fixture.Points()[1].x, 1.0f);
    const b2Fixture* kit = body->physics->FindFixture(0);
    ASSERT_NE(kit, nullptr);
    // The cast is unchecked and relies on the definition having been given an edge shape.
    const auto* edge = static_cast<const b2EdgeShape*>(kit->GetShape());
    // The instance's position (10, 20) plays no part here, because kit vertices are relative to
    // the body.
    EXPECT_EQ(edge->m_vertex1.x, 2.0f) << "moved by the offset in metres";
    EXPECT_EQ(body->physics->GetDensity(5), 0.0f) << "an unknown per-object id";
}

}  // namespace physics_fixture_test
