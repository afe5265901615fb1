// Ogg Vorbis sounds that decompress on load: images the build encodes,
// decoded into 16-bit buffers; broken images; the in-memory
// callbacks the decoder reads through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "runner/audio/audio_play.h"
#include "runner/audio/audio_play_builtins.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_records.h"
#include "runner/audio/ogg_decode.h"
#include "runner/audio/sound_assets.h"
#include "runner/audio/sound_data.h"
#include "runner/core/value/value.h"
#include "tests/audio/audio_started.h"
#include "tests/audio/ogg_fixtures.h"

namespace ogg_decode_test {

using audio_started::Captured;

class OggSounds : public audio_started::AudioStarted {};

TEST_F(OggSounds, DecompressOnLoadGivesA16BitBufferOfTheStreamsChannels)
{
    struct Case {
        int channels;
        long rate;
        int frames;
        int32_t bytesPerFrame;
    };
    const Case cases[] = {{1, 22050, 11025, 2}, {2, 44100, 22050, 4}};
    std::vector<std::vector<uint8_t>> images;
    std::vector<audio_started::SoundSpec> sounds;
    for (size_t i = 0; i < std::size(cases); ++i) {
        images.push_back(ogg_fixtures::Load(cases[i].channels, cases[i].rate, cases[i].frames));
        ASSERT_FALSE(images.back().empty());
        sounds.push_back({"tone" + std::to_string(i) + ".ogg", 103, 1.0f, 0, static_cast<uint32_t>(i)});
    }
    audio_started::SoundImage image = audio_started::MakeSoundImage(sounds, images);
    Audio_LoadSOND(image.sond);
    Audio_LoadAUDO(image.audo);
    Captured console;
    Audio_CreateGroupBuffers(0);
    EXPECT_EQ(console.Text(), "Decoding ogg tone0.ogg ...\nDecoding ogg tone1.ogg ...\n");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const SoundData* sound = Audio_GetSound(static_cast<int32_t>(i));
        ASSERT_GT(sound->buffer, 0) << c.channels;
        int32_t channels = 0, bits = 0, size = 0, rate = 0;
        const auto buffer = static_cast<uint32_t>(sound->buffer);
        alGetBufferi(buffer, AL_CHANNELS, &channels);
        alGetBufferi(buffer, AL_BITS, &bits);
        alGetBufferi(buffer, AL_SIZE, &size);
        alGetBufferi(buffer, AL_FREQUENCY, &rate);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(bits, 16);
        EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(size, c.frames * c.bytesPerFrame) << c.channels;
        EXPECT_NEAR(Audio_GetSoundLength(static_cast<int32_t>(i)), 0.5f, 1e-4f);
        // The samples are the tone, signed and in the machine's byte order,
        // and the buffer owns them.
        const ALbuffer* record = AL_FindBuffer(alcGetCurrentContext(), buffer);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->flags & AL_BUFFER_OWNS_DATA, AL_BUFFER_OWNS_DATA);
        const auto* samples = static_cast<const int16_t*>(record->data);
        double worst = 0.0;
        for (int frame = 1000; frame < c.frames - 1000; ++frame) {
            const double expected = 0.5 * 32767.0 * std::sin(2.0 * std::numbers::pi * 440.0 * frame / c.rate);
            for (int channel = 0; channel < c.channels; ++channel)
                worst = std::max(worst, std::abs(samples[frame * c.channels + channel] - expected));
        }
        EXPECT_LT(worst, 0.05 * 32767.0) << c.channels;
    }
    // The decoded tone plays.
    std::vector<RValue> args(3);
    RValue_InitReal(&args[0], 1);
    RValue_InitReal(&args[1], 0);
    RValue_InitReal(&args[2], 0);
    RValue voice;
    F_AudioPlaySound(voice, nullptr, nullptr, 3, args.data());
    EXPECT_EQ(voice.real, 400001.0);
}

TEST_F(OggSounds, ABrokenImageLeavesTheSoundWithoutABuffer)
{
    std::vector<uint8_t> good = ogg_fixtures::Load(1, 8000, 800);
    ASSERT_FALSE(good.empty());
    std::vector<uint8_t> garbage(good.size(), 0x5A);
    audio_started::SoundImage image =
        audio_started::MakeSoundImage({{"noise.ogg", 103, 1.0f, 0, 0}, {"cut.ogg", 103, 1.0f, 0, 1}},
                                      {garbage, std::vector<uint8_t>(good.begin(), good.begin() + 40)});
    Audio_LoadSOND(image.sond);
    Audio_LoadAUDO(image.audo);
    Captured console;
    Audio_CreateGroupBuffers(0);
    EXPECT_NE(console.Text().find("Decoding ogg noise.ogg ...\nError -132 opening ogg stream for noise.ogg\n"),
              std::string::npos)
        << console.Text();
    EXPECT_NE(console.Text().find("opening ogg stream for cut.ogg\n"), std::string::npos) << console.Text();
    EXPECT_LE(Audio_GetSound(0)->buffer, 0);
    EXPECT_LE(Audio_GetSound(1)->buffer, 0);
}

TEST(OggMemory, CallbacksReadSeekAndTellWithinTheImage)
{
    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    OggMemorySource source{bytes, 10, 0};
    uint8_t out[8] = {};
    EXPECT_EQ(OggMemory_Read(out, 2, 3, &source), 6u);
    EXPECT_EQ(out[5], 5);
    EXPECT_EQ(OggMemory_Read(out, 1, 8, &source), 4u);  // only what is left
    EXPECT_EQ(OggMemory_Read(out, 1, 8, &source), 0u);
    struct Case {
        uint32_t from;
        int64_t offset;
        int whence;
        int result;
        long cursor;
    };
    const Case cases[] = {
        {5, 3, 0, 0, 3},    {5, 2, 1, 0, 7},    {5, -5, 1, 0, 0},  {5, 0, 2, 0, 10}, {5, -4, 2, 0, 6},
        {5, 11, 0, -1, 10}, {5, -6, 1, -1, 10}, {5, 1, 2, -1, 10}, {5, 0, 3, -1, 5},
    };
    for (const Case& c : cases) {
        source.cursor = c.from;
        EXPECT_EQ(OggMemory_Seek(&source, c.offset, c.whence), c.result) << c.offset << " " << c.whence;
        EXPECT_EQ(OggMemory_Tell(&source), c.cursor) << c.offset << " " << c.whence;
    }
    EXPECT_EQ(OggMemory_Close(&source), 0);
}

}  // namespace ogg_decode_test
