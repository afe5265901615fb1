// Sound assets: the SOND, AUDO and AGRP readers, names, buffers from WAV
// images, and records the file cannot hold refused.
#include <gtest/gtest.h>

#include "runner/audio/audio_core.h"
#include "runner/audio/audio_groups.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/sound_assets.h"
#include "runner/audio/sound_data.h"
#include "runner/audio/sound_table.h"
#include "runner/core/command_line.h"
#include "runner/gamedata/game_data.h"
#include "tests/audio/audio_started.h"
#include "tools/gamedata/game_description.h"

namespace sound_assets_test {

using audio_started::Captured;
using audio_started::MakeSoundImage;
using audio_started::SoundImage;
using audio_started::SoundSpec;
using audio_test_support::MakeWav;

// Builds small SOND, AUDO and AGRP chunks in memory, loads them and reads the results back from
// the sound and group tables. SOND makes the sound records, AUDO then attaches sample data to them
// through their audio index, and Audio_Startup turns that data into buffers. The fixture has
// already started the audio, so a test that wants start-up to find its data shuts down, loads and
// starts again. Tests that loop over several images call Audio_ResetCore first, so no sound
// carries over from one case to the next.
class SoundAssets : public audio_started::AudioStarted {};

TEST_F(SoundAssets, RecordsBecomeSoundsWithNamesFlagsAndIds)
{
    // Record 1 has offset 0: it takes no id, so the later ones move down.
    const SoundImage image = MakeSoundImage({{"music.ogg", 103, 0.5f, 0, 0},
                                             {"skipped.wav", 0, 1.0f, 0, 1, false},
                                             {"a.b.wav", 0, 1.0f, 0, 2},
                                             {"plain", 100, 1.0f, 1, 0},
                                             {"again.wav", 102, 1.0f, 0, 3},
                                             {"again.wav", 104, 1.0f, 0, 4}},
                                            {});
    Captured console;
    ASSERT_TRUE(Audio_LoadSOND(image.sond));
    ASSERT_EQ(Audio_SoundTable(SoundTable::Sound).size(), 5u);

    struct Case {
        int32_t id;
        const char* name;
        uint8_t streamed, compressed, decompressOnLoad;
        uint32_t audioIndex;
    };
    // Ids close up over the skipped record but audio indices do not: a.b has id 1 and still points
    // at entry 2. Only the last extension is cut from a name, and the kind decides the three
    // flags, for example 103 gives decompressOnLoad alone and 100 gives streamed and compressed.
    const Case cases[] = {{0, "music", 0, 0, 1, 0},
                          {1, "a.b", 0, 0, 0, 2},
                          {2, "plain", 1, 1, 0, 0},
                          {3, "again", 0, 1, 0, 3},
                          {4, "again", 0, 0, 0, 4}};
    for (const Case& c : cases) {
        const SoundData* sound = Audio_GetSound(c.id);
        ASSERT_NE(sound, nullptr) << c.id;
        EXPECT_STREQ(Sound_GetName(c.id), c.name) << c.id;
        EXPECT_EQ(sound->streamed, c.streamed) << c.id;
        EXPECT_EQ(sound->compressed, c.compressed) << c.id;
        EXPECT_EQ(sound->decompressOnLoad, c.decompressOnLoad) << c.id;
        EXPECT_EQ(sound->audioIndex, c.audioIndex) << c.id;
        // No data has been attached, so the length still holds its -1 for not known.
        EXPECT_EQ(sound->length, -1.0f) << c.id;
    }
    EXPECT_FLOAT_EQ(Audio_GetSound(0)->gain.value, 0.5f);
    EXPECT_EQ(Audio_GetSound(2)->group, 1);
    // A name held twice finds the higher index.
    EXPECT_EQ(Audio_FindSoundByName("again"), 4);
    EXPECT_EQ(Audio_FindSoundByName("a.b"), 1);
    // Names are compared whole, so the part before the first dot of a.b finds nothing.
    EXPECT_EQ(Audio_FindSoundByName("a"), -1);
}

TEST_F(SoundAssets, DataEntriesBecomeBuffersAtStartUp)
{
    // 0.25 s of 16-bit mono at 8000 Hz; entry 1 is no WAV image at all.
    const std::vector<uint8_t> click = MakeWav(1, 1, 8000, 16, 4000);
    const SoundImage image = MakeSoundImage({{"click.wav", 0, 1.0f, 0, 0}, {"noise.wav", 0, 1.0f, 0, 1}},
                                            {click, {'n', 'o', 'p', 'e'}}, {"audiogroup_default", "music"});
    // Buffers are made as the audio starts, so the chunks have to be in place before the
    // Audio_Startup below.
    Audio_Shutdown();
    Captured console;
    ASSERT_TRUE(Audio_LoadSOND(image.sond));
    ASSERT_TRUE(Audio_LoadAUDO(image.audo));
    ASSERT_TRUE(Audio_LoadAGRP(image.agrp));
    Audio_Startup();

    const SoundData* good = Audio_GetSound(0);
    EXPECT_NE(good->data, nullptr);
    EXPECT_GT(good->buffer, 0);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(0), 0.25f);
    // The bad image costs only its own sound a buffer; the sound before it loaded normally.
    EXPECT_LE(Audio_GetSound(1)->buffer, 0);
    EXPECT_NE(console.Text().find("Error: Failed to create AL buffer from file image\n"), std::string::npos);
    ASSERT_EQ(AudioGroupManager_Count(), 2);
    EXPECT_STREQ(AudioGroupManager_Name(1), "music");
}

// Every count and offset is checked against the file: a record the file
// cannot hold is refused with a message, the others still load.
TEST_F(SoundAssets, RecordsTheFileCannotHoldAreRefused)
{
    const std::vector<uint8_t> click = MakeWav(1, 1, 8000, 16, 400);
    // Each case spoils one word of a good image. The last two fields are what must survive: how
    // many sounds remain and whether any of them has data.
    struct Case {
        const char* what;
        void (*spoil)(SoundImage&);
        const char* message;
        size_t sounds;
        bool dataAttached;
    };
    // Both sounds use entry 0, so refusing that entry leaves two sounds without data, while
    // refusing sound record 0 leaves the second sound with its data. The large values also test
    // the arithmetic: 0x40000000 four-byte offsets make 2^32 bytes, which is 0 in 32 bits, and
    // adding 16 to 0xfffffff0 wraps to 0 as well.
    const Case cases[] = {
        {"sound count", [](SoundImage& i) { i.Set32(i.sond.start, 1000); }, "SOND: the sound count", 0, false},
        {"record offset", [](SoundImage& i) { i.Set32(i.sond.start + 4, i.Here() - 8); }, "SOND: sound record 0", 1,
         true},
        {"name offset", [](SoundImage& i) { i.Set32(i.Get32(i.sond.start + 4) + 12, i.Here() + 10); },
         "SOND: sound record 0 has no readable", 1, true},
        {"entry count", [](SoundImage& i) { i.Set32(i.audo.start, 0x40000000); }, "AUDO: the entry count", 2, false},
        {"entry offset", [](SoundImage& i) { i.Set32(i.audo.start + 4, 0xfffffff0); }, "AUDO: audio entry 0", 2, false},
        {"entry length", [](SoundImage& i) { i.Set32(i.Get32(i.audo.start + 4), i.Here()); }, "AUDO: audio entry 0", 2,
         false},
    };
    for (const Case& c : cases) {
        Audio_ResetCore();
        SoundImage image = MakeSoundImage({{"first.wav", 0, 1.0f, 0, 0}, {"second.wav", 0, 1.0f, 0, 0}}, {click});
        // The word is changed after the image is complete, so everything else in it stays valid
        // and the message can only concern this word.
        c.spoil(image);
        Captured console;
        // A refused record is reported on the console and does not make the load fail, so both
        // calls still answer true.
        EXPECT_TRUE(Audio_LoadSOND(image.sond)) << c.what;
        EXPECT_TRUE(Audio_LoadAUDO(image.audo)) << c.what;
        EXPECT_NE(console.Text().find(c.message), std::string::npos) << c.what << ": " << console.Text();
        size_t sounds = 0;
        bool attached = false;
        for (const SoundData* sound : Audio_SoundTable(SoundTable::Sound)) {
            // A refused record may leave an empty slot in the table, so the table's size would not
            // give the number of sounds.
            if (sound == nullptr) continue;
            ++sounds;
            attached = attached || sound->data != nullptr;
        }
        EXPECT_EQ(sounds, c.sounds) << c.what;
        EXPECT_EQ(attached, c.dataAttached) << c.what;
    }
}

// The AUDO list is bounded by the file, not by the chunk's length word: a
// length too short for the list still attaches every entry.
TEST_F(SoundAssets, AShortAudoLengthAttachesEveryEntry)
{
    const std::vector<uint8_t> click = MakeWav(1, 1, 8000, 16, 400);
    // The count and two offsets take 12 bytes, so each of these lengths is too short for the list.
    for (const uint32_t length : {0u, 1u, 4u, 8u}) {
        Audio_ResetCore();
        SoundImage image = MakeSoundImage({{"first.wav", 0, 1.0f, 0, 0}, {"second.wav", 0, 1.0f, 0, 1}}, {click, click});
        // Only the length in the view changes; the bytes of the chunk stay whole.
        image.audo.length = length;
        Captured console;
        ASSERT_TRUE(Audio_LoadSOND(image.sond));
        EXPECT_TRUE(Audio_LoadAUDO(image.audo)) << length;
        // A short length is not even worth a message, unlike a bad count or offset.
        EXPECT_EQ(console.Text(), "") << length;
        EXPECT_NE(Audio_GetSound(0)->data, nullptr) << length;
        EXPECT_NE(Audio_GetSound(1)->data, nullptr) << length;
    }
}

TEST_F(SoundAssets, NothingLoadsWithoutAudio)
{
    const SoundImage image = MakeSoundImage({{"click.wav", 0, 1.0f, 0, 0}}, {}, {"g"});
    g_RunnerOptions.audioDisabled = true;
    // Expectations and not assertions, so that a failure here still reaches the line that turns
    // audio back on. The option is global and would otherwise stay set for later tests.
    EXPECT_FALSE(Audio_LoadSOND(image.sond));
    EXPECT_FALSE(Audio_LoadAGRP(image.agrp));
    g_RunnerOptions.audioDisabled = false;
    EXPECT_TRUE(Audio_SoundTable(SoundTable::Sound).empty());
    EXPECT_EQ(AudioGroupManager_Count(), 0);
}

// The game-data writer's sound chunks read back as the sounds they describe.
TEST_F(SoundAssets, WrittenSoundChunksReadBack)
{
    gamedata::GameDescription description;
    // The first sound has 802 bytes at 2 bytes a frame, 401 frames; the last has 1600 bytes at 4
    // bytes a stereo frame, 400 frames or 0.05 s. The middle one has no data at all.
    description.sounds = {{"click.wav", 0, 0.5f, 0, MakeWav(1, 1, 8000, 16, 802)},
                          {"far.wav", 0, 1.0f, 1, {}},
                          {"tick.wav", 0, 1.0f, 0, MakeWav(1, 2, 8000, 16, 1600)}};
    const std::vector<uint8_t> file = gamedata::WriteGameData(description);
    Audio_Shutdown();
    auto read = [](const ChunkView& chunk, void*) {
        if (chunk.tag == ChunkTag("SOND")) return Audio_LoadSOND(chunk);
        if (chunk.tag == ChunkTag("AUDO")) return Audio_LoadAUDO(chunk);
        if (chunk.tag == ChunkTag("AGRP")) return Audio_LoadAGRP(chunk);
        // Chunks of other kinds answer true, the same as a load that succeeded, because the
        // written file holds more than sound.
        return true;
    };
    ASSERT_TRUE(GameData_WalkChunks(file.data(), static_cast<uint32_t>(file.size()), read, nullptr));
    // The file's bytes are still in scope here, as start-up makes the buffers from the data that
    // was loaded.
    Audio_Startup();
    ASSERT_EQ(Audio_SoundTable(SoundTable::Sound).size(), 3u);
    // The sound without data still takes id 1, so tick is 2.
    EXPECT_EQ(Audio_FindSoundByName("tick"), 2);
    EXPECT_FLOAT_EQ(Audio_GetSound(0)->gain.value, 0.5f);
    // The group number is kept as written, even though the group list read back holds a single
    // group.
    EXPECT_EQ(Audio_GetSound(1)->group, 1);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(0), 401.0f / 8000.0f);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(2), 0.05f);
    // The description sets no groups, yet one comes back under the default name.
    ASSERT_EQ(AudioGroupManager_Count(), 1);
    EXPECT_STREQ(AudioGroupManager_Name(0), "audiogroup_default");
}

}  // namespace sound_assets_test
