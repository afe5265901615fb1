// Particle types and the per-particle rules, on a seeded generator: birth,
// ageing with step and death spawning, motion and the size, colour and alpha
// pass. No room or drawing is needed: a system without an element holds the
// emitter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/random.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace particle_types_test {

// Creates particles of one type and runs the per-particle passes by hand, checking their numbers
// after each. Spawn puts particles at 10, 20 in the fixture's emitter, and Step runs the ageing
// pass followed by the one for motion, size, colour and alpha. Some tests run only one of the two
// to look at it alone. Particles refer to their type by index and the passes look it up again, so
// changing or destroying a type affects particles that are already alive.
class ParticleTypes : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Random_Seed(12345);
        m_system = ParticleSystem_Create(-1, true, nullptr);
        m_emitter = ParticleEmitter_Create(m_system);
        m_type = ParticleType_Create();
    }

    CParticleEmitter* Emitter() { return ParticleEmitter_Get(m_system, m_emitter); }
    // Needs at least one live particle. The entry is fetched anew each time, since births and
    // deaths change the array behind it.
    CParticle& First() { return Emitter()->particles[0]; }
    void Spawn(int32_t count, int32_t type = -1)
    {
        Particle_Create(ParticleSystem_Get(m_system), Emitter(), 10.0f, 20.0f, type < 0 ? m_type : type, count,
                        false, 0);
    }
    // One step's passes over the emitter.
    void Step()
    {
        // Ageing comes first, so a new particle has age 1 when its first motion and colour are
        // worked out.
        ParticleEmitter_AgeParticles(ParticleSystem_Get(m_system), Emitter());
        ParticleEmitter_MoveSizeColourAlpha(Emitter());
    }

    int32_t m_system = -1;
    int32_t m_emitter = -1;
    int32_t m_type = -1;
};

TEST_F(ParticleTypes, TableReusesTheLowestEmptySlotAndIgnoresMissingTypes)
{
    const int32_t second = ParticleType_Create();
    ParticleType_Destroy(m_type);
    EXPECT_FALSE(ParticleType_Exists(m_type));
    // The destroyed type leaves an empty slot that this count still includes, so it stays at 2.
    // Creating again fills that slot before any new one is added.
    EXPECT_EQ(ParticleType_Count(), 2);
    EXPECT_EQ(ParticleType_Create(), m_type);
    int32_t last = 0, slots = 0;
    EXPECT_EQ(ParticleType_CountUsed(&last, &slots), 2);
    EXPECT_EQ(last, second);
    // One index below the table and one beyond its end.
    for (int32_t bad : {-1, 7}) {
        ParticleType_SetLife(bad, 1, 1);  // does nothing
        EXPECT_EQ(ParticleType_Get(bad), nullptr);
    }
    Spawn(3, 7);
    EXPECT_EQ(Emitter()->count, 0) << "a type that names none makes no particle";
}

TEST_F(ParticleTypes, ResetKeepsAdditiveBlendingAndTheUpperColourWords)
{
    ParticleType_SetBlend(m_type, true);
    ParticleType_SetColourRGB(m_type, 1, 2, 3, 4, 5, 6);
    ParticleType_SetLife(m_type, 5, 6);
    // A type used again after a reset still blends additively and still holds colour entries 4 to
    // 6; only what the reset covers returns to its default, such as white for the first colour and
    // 100 for the shortest life.
    ParticleType_Reset(m_type);
    const CParticleType* t = ParticleType_Get(m_type);
    EXPECT_TRUE(t->additive);
    EXPECT_EQ(t->colour[3], 4u);
    EXPECT_EQ(t->colour[5], 6u);
    EXPECT_EQ(t->colour[0], 0xffffffu);
    EXPECT_EQ(t->colourMode, 0);
    EXPECT_EQ(t->life_min, 100);
}

TEST_F(ParticleTypes, AlphaTwoFadesLinearlyOverTheLife)
{
    ParticleType_SetAlpha2(m_type, 1.0f, 0.0f);
    ParticleType_SetLife(m_type, 10, 10);
    Spawn(1);
    EXPECT_FLOAT_EQ(First().alpha, 1.0f);
    const struct {
        int32_t age;
        float alpha;
    } cases[] = {{0, 1.0f}, {2, 0.8f}, {5, 0.5f}, {8, 0.2f}, {10, 0.0f}};
    for (const auto& c : cases) {
        // The age is set directly and only the second pass runs, so the particle can be looked at
        // with age 10, where the ageing pass would have removed it. Alpha follows from age and
        // life alone: age 2 of 10 gives 1 - 0.2 = 0.8.
        First().age = c.age;
        ParticleEmitter_MoveSizeColourAlpha(Emitter());
        EXPECT_NEAR(First().alpha, c.alpha, 1e-6f) << "age " << c.age;
    }
}

TEST_F(ParticleTypes, SizeTakesOneFractionForBothAxes)
{
    ParticleType_SetSize(m_type, 0.5f, 1.5f, 0.0f, 0.0f);
    Spawn(50);
    // Both start outside the range of 0.5 to 1.5, so the first particle replaces them.
    float lowest = 2.0f, highest = 0.0f;
    for (int32_t i = 0; i < Emitter()->count; ++i) {
        const CParticle& p = Emitter()->particles[static_cast<size_t>(i)];
        // A single random number serves both axes, so a particle keeps its proportions whatever
        // size it gets.
        EXPECT_EQ(p.xsize, p.ysize);
        lowest = std::fmin(lowest, p.xsize);
        highest = std::fmax(highest, p.xsize);
    }
    EXPECT_GE(lowest, 0.5f);
    EXPECT_LT(highest, 1.5f);
    EXPECT_GT(highest - lowest, 0.5f) << "the sizes are spread over the range";
}

TEST_F(ParticleTypes, SpawnNumbersGiveTheirRates)
{
    // Death -4: one particle at about a quarter of the deaths.
    const int32_t child = ParticleType_Create();
    ParticleType_SetLife(child, 1000, 1000);
    // With a life of one step all 4000 parents die in the same pass, and a chance of one in four
    // leaves about 1000 children.
    ParticleType_SetLife(m_type, 1, 1);
    ParticleType_SetDeath(m_type, -4, child);
    Spawn(4000);
    ParticleEmitter_AgeParticles(ParticleSystem_Get(m_system), Emitter());
    EXPECT_NEAR(Emitter()->count, 1000, 120);
    for (int32_t i = 0; i < Emitter()->count; ++i) EXPECT_EQ(Emitter()->particles[static_cast<size_t>(i)].type, child);

    // Step -1: one particle every step.
    const int32_t walker = ParticleType_Create();
    ParticleType_SetLife(walker, 1000, 1000);
    // One chance in one is a certainty: five passes add five children to the walker, which makes
    // six.
    ParticleType_SetStep(walker, -1, child);
    ParticleEmitter_ClearParticles(m_system);
    Spawn(1, walker);
    for (int32_t step = 0; step < 5; ++step) ParticleEmitter_AgeParticles(ParticleSystem_Get(m_system), Emitter());
    EXPECT_EQ(Emitter()->count, 6);
}

TEST_F(ParticleTypes, NegativeSpeedIncrementStopsAtZeroWhileTheDirectionTurns)
{
    ParticleType_SetSpeed(m_type, 2.0f, 2.0f, -0.75f, 0.0f);
    ParticleType_SetDirection(m_type, 0.0f, 0.0f, 10.0f, 0.0f);
    Spawn(1);
    // 2 - 0.75 = 1.25, then 0.5, then -0.25, which is held at 0. Without that limit the particle
    // would start moving backwards.
    const float speeds[] = {1.25f, 0.5f, 0.0f, 0.0f, 0.0f};
    for (int32_t step = 0; step < 5; ++step) {
        Step();
        EXPECT_FLOAT_EQ(First().speed, speeds[step]) << "step " << step + 1;
        // The direction goes on turning by 10 each step even while the particle stands still.
        EXPECT_FLOAT_EQ(First().direction, 10.0f * static_cast<float>(step + 1));
    }
}

TEST_F(ParticleTypes, GravityFromRestPointsDownAndMovesHalfAPixel)
{
    ParticleType_SetGravity(m_type, 0.5f, 270.0f);
    Spawn(1);
    Step();
    EXPECT_NEAR(First().direction, 270.0f, 1e-3f);
    EXPECT_FLOAT_EQ(First().speed, 0.5f);
    EXPECT_NEAR(First().x, 10.0f, 1e-5f);
    // Direction 270 points down and y grows downwards. Gravity is added before the move, so the
    // speed of 0.5 already counts in the first step: 20 + 0.5 = 20.5.
    EXPECT_NEAR(First().y, 20.5f, 1e-5f);
    // Holds the position from before this step's move.
    EXPECT_FLOAT_EQ(First().yprevious, 20.0f);
}

TEST_F(ParticleTypes, ColourModesFollowTheirRules)
{
    ParticleType_SetColour3(m_type, 0x0000ff, 0x00ff00, 0xff0000);
    ParticleType_SetLife(m_type, 10, 10);
    Spawn(1);
    EXPECT_EQ(First().colour, 0x0000ffu);
    // The three colours split the life into two halves, with the middle one reached at age 5. Age
    // 1 is a fifth of the way through the first half: red falls to 255 * 0.8 = 204 (cc) and green
    // rises to 255 * 0.2 = 51 (33). The ages go back at the end, so the colour must come from the
    // age and not from the previous colour.
    const struct {
        int32_t age;
        uint32_t colour;
    } cases[] = {{5, 0x00ff00u}, {10, 0xff0000u}, {1, 0x0033ccu}, {0, 0x0000ffu}};
    for (const auto& c : cases) {
        First().age = c.age;
        ParticleEmitter_MoveSizeColourAlpha(Emitter());
        EXPECT_EQ(First().colour, c.colour) << "age " << c.age;
    }
    // Halfway between 0 and 255 rounds to the even 128 (ties to even).
    EXPECT_EQ(Particle_BlendColour(0x000000, 0x0000ff, 0.5f), 0x000080u);
    EXPECT_EQ(Particle_BlendColour(0xff000000, 0xff000000, 0.5f), 0u) << "the top byte is dropped";

    ParticleType_SetColourHSV(m_type, 0, 0, 255, 255, 255, 255);
    // Emptied so that First gives the particle made with the new colour mode and not the old one.
    ParticleEmitter_ClearParticles(m_system);
    Spawn(1);
    EXPECT_EQ(First().colour, 0x0000ffu) << "hue 0 at full saturation and value is red";
}

TEST_F(ParticleTypes, AParticleOfAMissingTypeAgesButNeitherMovesNorChanges)
{
    ParticleType_SetSpeed(m_type, 3.0f, 3.0f, 0.0f, 0.0f);
    ParticleType_SetLife(m_type, 3, 3);
    Spawn(1);
    // The life was stored in the particle at birth, so it still dies at the third step although
    // its type is gone, while its speed of 3 no longer moves it.
    ParticleType_Destroy(m_type);
    Step();
    EXPECT_EQ(First().age, 1);
    EXPECT_FLOAT_EQ(First().x, 10.0f);
    Step();
    Step();
    EXPECT_EQ(Emitter()->count, 0);
}

TEST_F(ParticleTypes, ASameTypeStepSpawnIsAnErrorAndSpawnsNothing)
{
    ParticleType_SetStep(m_type, 1, m_type);
    Spawn(2);
    {
        // The error is wanted here, so it is raised inside a suppressing scope and its flag is
        // read before that scope ends.
        ErrorSuppressScope scope;
        ParticleEmitter_AgeParticles(ParticleSystem_Get(m_system), Emitter());
        EXPECT_TRUE(g_ErrorPending);
    }
    EXPECT_EQ(Emitter()->count, 2);
}

// A death type equal to the particle's own with a one-step life would spawn
// without end within one pass; the pass stops at its limit and says so.
TEST_F(ParticleTypes, EndlessSpawnChainsStopAtTheLimit)
{
    ParticleType_SetLife(m_type, 1, 1);
    // Each death makes two more particles that die in the same pass, so the chain doubles and
    // cannot run dry by itself.
    ParticleType_SetDeath(m_type, 2, m_type);
    Spawn(1);
    test_support::CapturingConsole console;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &console;
    ParticleEmitter_AgeParticles(ParticleSystem_Get(m_system), Emitter());
    // The local console is installed only around the pass and taken out before the checks.
    g_DebugConsole = saved;
    EXPECT_EQ(Emitter()->count, 0) << "every particle of the chain had a one-step life and died in the pass";
    EXPECT_NE(console.text.find("Particle spawning stopped"), std::string::npos);

    // A chain of two types that spawn each other every step is bounded too.
    const int32_t other = ParticleType_Create();
    // Neither type spawns itself, so the check for a type spawning its own kind does not catch
    // this loop; only the limit ends it.
    ParticleType_SetStep(m_type, 1, other);
    ParticleType_SetStep(other, 1, m_type);
    ParticleType_SetLife(m_type, 100, 100);
    ParticleType_SetLife(other, 100, 100);
    // Switches off the death spawning set earlier, so that only the step chain is measured.
    ParticleType_SetDeath(m_type, 0, 0);
    Spawn(1);
    g_DebugConsole = &console;
    ParticleEmitter_AgeParticles(ParticleSystem_Get(m_system), Emitter());
    g_DebugConsole = saved;
    // Nothing dies with a life of 100, so the first particle is left together with exactly as many
    // as the limit allows.
    EXPECT_EQ(Emitter()->count, 1 + kParticleSpawnLimitPerPass);
}

}  // namespace particle_types_test
