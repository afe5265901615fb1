// Particle assets: PSEM and PSYS chunks made by the game-data writer, read
// through the game-data load or handed to the readers directly, systems and
// bursts built from them, the shape textures and their replacements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/random.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/runner_resources.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/particles/particle_assets.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "runner/room/room.h"
#include "tests/support/capturing_console.h"
#include "tests/support/chunk_file.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace particle_assets_test {

// Builds small games in memory, has the game-data writer turn them into bytes, and follows the
// particle records through loading into emitter templates, particle types, systems and live
// particles. Most tests load the whole game; the one on malformed chunks patches the written bytes
// and calls the chunk readers itself. Systems are then created or burst from the loaded assets,
// whose indices follow the order of the description's lists. Emitter records start as bursts with
// a fixed life of 50, and each test changes just the fields it needs. Tests that create a system
// from an asset set the current room first and free the systems before clearing it.
gamedata::ParticleEmitterDescription Emitter(const char* name, float number)
{
    gamedata::ParticleEmitterDescription e;
    e.name = name;
    e.number = number;
    e.mode = 1;
    e.lifeMin = e.lifeMax = 50.0f;
    return e;
}

// Gives the tests one game with a case for each path: an immediate burst, a stream, a delayed
// burst and two disabled emitters. The systems refer to emitters by their index in the list, so
// reordering that list changes what each system contains. The numbers 1 to 5 differ so that a
// particle total tells which emitters contributed.
gamedata::GameDescription ParticleGame()
{
    gamedata::GameDescription game;
    gamedata::ParticleEmitterDescription a = Emitter("em_a", 1);
    // The top byte is alpha and the rest is white, so the three alphas load as 128 / 255 = 0.502,
    // 1 and 0 while the colour stays white.
    a.colour[0] = 0x80FFFFFFu;
    a.colour[1] = 0xFFFFFFFFu;
    a.colour[2] = 0x00FFFFFFu;
    // The record stores a centre and a size, the loaded emitter its edges: 100 with width 40 gives
    // x from 80 to 120, and 50 with height 20 gives y from 40 to 60.
    a.centreX = 100;
    a.centreY = 50;
    a.width = 40;
    a.height = 20;
    a.lifeMin = 12.9f;
    gamedata::ParticleEmitterDescription b = Emitter("em_b", 2);
    // Mode 0 makes this a stream, which emits nothing at the moment its system is created.
    b.mode = 0;
    gamedata::ParticleEmitterDescription c = Emitter("em_c", 3);
    c.delayMin = c.delayMax = 5;  // a burst that waits for its delay
    gamedata::ParticleEmitterDescription off1 = Emitter("em_off1", 4);
    off1.enabled = false;
    gamedata::ParticleEmitterDescription off2 = Emitter("em_off2", 5);
    off2.enabled = false;
    game.particleEmitters = {a, b, c, off1, off2};
    gamedata::ParticleSystemDescription three;
    three.name = "ps_three";
    three.emitters = {0, 1, 2};
    three.drawOrder = 1;
    three.globalSpace = true;
    gamedata::ParticleSystemDescription off;
    off.name = "ps_off";
    off.emitters = {3, 4};
    // This system has no name, which loads as a null pointer and not as an empty string.
    gamedata::ParticleSystemDescription stray;
    stray.emitters = {0, 9};  // no emitter 9
    game.particleSystems = {three, off, stray};
    gamedata::TextureImageDescription star;
    // The shape's name sits in the middle of the image name, so a match on the whole name or on
    // its start would miss it.
    star.name = "big_pt_shape_star_v2";
    star.width = star.height = 4;
    star.pixels.assign(16, 0xFFFFFFFFu);
    star.embedded = true;
    game.images = {star};
    return game;
}

// Puts a capturing console in place of the global one so that tests can search the messages, and
// seeds the random generator so that emission draws the same values on each run. The game data is
// released after every test, because the loaded assets are global.
class ParticleAssets : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        Random_Seed(4);
        m_saved = g_DebugConsole;
        g_DebugConsole = &m_console;
    }
    void TearDown() override
    {
        g_DebugConsole = m_saved;
        GameData_Release();
    }
    test_support::CapturingConsole m_console;
    tagIConsole* m_saved = nullptr;
};

TEST_F(ParticleAssets, EmitterRecordsBecomeTypesAndTemplates)
{
    ASSERT_TRUE(test_support::LoadWriterGame(ParticleGame()));
    ASSERT_EQ(ParticleEmitterAsset_Count(), 5);
    const CParticleEmitter* a = ParticleEmitterAsset_Get(0);
    EXPECT_STREQ(a->name, "em_a");
    // The loaded record is a template that systems copy from, so it is not marked as a live
    // emitter.
    EXPECT_FALSE(a->created);
    EXPECT_EQ(a->xmin, 80.0f);
    EXPECT_EQ(a->xmax, 120.0f);
    EXPECT_EQ(a->ymin, 40.0f);
    EXPECT_EQ(a->ymax, 60.0f);
    const CParticleType* t = ParticleType_Get(a->particleType);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->alpha1, 0.502f, 0.001f);
    EXPECT_EQ(t->alpha2, 1.0f);
    EXPECT_EQ(t->alpha3, 0.0f);
    EXPECT_EQ(t->colourMode, 2);
    EXPECT_EQ(t->life_min, 12) << "truncated";
    EXPECT_EQ(Particle_BlendColour(t->colour[0], t->colour[1], 0.5f), 0xFFFFFFu) << "white particles";
    ASSERT_EQ(ParticleSystemAsset_Count(), 3);
    EXPECT_STREQ(ParticleSystemAsset_Get(0)->name, "ps_three");
    EXPECT_EQ(ParticleSystemAsset_Get(2)->name, nullptr);
    // An unknown emitter index drops that entry alone; the system and its valid emitter 0 still
    // load.
    EXPECT_EQ(ParticleSystemAsset_Get(2)->emitters, std::vector<int32_t>{0}) << "emitter 9 is left out";
    EXPECT_NE(m_console.text.find("names emitter 9"), std::string::npos);
}

// The frame and the lives are floats in the record and whole numbers in the
// type: truncated as the processor converts, so that a value past the int
// range or a NaN becomes the lowest int.
TEST_F(ParticleAssets, WholeNumberFieldsAreTruncatedAsTheProcessorConverts)
{
    struct Case {
        float value;
        int32_t expected;
    };
    // The first two values lie beyond the int range on either side, yet both give the lowest int,
    // so the result is not clamped by sign. The last shows that truncation goes toward zero: -7.9
    // becomes -7, not -8.
    const Case cases[] = {{6.33825e+29f, INT32_MIN}, {-1e30f, INT32_MIN}, {std::nanf(""), INT32_MIN}, {-7.9f, -7}};
    gamedata::GameDescription game;
    for (const Case& c : cases) {
        gamedata::ParticleEmitterDescription e = Emitter("em", 1);
        // One value goes into three fields, so each conversion is checked for every case.
        e.frame = e.lifeMin = e.lifeMax = c.value;
        game.particleEmitters.push_back(e);
    }
    ASSERT_TRUE(test_support::LoadWriterGame(game));
    ASSERT_EQ(ParticleEmitterAsset_Count(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].value);
        const CParticleType* t = ParticleType_Get(ParticleEmitterAsset_Get(i)->particleType);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->frame, cases[i].expected);
        EXPECT_EQ(t->life_min, cases[i].expected);
        EXPECT_EQ(t->life_max, cases[i].expected);
    }
}

// Record fields no int holds, carried into emission: a life of the int's top
// (a float 2^31), an interval range wider than the int range and a number
// that is no number.
TEST_F(ParticleAssets, FieldsPastTheIntRangeEmitAsTheProcessorConverts)
{
    gamedata::GameDescription game;
    gamedata::ParticleEmitterDescription life = Emitter("em_life", 1);
    // A float cannot hold 2147483647; the literal rounds to 2147483648, one past the largest int,
    // and therefore converts to the lowest int.
    life.lifeMin = life.lifeMax = 2147483647.0f;
    gamedata::ParticleEmitterDescription interval = Emitter("em_interval", 1);
    interval.mode = 0;
    // As a stream with this upper bound, the emitter has to draw its first countdown from a range
    // that no int can hold.
    interval.intervalMax = 8.6e11f;
    gamedata::ParticleEmitterDescription nan = Emitter("em_nan", std::nanf(""));
    game.particleEmitters = {life, interval, nan};
    gamedata::ParticleSystemDescription system;
    system.name = "ps";
    system.emitters = {0, 1, 2};
    game.particleSystems = {system};
    ASSERT_TRUE(test_support::LoadWriterGame(game));
    auto room = std::make_unique<CRoom>();
    g_RunRoom = room.get();
    const int32_t index = ParticleSystem_CreateFromAsset(0, -1, true, nullptr);
    ASSERT_NE(index, -1);
    const CParticleSystem* s = ParticleSystem_Get(index);
    ASSERT_EQ(s->emitters.size(), 3u);
    // The system lists its emitters in reverse of the asset, so the record added last comes first
    // here.
    const CParticleEmitter* nanEmitter = s->emitters[0];
    const CParticleEmitter* intervalEmitter = s->emitters[1];
    const CParticleEmitter* lifeEmitter = s->emitters[2];
    // Stops the test if nothing was emitted, since the next line reads the first particle.
    ASSERT_EQ(lifeEmitter->count, 1);
    EXPECT_EQ(lifeEmitter->particles[0].lifetime, INT32_MIN);
    EXPECT_GE(intervalEmitter->intervalCountdown, 0.0);
    EXPECT_LT(intervalEmitter->intervalCountdown, 2147483648.0) << "a draw below the lowest int's magnitude";
    // A particle number that is NaN results in no particles.
    EXPECT_EQ(nanEmitter->count, 0);
    ParticleSystem_FreeRecords();
    g_RunRoom = nullptr;
}

TEST_F(ParticleAssets, ASystemTakesItsEmittersInReverseOrder)
{
    ASSERT_TRUE(test_support::LoadWriterGame(ParticleGame()));
    auto room = std::make_unique<CRoom>();
    g_RunRoom = room.get();
    EXPECT_EQ(ParticleSystem_CreateFromAsset(7, -1, true, nullptr), -1) << "no such asset";
    const int32_t system = ParticleSystem_CreateFromAsset(0, -1, true, nullptr);
    ASSERT_NE(system, -1);
    ASSERT_NE(ParticleSystem_GetLayer(system), -1) << "placed at depth 0 of the current room";
    const CParticleSystem* s = ParticleSystem_Get(system);
    ASSERT_EQ(s->emitters.size(), 3u);
    EXPECT_STREQ(s->emitters[0]->name, "em_c");
    EXPECT_STREQ(s->emitters[1]->name, "em_b");
    EXPECT_STREQ(s->emitters[2]->name, "em_a");
    // Compares the pointers and not the characters, so a system that made its own copy of the name
    // would fail. The asset must therefore stay loaded while the system uses the name.
    EXPECT_EQ(s->emitters[0]->name, ParticleEmitterAsset_Get(2)->name) << "the asset's text, shared";
    EXPECT_FALSE(s->oldToNew);
    EXPECT_TRUE(s->globalSpace);
    EXPECT_EQ(s->assetIndex, 0);
    // The burst without delay emitted at once; the stream and the delayed burst wait.
    EXPECT_EQ(s->emitters[2]->count, 1);
    EXPECT_EQ(s->emitters[1]->count, 0);
    EXPECT_EQ(s->emitters[0]->count, 0);
    // The delay's minimum and maximum are both 5, so the countdown is exact whatever the random
    // draw gives.
    EXPECT_EQ(s->emitters[0]->delayCountdown, 5.0);
    ParticleSystem_FreeRecords();
    g_RunRoom = nullptr;
}

TEST_F(ParticleAssets, BurstsUseTheSystemsEnabledEmittersAndSkipDisabledAssets)
{
    ASSERT_TRUE(test_support::LoadWriterGame(ParticleGame()));
    const int32_t system = ParticleSystem_Create(-1, true, nullptr);
    // Asset 1 holds only the two disabled emitters: they are added to the system but emit nothing.
    ParticleSystem_BurstAsset(system, 10, 10, 1);
    EXPECT_EQ(ParticleSystem_Get(system)->emitters.size(), 2u) << "the emitters are made";
    EXPECT_EQ(ParticleSystem_CountParticles(system), 0);

    ParticleSystem_BurstAsset(system, 1000, 2000, 0);
    const CParticleSystem* s = ParticleSystem_Get(system);
    // The two emitters from the previous burst are gone: the list holds the three of asset 0, not
    // five.
    ASSERT_EQ(s->emitters.size(), 3u);
    EXPECT_EQ(s->emitters[2]->count, 1) << "the first asset emitter bursts into the last list entry";
    const CParticle& p = s->emitters[2]->particles[0];
    // The burst position is added to the emitter's own region: 1000 plus 80 to 120 across, 2000
    // plus 40 to 60 down.
    EXPECT_TRUE(p.x >= 1080 && p.x <= 1120 && p.y >= 2040 && p.y <= 2060);
    // An explicit burst also fires the stream and the delayed emitter at once, unlike creating the
    // system from its asset, so the numbers 1, 2 and 3 all count.
    EXPECT_EQ(ParticleSystem_CountParticles(system), 1 + 2 + 3);

    // An unknown system and an unknown asset each leave a message of their own.
    ParticleSystem_BurstAsset(99, 0, 0, 0);
    ParticleSystem_BurstAsset(system, 0, 0, 99);
    EXPECT_NE(m_console.text.find("part_particles_burst :: particle system does not exist!"), std::string::npos);
    EXPECT_NE(m_console.text.find("part_particles_burst :: particle system asset does not exist!"), std::string::npos);
}

TEST_F(ParticleAssets, AnEmbeddedImageNamedAfterAShapeReplacesIt)
{
    ASSERT_TRUE(test_support::LoadWriterGame(ParticleGame()));
    ASSERT_NE(Particle_GetShapeReplacement(4), nullptr);
    EXPECT_STREQ(Particle_GetShapeReplacement(4)->name, "big_pt_shape_star_v2");
    // Shape 3 has no image named after it, so its built-in texture is not replaced.
    EXPECT_EQ(Particle_GetShapeReplacement(3), nullptr);
}

TEST_F(ParticleAssets, ShapeTexturesComeFromTheResourcePackAndAWhiteImage)
{
    // The resources have to be ready before the shape textures are made from them.
    RunnerResources_Init();
    Particle_CreateShapeTextures();
    for (int32_t slot = 0; slot < kParticleTextureCount; ++slot)
        EXPECT_NE(Particle_GetShapeTexture(slot), nullptr) << "slot " << slot;
    Particle_FreeShapeTextures();
    EXPECT_EQ(Particle_GetShapeTexture(0), nullptr);
}

// Corrupt counts and offsets: the chunk is refused with a line and adds nothing.
TEST_F(ParticleAssets, MalformedChunksAreRefusedWithAMessage)
{
    const std::vector<uint8_t> good = gamedata::WriteGameData(ParticleGame());
    // Copies bytes instead of casting the pointer, since a chunk offset need not be aligned for a
    // 32-bit access.
    auto put = [](std::vector<uint8_t>& file, uint32_t at, uint32_t value) { std::memcpy(&file[at], &value, 4); };
    auto word = [](const std::vector<uint8_t>& file, uint32_t at) {
        uint32_t value = 0;
        std::memcpy(&value, &file[at], 4);
        return value;
    };
    // As the patches show, a chunk has its count at offset 4 and the record offsets from 8 on, and
    // those offsets count from the start of the file. Some values are chosen to wrap in 32 bits:
    // 0x40000000 entries of four bytes make exactly 2^32, which becomes 0, and 0xFFFFFFF0 plus 20
    // becomes 4. A bounds check has to catch them before such a sum or product wraps.
    const struct {
        const char* what;
        const char* tag;
        std::function<void(std::vector<uint8_t>&, const ChunkView&)> corrupt;
    } cases[] = {
        {"emitter count past the chunk", "PSEM",
         [&](std::vector<uint8_t>& f, const ChunkView& c) { put(f, c.start + 4, 0x40000000u); }},
        {"emitter record outside the chunk", "PSEM",
         [&](std::vector<uint8_t>& f, const ChunkView& c) { put(f, c.start + 12, c.start + c.length - 100); }},
        {"emitter record before the chunk", "PSEM",
         [&](std::vector<uint8_t>& f, const ChunkView& c) { put(f, c.start + 8, 4); }},
        {"emitter without a name", "PSEM",
         [&](std::vector<uint8_t>& f, const ChunkView& c) { put(f, word(f, c.start + 8), 0); }},
        {"system count past the chunk", "PSYS",
         [&](std::vector<uint8_t>& f, const ChunkView& c) { put(f, c.start + 4, 0xFFFFFFFFu); }},
        {"system emitter count past the chunk", "PSYS",
         [&](std::vector<uint8_t>& f, const ChunkView& c) { put(f, word(f, c.start + 8) + 20, 0x10000000u); }},
        {"system record outside the file", "PSYS",
         [&](std::vector<uint8_t>& f, const ChunkView& c) { put(f, c.start + 8, 0xFFFFFFF0u); }},
    };
    for (const auto& c : cases) {
        // Each case patches a fresh copy, so one corruption cannot hide behind another.
        std::vector<uint8_t> file = good;
        c.corrupt(file, FindChunk(file, c.tag));
        const ChunkView view = FindChunk(file, c.tag);
        // Clears the text so that a refusal from an earlier case cannot satisfy the search below.
        m_console.text.clear();
        const int32_t types = ParticleType_Count();
        // A refused chunk still returns true: the reader reports the problem through the console,
        // not through its result.
        EXPECT_TRUE(std::strcmp(c.tag, "PSEM") == 0 ? PSEM_Load(view) : PSYS_Load(view)) << c.what;
        EXPECT_NE(m_console.text.find(std::string("Chunk ") + c.tag + " is refused"), std::string::npos) << c.what;
        EXPECT_EQ(ParticleEmitterAsset_Count(), 0) << c.what;
        EXPECT_EQ(ParticleSystemAsset_Count(), 0) << c.what;
        // Loading an emitter also creates a particle type. When the second record is the bad one,
        // the first is still valid, so this catches a type left behind by a chunk that was refused
        // halfway.
        EXPECT_EQ(ParticleType_Count(), types) << c.what;
    }
}

}  // namespace particle_assets_test
