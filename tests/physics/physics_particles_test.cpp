// The world's particles: the group table and its slots, group shapes and
// their lattices, the group definition's conversions, export into buffers,
// and a group falling onto a fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "runner/buffers/buffer.h"
#include "runner/physics/physics_particles.h"
#include "tests/physics/physics_test_world.h"

namespace physics_particles_test {

using physics_test::Body;
using physics_test::PhysicsTest;
using Query = CPhysicsWorld::GroupQuery;

// Drives the world's particle functions in pixels and degrees and compares them with the particle
// system's arrays, which hold metres. A group is made in steps: a begin fills the world's pending
// definition, a shape call or points complete it, and an end creates the particles and returns a
// slot. The definition survives the end, so several tests call the end again to repeat or vary a
// group. Slots serve group queries, while indexes, categories and regions address single
// particles, and removal waits for the next step.
class PhysicsParticles : public PhysicsTest {
protected:
    // A world of 10 pixels a metre whose particles are 1 pixel in radius.
    CPhysicsWorld* World()
    {
        CPhysicsWorld* world = MakeWorld(0.1f, 60);
        // The radius decides the lattice spacing, so it is set before any group is made.
        world->SetParticleRadius(1.0f);
        return world;
    }
    // Fills the definition with no velocity and no group flags. Nothing is created until a shape
    // is set and the group is ended.
    static void Begin(CPhysicsWorld* world, float x, float y, float angle = 0.0f, int32_t colour = 0xFFFFFF,
                      float alpha = 1.0f, int32_t category = 0, uint32_t flags = 0)
    {
        world->BeginParticleGroup(flags, 0, x, y, angle, 0, 0, 0, colour, alpha, 1.0f, category);
    }
    // The group's particle positions in pixels.
    static std::vector<std::pair<float, float>> Positions(const CPhysicsWorld* world, int32_t slot)
    {
        int32_t first = 0, count = 0;
        // A non-fatal check, as Google Test's ASSERT macros need a function returning void. Both
        // values start at 0, so a refused range is not read from garbage.
        EXPECT_TRUE(world->ParticleGroupRange(slot, &first, &count));
        // A group's particles lie side by side in the arrays, so a first index and a count are
        // enough. The divisor 0.1 below has to match the scale used in World().
        const PhysicsParticleSystem& system = world->ParticleState().system;
        std::vector<std::pair<float, float>> out;
        for (int32_t i = first; i < first + count; ++i)
            out.emplace_back(system.m_x[static_cast<size_t>(i)] / 0.1f, system.m_y[static_cast<size_t>(i)] / 0.1f);
        return out;
    }
};

TEST_F(PhysicsParticles, OneBeginMakesIdenticalGroupsAndFreedSlotsAreReused)
{
    CPhysicsWorld* world = World();
    Begin(world, 50, 50);
    world->SetParticleGroupBox(5, 5);
    EXPECT_EQ(world->EndParticleGroup(), 0);
    EXPECT_EQ(world->EndParticleGroup(), 1) << "the definition and shape stay after an end";
    EXPECT_GT(world->ParticleGroupValue(0, Query::Count), 0.0);
    // Exact equality holds because both ends ran the same arithmetic on the same definition, with
    // no step in between.
    EXPECT_EQ(Positions(world, 0), Positions(world, 1));
    EXPECT_EQ(world->EndParticleGroup(), 2) << "the table grew from 2 to 3 slots";

    world->DeleteParticleGroup(0);
    EXPECT_EQ(world->ParticleGroupValue(0, Query::Count), 0.0) << "a free slot reads 0";
    // The lowest slot was freed by the delete and is taken again before the table grows.
    EXPECT_EQ(world->EndParticleGroup(), 0);
    world->JoinParticleGroups(1, 2);
    // Slot 0 was just made anew from the same definition, so it serves as the size of one group;
    // slot 1 now holds two.
    EXPECT_EQ(world->ParticleGroupValue(1, Query::Count), 2 * world->ParticleGroupValue(0, Query::Count));
    EXPECT_EQ(world->EndParticleGroup(), 2) << "the joined group's slot is free";
    // Nothing happens for slots out of range or free.
    world->JoinParticleGroups(7, 1);
    // A negative slot has to be turned away before it is used as an index.
    world->DeleteParticleGroup(-1);
    EXPECT_EQ(world->ParticleGroupValue(99, Query::Mass), 0.0);
}

TEST_F(PhysicsParticles, GroupShapesFillTheirLattice)
{
    CPhysicsWorld* world = World();
    Begin(world, 100, 100);
    // A box without any extent would otherwise have no room for a lattice.
    world->SetParticleGroupBox(0, 0);
    const int32_t zero = world->EndParticleGroup();
    world->SetParticleGroupBox(1, 1);
    EXPECT_EQ(Positions(world, zero), Positions(world, world->EndParticleGroup())) << "(0, 0) is a 1 x 1 pixel box";

    // A ninth point would widen the polygon; it is dropped.
    const float octagon[8][2] = {{10, 0}, {7, 7}, {0, 10}, {-7, 7}, {-10, 0}, {-7, -7}, {0, -10}, {7, -7}};
    world->SetParticleGroupPolygon();
    for (const auto& p : octagon) world->AddParticleGroupPoint(p[0], p[1]);
    // Ending keeps the points, so the next point is offered to the same polygon as its ninth.
    const int32_t eight = world->EndParticleGroup();
    world->AddParticleGroupPoint(40, 40);
    const int32_t nine = world->EndParticleGroup();
    EXPECT_EQ(Positions(world, eight), Positions(world, nine));
    // Points are relative to the group's position (100, 100). The corners lie at most 10 from it,
    // as hypot(7, 7) is about 9.9, and a convex shape reaches no further than its corners; 0.01
    // allows for rounding.
    for (const auto& [x, y] : Positions(world, eight)) EXPECT_LE(std::hypot(x - 100, y - 100), 10.01f);

    // A negative radius tests that the sign is dropped: the particles have to fill a circle of 6.
    world->SetParticleGroupCircle(-6);
    const int32_t circle = world->EndParticleGroup();
    EXPECT_GT(world->ParticleGroupValue(circle, Query::Count), 10.0) << "the radius is taken as its size";
    for (const auto& [x, y] : Positions(world, circle)) EXPECT_LE(std::hypot(x - 100, y - 100), 6.01f);
}

TEST_F(PhysicsParticles, AGroupWithTooFewPointsOrTooLargeALatticeIsRefused)
{
    CPhysicsWorld* world = World();
    Begin(world, 0, 0);
    world->SetParticleGroupPolygon();
    world->AddParticleGroupPoint(0, 0);
    world->AddParticleGroupPoint(10, 0);
    // Two points enclose nothing. Only the presence of a message is checked, not its wording.
    EXPECT_NE(ErrorOf([&] { world->EndParticleGroup(); }), "");
    // A shape whose lattice would hold trillions of points.
    world->SetParticleGroupBox(1e7f, 1e7f);
    // At 1.5 pixels a stride, even a side of 1e7 pixels holds over 6 million points, so the square
    // exceeds 4e13. The size must be refused before any particle is stored.
    EXPECT_NE(ErrorOf([&] { world->EndParticleGroup(); }), "");
    const float line[] = {0, 0, 10, 0};
    // The last argument counts points, not floats: four floats are two points, again too few for a
    // polygon.
    EXPECT_NE(ErrorOf([&] { world->DestroyParticlesInPolygon(line, 2); }), "");
    // Each refusal came before anything was created, so not even part of a group remains.
    EXPECT_EQ(world->ParticleCount(), 0);
}

TEST_F(PhysicsParticles, TheDefinitionConvertsAnglesAndReadsBackFromTheGroup)
{
    CPhysicsWorld* world = World();
    world->BeginParticleGroup(0, 0x8, 40, 60, 30, 0, 0, 0, 0xFFFFFF, 1, 1, 0);
    world->SetParticleGroupBox(4, 4);
    const int32_t slot = world->EndParticleGroup();
    // The sign turns just as it does for bodies: 30 in the definition becomes -30 in the group.
    EXPECT_NEAR(world->ParticleGroupValue(slot, Query::Angle), -30.0, 1e-4);
    EXPECT_NEAR(world->ParticleGroupValue(slot, Query::X), 40.0, 1e-4);
    EXPECT_NEAR(world->ParticleGroupValue(slot, Query::Y), 60.0, 1e-4);
    EXPECT_EQ(world->ParticleGroupValue(slot, Query::Flags), 8.0);
    // The tolerance is wide because the lattice need not lie evenly around the group's position.
    EXPECT_NEAR(world->ParticleGroupValue(slot, Query::CentreX), 40.0, 0.5);
    // The new flags replace the old ones; combining 8 with 3 would read 11.
    world->SetParticleGroupFlags(slot, 3);
    EXPECT_EQ(world->ParticleGroupValue(slot, Query::Flags), 3.0);

    // A spinning group: members move with v + w x r, the group's angular
    // velocity comes back from them in degrees.
    world->BeginParticleGroup(0, 0, 40, 60, 0, 10, 0, 90, 0xFFFFFF, 1, 1, 0);
    // No shape call follows the second begin, so the 4 by 4 box set earlier is used again.
    const int32_t spinning = world->EndParticleGroup();
    // Around the centre the velocities due to the spin cancel out, which leaves the linear 10 as
    // the group's mean.
    EXPECT_NEAR(world->ParticleGroupValue(spinning, Query::VelX), 10.0, 1e-3);
    EXPECT_NEAR(world->ParticleGroupValue(spinning, Query::AngularVelocity), 90.0, 1e-2);
    EXPECT_GT(world->ParticleGroupValue(spinning, Query::Inertia), 0.0);
    const double count = world->ParticleGroupValue(spinning, Query::Count);
    // The lattice spacing is 0.75 of the diameter, and the radius of 1 pixel is 0.1 metres: 0.75 x
    // 0.2 = 0.15. Each particle therefore weighs 0.15 x 0.15 = 0.0225.
    const double stride = 0.75 * 2 * 0.1;  // metres
    EXPECT_NEAR(world->ParticleGroupValue(spinning, Query::Mass), count * stride * stride, 1e-5);
}

TEST_F(PhysicsParticles, ExportWritesTheMaskedFieldsAndRestoresThePosition)
{
    CPhysicsWorld* world = World();
    world->CreateParticle(0x10, 30, 40, 5, -5, 0x0000FF, 1.0f, 7);
    world->CreateParticle(0, 1, 2, 0, 0, 0x00FF00, 0.5f, 0);
    IBuffer buffer(64, BUFFER_GROW, 1);
    // Starting at byte 4 instead of 0 shows that the export writes at the current position and
    // puts it back afterwards.
    buffer.Seek(0, 4);
    // The mask selects all the fields, and the range runs from the first index up to but not
    // including the last, so 0 to 1 is one particle.
    world->WriteParticleData(&buffer, 0x1F, 0, 1);
    EXPECT_EQ(buffer.Position(), 4);
    // The members follow the order in which the export writes. All are 4 bytes wide, so the struct
    // has no padding and matches the 28 bytes written.
    struct Record {
        uint32_t flags;
        float x, y, vx, vy;
        uint32_t colour;
        int32_t category;
    } record{};
    // The data pointer is fetched anew for each copy, since a growing buffer may move its memory.
    std::memcpy(&record, buffer.Data() + 4, sizeof record);
    EXPECT_EQ(record.flags, 0x10u);
    EXPECT_NEAR(record.x, 30.0f, 1e-4);
    EXPECT_NEAR(record.y, 40.0f, 1e-4);
    EXPECT_NEAR(record.vx, 5.0f, 1e-4);
    EXPECT_NEAR(record.vy, -5.0f, 1e-4);
    // The particle was given 0x0000FF with red in the low byte; the export swaps red and blue and
    // puts alpha on top.
    EXPECT_EQ(record.colour, 0xFFFF0000u) << "red with alpha 1, as 0xAARRGGBB";
    EXPECT_EQ(record.category, 7);

    // Colour alone, of the second particle: alpha 0.5 truncates to 127.
    world->WriteParticleData(&buffer, 0x8, 1, 2);
    uint32_t colour = 0;
    // Fields that are not in the mask leave no gap, so the colour is the first thing written.
    std::memcpy(&colour, buffer.Data() + 4, 4);
    EXPECT_EQ(colour, 0x7F00FF00u);

    // Ranges outside the particles write nothing.
    const std::vector<uint8_t> before(buffer.Data(), buffer.Data() + buffer.Size());
    world->WriteParticleData(&buffer, 0x1F, 2, 2);
    // The end of 3 passes the two particles. The whole range is refused; particles 0 and 1 are not
    // written either.
    world->WriteParticleData(&buffer, 0x1F, 0, 3);
    world->WriteParticleData(&buffer, 0x1F, -1, 1);
    EXPECT_EQ(std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.Size()), before);
    EXPECT_EQ(buffer.Position(), 4);

    // The alpha byte is the low byte of alpha x 255; past any integer it is 0.
    world->CreateParticle(0, 0, 0, 0, 0, 0, 2.0f, 0);
    world->CreateParticle(0, 0, 0, 0, 0, 0, 1e30f, 0);
    world->WriteParticleData(&buffer, 0x8, 2, 4);
    uint32_t colours[2] = {};
    std::memcpy(colours, buffer.Data() + 4, sizeof colours);
    // 2.0 x 255 = 510 = 0x1FE, whose low byte is 0xFE: alpha above 1 wraps instead of stopping at
    // 0xFF.
    EXPECT_EQ(colours[0], 0xFE000000u);
    EXPECT_EQ(colours[1], 0u);
}

TEST_F(PhysicsParticles, FlagsDestructionAndRegionsWorkThroughIndexesAndCategories)
{
    CPhysicsWorld* world = World();
    // The particles stand 10 pixels apart from x 0 to 50; even indexes get category 4 and odd ones
    // 5.
    for (int32_t i = 0; i < 6; ++i) world->CreateParticle(0, 10.0f * i, 0, 0, 0, 0, 1, i % 2 == 0 ? 4 : 5);
    world->SetParticleFlagsByCategory(5, 0x40);
    // A reference, not a copy, so the later checks see the arrays as they are after each change.
    const PhysicsParticleSystem& system = world->ParticleState().system;
    EXPECT_EQ(system.m_flags, (std::vector<uint32_t>{0, 0x40, 0, 0x40, 0, 0x40}));
    // Category 0 stands for every particle. The flags are overwritten, so the earlier 0x40 must
    // not show up beside the 0x1.
    world->SetParticleFlagsByCategory(0, 0x1);
    world->SetParticleFlags(6, 0x80);  // out of range: nothing
    world->DestroyParticle(99);
    EXPECT_EQ(system.m_flags, (std::vector<uint32_t>(6, 0x1)));

    world->DestroyParticle(0);                  // at x 0
    // A radius of 3 reaches only x 20, as its neighbours are 10 pixels away; the box and the
    // triangle are just as narrow.
    world->DestroyParticlesInCircle(20, 0, 3);  // x 20
    world->DestroyParticlesInBox(40, 0, 2, 2);  // x 40
    const float triangle[] = {45, -5, 55, -5, 50, 5};
    world->DestroyParticlesInPolygon(triangle, 3);  // x 50
    // Destruction only marks particles. Indexes therefore stay valid until the step, and the calls
    // above cannot shift each other's targets.
    EXPECT_EQ(world->ParticleCount(), 6) << "removed at the next step";
    // Without gravity the step removes the marked particles and leaves the others in place.
    world->SetGravity(0, 0);
    world->Update(60, false);
    ASSERT_EQ(world->ParticleCount(), 2);
    // The survivors, once at indexes 1 and 3, move up to 0 and 1 in their old order. An index kept
    // across a step may thus name another particle.
    EXPECT_NEAR(system.m_x[0] / 0.1f, 10.0f, 1e-3);
    EXPECT_NEAR(system.m_x[1] / 0.1f, 30.0f, 1e-3);
}

TEST_F(PhysicsParticles, ABoxGroupFallsAndComesToRestOnAStaticFixture)
{
    CPhysicsWorld* world = World();
    Body* floor = Box(world, 100, 200, 100, 10, 0.0f);  // top at y 190
    // The floor is static because its density is 0.
    ASSERT_NE(floor->physics, nullptr);
    Begin(world, 100, 150);
    world->SetParticleGroupBox(10, 10);
    const int32_t slot = world->EndParticleGroup();
    const auto count = static_cast<int32_t>(world->ParticleGroupValue(slot, Query::Count));
    ASSERT_GT(count, 50) << "a lattice of stride 1.5 pixels";

    double centreY = 0.0;
    // 300 steps at 60 a second are five seconds, enough for the fall and the settling. The centre
    // is kept at step 279 and compared after step 299, which is 20 steps later.
    for (int32_t step = 0; step < 300; ++step) {
        world->Update(60, false);
        if (step == 279) centreY = world->ParticleGroupValue(slot, Query::CentreY);
    }
    EXPECT_NEAR(world->ParticleGroupValue(slot, Query::CentreY), centreY, 0.05) << "settled over the last 20 steps";
    EXPECT_EQ(world->ParticleCount(), count);
    const PhysicsParticleSystem& system = world->ParticleState().system;
    // With y down, the lowest particle has the largest y, so the search starts far above the scene
    // and takes the maximum.
    float lowest = -1e9f;
    for (int32_t i = 0; i < count; ++i) {
        const auto k = static_cast<size_t>(i);
        lowest = std::max(lowest, system.m_y[k] / 0.1f);
        // They landed at over 50 pixels a second; the pile's edges may still creep.
        EXPECT_LT(std::hypot(system.m_vx[k], system.m_vy[k]) / 0.1f, 10.0f) << "particle " << i << " still moves";
    }
    // Positions are particle centres with a radius of 1 pixel, so a row resting on the top at 190
    // should lie near 189; the window from 187 to 190 leaves room for some overlap or gap.
    EXPECT_LT(lowest, 190.0f) << "no particle below the floor's top";
    EXPECT_GT(lowest, 187.0f) << "the bottom row rests on it";
    EXPECT_GT(world->ParticleGroupValue(slot, Query::CentreY), 170.0);
    // The mean velocity gets a far tighter bound than single particles, because small movements at
    // the edges largely cancel out in it.
    EXPECT_LT(std::hypot(world->ParticleGroupValue(slot, Query::VelX), world->ParticleGroupValue(slot, Query::VelY)),
              0.5);
}

}  // namespace physics_particles_test
