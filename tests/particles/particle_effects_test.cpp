// The engine effects: the speed factor from the measured frame rate, the
// small explosion's numbers, rain and snow over the room, unknown kinds and
// what effect_clear leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runner/core/frame_timing.h"
#include "runner/core/random.h"
#include "runner/core/timing.h"
#include "runner/particles/particle_effects.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "tests/room/layer/layer_builtins_support.h"

namespace particle_effects_test {

using test_support::BuiltinArg;

// Creates engine effects at known frame rates in a room of known size and reads back the particles
// and types they leave. SetUp fixes the random seed, both rates and the room's size, since the
// expected numbers are worked out from them. The tests reach the effects either directly or by
// script name through Call, then look at the result through Particles and the system and type
// tables. Those tables, the rates and the current room are global, so TearDown puts the rates back
// and empties the tables before the next test runs.
class EngineEffects : public LayerBuiltinFixture {
protected:
    void SetUp() override
    {
        LayerBuiltinFixture::SetUp();
        Random_Seed(9);
        // Both rates are globals that outlive the test, so they are saved before SetRates
        // overwrites them.
        m_savedFps = GameClock_GetFPS(&g_GameClock);
        m_savedReal = g_RealFrameRate;
        // Equal rates of 60 give a speed factor of 30 / 60 = 0.5, which the lives and speeds
        // expected further down rely on.
        SetRates(60, 60);
        Room()->m_width = 300;
        Room()->m_height = 200;
    }
    void TearDown() override
    {
        GameClock_SetFPS(&g_GameClock, m_savedFps);
        g_RealFrameRate = m_savedReal;
        // Records left behind would show up in the next test's counts, such as the 35 types
        // expected below.
        ParticleSystem_FreeRecords();
        ParticleType_DestroyAll();
        Effect_Forget();
        LayerBuiltinFixture::TearDown();
    }
    static void SetRates(double game, int32_t measured)
    {
        GameClock_SetFPS(&g_GameClock, game);
        g_RealFrameRate = measured;
    }
    // The particles of every emitter of a system, in order.
    static std::vector<CParticle> Particles(int32_t system)
    {
        std::vector<CParticle> all;
        const CParticleSystem* s = ParticleSystem_Get(system);
        if (s == nullptr) return all;
        // The copy ends at count, not at the vector's end, because count says how many entries are
        // in use.
        for (const CParticleEmitter* e : s->emitters)
            all.insert(all.end(), e->particles.begin(), e->particles.begin() + e->count);
        return all;
    }

    double m_savedFps = 0;
    int32_t m_savedReal = 0;
};

TEST_F(EngineEffects, SpeedFactorFollowsTheSlowerOfGameAndMeasuredRates)
{
    const struct {
        double game;
        int32_t measured;
        float k;
    } cases[] = {
        {60, 60, 0.5f}, {60, 40, 0.75f},  // 60 / 40 = 1.5: running slow, so 30 / measured
        {60, 55, 0.5f},                   // less than 20 % slow: 30 / game
        {30, 60, 1.0f}, {60, 30, 1.0f},   // either below 31
        {120, 100, 0.3f},                 // exactly 20 % slow
    };
    // The last case pins the limit itself: 120 / 100 is exactly 1.2 and counts as slow, giving 30
    // / 100 = 0.3, where the game rate would have given 30 / 120 = 0.25.
    for (const auto& c : cases) {
        SetRates(c.game, c.measured);
        EXPECT_FLOAT_EQ(Effect_SpeedFactor(), c.k) << c.game << " / " << c.measured;
    }
}

TEST_F(EngineEffects, ASmallExplosionAtHalfSpeedFactor)
{
    Effect_InitSystems();
    const int32_t below = Effect_SystemBelow();
    ASSERT_GE(below, 0);
    Effect_Create(below, 0, 50, 60, 0, 0x00FF00);
    // The types are read after the effect is created, so the numbers checked are the ones this
    // creation worked with.
    const CParticleType* first = ParticleType_Get(Effect_Type(0));
    const CParticleType* second = ParticleType_Get(Effect_Type(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->speed_min, 1.0f);
    EXPECT_EQ(first->speed_max, 1.0f);
    EXPECT_EQ(first->life_min, 20);
    EXPECT_EQ(first->life_max, 30);
    EXPECT_EQ(second->life_min, 30);
    EXPECT_EQ(second->life_max, 30);
    const std::vector<CParticle> made = Particles(below);
    // Twenty particles of the first type in the effect's colour, then one of the second type in
    // black. Particles keeps the order of creation, so the odd one is at index 20.
    ASSERT_EQ(made.size(), 21u);
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(made[i].colour, 0x00FF00u);
        EXPECT_GE(made[i].lifetime, 20);
        EXPECT_LE(made[i].lifetime, 30);
    }
    EXPECT_EQ(made[20].colour, 0u);
    EXPECT_EQ(made[20].type, Effect_Type(1));
}

TEST_F(EngineEffects, RainAndSnowStartAboveTheRoomOnlyWithARoom)
{
    const struct {
        int32_t kind;
        int32_t size;
        size_t count;
        float left;
    } cases[] = {{10, 0, 2, 0}, {10, 1, 5, 0}, {10, 2, 9, 0}, {11, 0, 1, -60}, {11, 2, 7, -60}};
    for (const auto& c : cases) {
        Effect_InitSystems();
        const int32_t above = Effect_SystemAbove();
        // Emptied each round, so that the count belongs to this kind and size alone and does not
        // add up over the cases.
        Effect_Clear();
        // The position 1000, 1000 lies outside the 300 x 200 room and must have no influence: rain
        // and snow are spread by the room's width instead.
        Effect_Create(above, c.kind, 1000, 1000, c.size, 0xFFFFFF);
        const std::vector<CParticle> made = Particles(above);
        ASSERT_EQ(made.size(), c.count) << c.kind << "/" << c.size;
        for (const CParticle& p : made) {
            EXPECT_GE(p.x, c.left);
            // The spread is 1.2 room widths, 300 * 1.2 = 360: rain falls in 0 to 360, snow in -60
            // to 300.
            EXPECT_LT(p.x, 300 * 1.2f + c.left);
            EXPECT_GE(p.y, -30.0f);
            EXPECT_LT(p.y, -10.0f);
        }
    }
    // Rain lives room height * 0.2 / K steps: 200 * 0.2 / 0.5.
    EXPECT_EQ(ParticleType_Get(Effect_Type(33))->life_min, 80);
    const int32_t above = Effect_SystemAbove();
    Effect_Clear();
    CRoom* room = g_RunRoom;
    // Without a room there is no size to spread over, so both kinds must make nothing. The pointer
    // is put back before the check, as the fixture still needs its room.
    g_RunRoom = nullptr;
    Effect_Create(above, 10, 0, 0, 2, 0);
    Effect_Create(above, 11, 0, 0, 2, 0);
    g_RunRoom = room;
    EXPECT_EQ(ParticleSystem_CountParticles(above), 0);
}

TEST_F(EngineEffects, AnUnknownKindMakesOnlyTheSystemsAndTypes)
{
    // Kind 12 matches no effect, yet the call still sets up both shared systems and the whole set
    // of types.
    Call("effect_create_above", {12, 10, 10, 1, 0xFF});
    EXPECT_TRUE(ParticleSystem_Exists(Effect_SystemBelow()));
    EXPECT_TRUE(ParticleSystem_Exists(Effect_SystemAbove()));
    EXPECT_EQ(ParticleType_Count(), 35);
    EXPECT_EQ(ParticleSystem_CountParticles(Effect_SystemAbove()), 0);
    // Once every type is destroyed, the next effect makes them again.
    ParticleType_DestroyAll();
    Call("effect_create_above", {1, 10, 10, 1, 0xFF});
    EXPECT_EQ(ParticleType_Count(), 35);
    EXPECT_EQ(ParticleSystem_CountParticles(Effect_SystemAbove()), 1);
}

TEST_F(EngineEffects, EffectClearLeavesLayerEffectSystems)
{
    // Script calls return numbers as doubles, so the layer id is cast back to an integer wherever
    // the engine functions take it.
    const double layer = Num("layer_create", {100, BuiltinArg(Text("Fx"))});
    Call("effect_create_below", {7, 10, 10, 1, 0xFF});
    Call("effect_create_above", {8, 10, 10, 1, 0xFF});
    Call("effect_create_layer", {layer, 6, 10, 10, 1, 0xFF});
    Call("effect_create_depth", {-300, 9, 10, 10, 1, 0xFF});
    const int32_t onLayer = Effect_LayerSystem(Room_GetLayerById(Room(), static_cast<int32_t>(layer)));
    EXPECT_EQ(ParticleSystem_GetLayer(onLayer), static_cast<int32_t>(layer));
    EXPECT_EQ(ParticleSystem_CountParticles(onLayer), 1);
    // Only the two shared systems are emptied. Effects on a layer or at a depth live in systems of
    // their own and keep their particles.
    Call("effect_clear", {});
    EXPECT_EQ(ParticleSystem_CountParticles(Effect_SystemBelow()), 0);
    EXPECT_EQ(ParticleSystem_CountParticles(Effect_SystemAbove()), 0);
    EXPECT_EQ(ParticleSystem_CountParticles(onLayer), 1);
    // The system of the depth effect is found by elimination: the one existing slot that is
    // neither of the shared pair nor the layer's.
    int32_t onDepth = -1;
    for (int32_t i = 0; i < ParticleSystem_Count(); ++i)
        if (ParticleSystem_Exists(i) && i != onLayer && i != Effect_SystemBelow() && i != Effect_SystemAbove()) onDepth = i;
    ASSERT_GE(onDepth, 0);
    EXPECT_EQ(ParticleSystem_CountParticles(onDepth), 1);
}

// A layer keeps its one effect system, also when the layer belongs to a room
// that is not the current one (the system then stands at depth 0 here).
TEST_F(EngineEffects, EachLayerKeepsOneEffectSystem)
{
    const auto systems = [] {
        int32_t count = 0;
        for (int32_t i = 0; i < ParticleSystem_Count(); ++i) count += ParticleSystem_Exists(i) ? 1 : 0;
        return count;
    };
    const double here = Num("layer_create", {100});
    // From here on layers are made in and looked up from room 0, so the next layer belongs to a
    // room that is not running.
    Call("layer_set_target_room", {0});
    const double there = Num("layer_create", {200});
    // Three rounds make six effects but must reuse two systems; a new one each time would leave 2
    // + 6 instead of 2 + 2.
    for (int i = 0; i < 3; ++i) {
        Call("effect_create_layer", {there, 6, 10, 10, 1, 0xFF});
        Call("effect_create_depth", {-300, 6, 10, 10, 1, 0xFF});
    }
    EXPECT_EQ(systems(), 2 + 2) << "below, above, and one system for each layer";
    const int32_t thereSystem = Room_GetLayerById(Room_Get(0), static_cast<int32_t>(there))->effectSystem;
    EXPECT_EQ(ParticleSystem_CountParticles(thereSystem), 3);

    // Gone, and its slot taken by a system of the game's: the layer gets a
    // new one rather than drawing into the game's.
    Call("layer_reset_target_room", {});
    Call("effect_create_layer", {here, 6, 10, 10, 1, 0xFF});
    CLayer* layer = Room_GetLayerById(Room(), static_cast<int32_t>(here));
    const int32_t first = layer->effectSystem;
    ParticleSystem_Destroy(first);
    // The new system has to land in the freed slot, or the rest would prove nothing. The layer
    // still holds that index, so the index existing is not enough to show that the system is the
    // layer's own.
    ASSERT_EQ(ParticleSystem_CreateOnLayer(-1, true), first);
    Call("effect_create_layer", {here, 6, 10, 10, 1, 0xFF});
    EXPECT_EQ(ParticleSystem_CountParticles(first), 0);
    EXPECT_NE(layer->effectSystem, first);
    EXPECT_EQ(ParticleSystem_CountParticles(layer->effectSystem), 1);
}

}  // namespace particle_effects_test
