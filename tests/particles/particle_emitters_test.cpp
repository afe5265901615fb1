// Emitters: number rules, region shapes, countdowns and the life of a slot,
// on a seeded generator. The system has no element, so no room is needed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/random.h"
#include "runner/particles/particle_assets.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_particles.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace particle_emitters_test {

// Emits particles from a single emitter and checks how many appear, where and when. The fixture
// makes one system, one emitter and one type, and the tests either call ParticleEmitter_Emit
// directly or let ParticleSystem_Update run the emitter's countdowns. Results are read from the
// emitter's count and particles. Every random number comes from one global generator, so the seed
// and the order of draws decide the outcome, and the statistical checks repeat exactly.
class ParticleEmitters : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Random_Seed(777);
        m_system = ParticleSystem_Create(-1, true, nullptr);
        m_emitter = ParticleEmitter_Create(m_system);
        m_type = ParticleType_Create();
        // A life of 1000 steps outlasts every run here, so count equals the number emitted unless
        // a test sets a shorter life or clears.
        ParticleType_SetLife(m_type, 1000, 1000);
    }
    // Looks the emitter up afresh on each call instead of keeping a pointer, and a negative index
    // stands for the fixture's own emitter.
    CParticleEmitter* Emitter(int32_t index = -1) { return ParticleEmitter_Get(m_system, index < 0 ? m_emitter : index); }

    int32_t m_system = -1;
    int32_t m_emitter = -1;
    int32_t m_type = -1;
};

TEST_F(ParticleEmitters, NumberRulesGiveTheirCounts)
{
    // A fraction is a chance: 0.25 over 4000 emissions gives about 1000 particles, with 0.03 *
    // 4000 = 120 allowed either way. A negative number -n means one particle in n emissions, so -3
    // over 3000 also gives about 1000. With relative on, 10 over this region gives 3 particles and
    // not 10.
    const struct {
        const char* what;
        bool relative;
        float number;
        int32_t emissions;
        double perEmission;
        double tolerance;
    } cases[] = {
        {"relative 100 x 100 at 10", true, 10.0f, 10, 3.0, 0.0},
        {"plain 2", false, 2.0f, 10, 2.0, 0.0},
        {"a quarter", false, 0.25f, 4000, 0.25, 0.03},
        {"minus three", false, -3.0f, 3000, 1.0 / 3.0, 0.03},
        {"between -1 and 0: no chance to draw from", false, -0.5f, 100, 0.0, 0.0},
        {"zero", false, 0.0f, 100, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        ParticleEmitter_ClearParticles(m_system);
        ParticleEmitter_SetRelative(m_system, m_emitter, c.relative);
        for (int32_t i = 0; i < c.emissions; ++i)
            ParticleEmitter_Emit(m_system, m_emitter, 0, 0, 100, 100, 0, 0, m_type, c.number);
        EXPECT_NEAR(Emitter()->count / static_cast<double>(c.emissions), c.perEmission, c.tolerance) << c.what;
    }
}

// A stream whose type was destroyed makes no particle but still draws two
// placements a particle, so a seeded game's later numbers stay the same.
TEST_F(ParticleEmitters, AnEmissionOfAMissingTypeStillDrawsItsPlacements)
{
    ParticleType_Destroy(m_type);
    // Three particles with two draws each use up six numbers, so the value read after the emission
    // is the seventh from this seed. The second half draws six by hand and compares the seventh.
    Random_Seed(5);
    ParticleEmitter_Emit(m_system, m_emitter, 0, 0, 100, 100, 0, 0, m_type, 3.0f);
    const double after = Random_Real(1.0);
    EXPECT_EQ(Emitter()->count, 0);
    Random_Seed(5);
    for (int32_t i = 0; i < 6; ++i) Random_Real(1.0);
    EXPECT_EQ(after, Random_Real(1.0));
}

TEST_F(ParticleEmitters, PlacementsStayInsideTheirShapes)
{
    // Width and height differ, as do x and y, so mixing up the axes would put particles outside
    // the region.
    const float x = 40, y = 10, w = 100, h = 50;
    for (int32_t shape = 0; shape < 4; ++shape) {
        for (int32_t distribution = 0; distribution < 3; ++distribution) {
            ParticleEmitter_ClearParticles(m_system);
            ParticleEmitter_Emit(m_system, m_emitter, x, y, w, h, shape, distribution, m_type, 500);
            ASSERT_EQ(Emitter()->count, 500);
            for (int32_t i = 0; i < Emitter()->count; ++i) {
                const CParticle& p = Emitter()->particles[static_cast<size_t>(i)];
                // Scales the position to 0..1 on both axes, so one test per shape fits any region:
                // a particle at 90, 35 becomes 0.5, 0.5, the centre.
                const float a = (p.x - x) / w, b = (p.y - y) / h;
                const float e = 1e-5f;
                ASSERT_TRUE(a >= -e && a <= 1 + e && b >= -e && b <= 1 + e) << shape << "/" << distribution;
                if (shape == 1) {
                    // An ellipse in pixels is a circle of radius 0.5 after scaling, hence the
                    // squared limit of 0.25.
                    ASSERT_LE((a - 0.5f) * (a - 0.5f) + (b - 0.5f) * (b - 0.5f), 0.25f + e);
                } else if (shape == 2) {
                    // A diamond: the distances from the centre along both axes add up to at most
                    // 0.5. The point 0.75, 0.5 is inside with 0.25, the corner 1, 1 is outside
                    // with 1.
                    ASSERT_LE(std::fabs(a - 0.5f) + std::fabs(b - 0.5f), 0.5f + e);
                } else if (shape == 3) {
                    // A line runs from the top left to the bottom right corner, where both scaled
                    // coordinates are equal.
                    ASSERT_NEAR(a, b, e);
                }
            }
        }
    }
}

TEST_F(ParticleEmitters, GaussianRangesGatherAtTheCentreAndInverseAtTheEdges)
{
    int32_t middle[3] = {0, 0, 0};
    for (int32_t distribution = 0; distribution < 3; ++distribution)
        for (int32_t i = 0; i < 3000; ++i) {
            const float v = Particle_RandomRange(0.0f, 1.0f, distribution);
            ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
            // The band from 0.4 to 0.6 is a fifth of the range, so an even spread puts about 600
            // of 3000 draws there. The limits below then ask for more than about 900 and fewer
            // than about 300.
            if (std::fabs(v - 0.5f) < 0.1f) ++middle[distribution];
        }
    EXPECT_GT(middle[1], middle[0] * 3 / 2);
    EXPECT_LT(middle[2], middle[0] / 2);
    // A range without width gives back its value, whatever the distribution.
    EXPECT_EQ(Particle_RandomRange(4.0f, 4.0f, 1), 4.0f);
}

TEST_F(ParticleEmitters, DelayThenIntervalEmitAtStepsThirtyFortyFifty)
{
    ParticleEmitter_SetRegion(m_system, m_emitter, 0, 10, 0, 10, 0, 0);
    ParticleEmitter_SetStream(m_system, m_emitter, m_type, 1);
    // Equal bounds leave nothing to chance, so the delay is exactly 30 steps and the interval
    // exactly 10.
    ParticleEmitter_SetDelay(m_system, m_emitter, 30, 30, 1);
    ParticleEmitter_SetInterval(m_system, m_emitter, 10, 10, 1);
    std::vector<int32_t> emitted;
    int32_t seen = 0;
    // Stops at 55, before the fourth emission would fall due at step 60.
    for (int32_t step = 1; step <= 55; ++step) {
        ParticleSystem_Update(m_system);
        // No particle dies within 55 steps, so any change of count is an emission.
        if (Emitter()->count != seen) emitted.push_back(step);
        seen = Emitter()->count;
    }
    EXPECT_EQ(emitted, (std::vector<int32_t>{30, 40, 50}));
}

TEST_F(ParticleEmitters, ACountdownRangeUnderOneStepStartsAtItsLowerEnd)
{
    ParticleEmitter_SetDelay(m_system, m_emitter, 2.0, 2.5, 1);
    EXPECT_EQ(Emitter()->delayCountdown, 2.0);
    // The bounds are given in reverse, and the countdown still starts at the lower one.
    ParticleEmitter_SetInterval(m_system, m_emitter, 3.5, 3.0, 1);
    EXPECT_EQ(Emitter()->intervalCountdown, 3.0);
    // A wider range draws a whole number below the upper bound, here 2 to 6.
    ParticleEmitter_SetDelay(m_system, m_emitter, 2.0, 7.0, 1);
    EXPECT_GE(Emitter()->delayCountdown, 2.0);
    EXPECT_LT(Emitter()->delayCountdown, 7.0);
    EXPECT_EQ(Emitter()->delayCountdown, std::floor(Emitter()->delayCountdown)) << "whole steps";
}

TEST_F(ParticleEmitters, ADestroyedEmittersParticlesLiveOnAndItsSlotWaitsForThem)
{
    ParticleType_SetLife(m_type, 3, 3);
    ParticleEmitter_Emit(m_system, m_emitter, 0, 0, 10, 10, 0, 0, m_type, 4);
    ParticleEmitter_Destroy(m_system, m_emitter);
    EXPECT_FALSE(ParticleEmitter_Exists(m_system, m_emitter));
    EXPECT_EQ(ParticleSystem_CountParticles(m_system), 4);
    // An emitter put in this slot now would take over the four particles still living there, so
    // another slot has to be used.
    EXPECT_NE(ParticleEmitter_Create(m_system), m_emitter) << "the slot is still draining";
    // Three updates use up the life of 3, and only then is the slot free again.
    for (int32_t step = 0; step < 3; ++step) ParticleSystem_Update(m_system);
    EXPECT_EQ(ParticleSystem_CountParticles(m_system), 0);
    EXPECT_EQ(ParticleEmitter_Create(m_system), m_emitter);
}

TEST_F(ParticleEmitters, ClearKeepsLiveParticlesAndCountsInSteps)
{
    // Unit 0 is set on both countdowns first, so that the return to unit 1 after the reset can be
    // seen.
    ParticleEmitter_SetDelay(m_system, m_emitter, 1, 2, 0);
    ParticleEmitter_SetInterval(m_system, m_emitter, 1, 2, 0);
    ParticleEmitter_Emit(m_system, m_emitter, 0, 0, 10, 10, 0, 0, m_type, 5);
    ParticleEmitter_Reset(m_system, m_emitter);
    EXPECT_EQ(Emitter()->count, 5);
    EXPECT_EQ(Emitter()->delay_unit, 1);
    EXPECT_EQ(Emitter()->interval_unit, 1);
    EXPECT_TRUE(ParticleEmitter_Exists(m_system, m_emitter));
}

TEST_F(ParticleEmitters, ADisabledEmitterFreezesItsParticles)
{
    ParticleType_SetSpeed(m_type, 1, 1, 0, 0);
    // A region of no size puts the particle exactly at 0, 0, so any movement shows in x.
    ParticleEmitter_Emit(m_system, m_emitter, 0, 0, 0, 0, 0, 0, m_type, 1);
    ParticleEmitter_SetEnabled(m_system, m_emitter, false);
    ParticleSystem_Update(m_system);
    EXPECT_EQ(Emitter()->particles[0].age, 0);
    EXPECT_EQ(Emitter()->particles[0].x, 0.0f);
    // The particle goes on from where it stopped: age 1 after two updates, since the step spent
    // disabled is not made up.
    ParticleEmitter_SetEnabled(m_system, m_emitter, true);
    ParticleSystem_Update(m_system);
    EXPECT_EQ(Emitter()->particles[0].age, 1);
    EXPECT_EQ(Emitter()->particles[0].x, 1.0f);
}

// A missing system, emitter, type or asset is named on the debug console in
// one text each, which ends no line of its own.
TEST_F(ParticleEmitters, WhatIsMissingIsNamedOnTheDebugConsole)
{
    // Each case passes one bad index and takes the rest from the fixture's valid system and type,
    // so only one thing is missing at a time. The lambdas capture nothing and therefore convert to
    // plain function pointers.
    const struct {
        void (*call)(int32_t system, int32_t type);
        const char* text;
    } cases[] = {
        {[](int32_t, int32_t type) { ParticleEmitter_SetStream(99, 0, type, 1); },
         "part_emitter_stream :: particle system does not exist!"},
        {[](int32_t system, int32_t type) { ParticleEmitter_SetStream(system, 7, type, 1); },
         "part_emitter_stream :: specified emitter does not exist"},
        {[](int32_t, int32_t type) { ParticleSystem_CreateParticles(99, 0, 0, type, 1); },
         "part_particles_create :: particle system does not exist!"},
        {[](int32_t system, int32_t) { ParticleSystem_CreateParticles(system, 0, 0, 999, 1); },
         "part_particles_create :: particle type does not exist!"},
        {[](int32_t, int32_t) { ParticleSystem_BurstAsset(99, 0, 0, 0); },
         "part_particles_burst :: particle system does not exist!"},
        {[](int32_t system, int32_t) { ParticleSystem_BurstAsset(system, 0, 0, 99); },
         "part_particles_burst :: particle system asset does not exist!"},
    };
    tagIConsole* const saved = g_DebugConsole;
    for (const auto& c : cases) {
        test_support::CapturingConsole console;
        g_DebugConsole = &console;
        c.call(m_system, m_type);
        // Put back before the comparison and before the local console is destroyed, so the global
        // never points to a dead object.
        g_DebugConsole = saved;
        EXPECT_EQ(console.text, c.text);
    }
    EXPECT_EQ(ParticleSystem_CountParticles(m_system), 0);
}

}  // namespace particle_emitters_test
