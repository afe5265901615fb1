// Corvellan's four sounds as data.win carries them, and the step click as it
// reaches an output device.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/audio_play_builtins.h"
#include "runner/audio/sound_assets.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/chunk_view.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/build_paths.h"

namespace corvellan_sounds_test {

uint32_t Word(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// data.win read whole, its sound chunks found, and audio started on the
// output driver the test names.
class CorvellanSounds : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        std::ifstream in(build_paths::GameData(), std::ios::binary);
        m_file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_GT(m_file.size(), 8u);
        for (size_t at = 8; at + 8 <= m_file.size(); at += 8 + Word(m_file, at + 4)) {
            ChunkView view{m_file.data(), static_cast<uint32_t>(m_file.size()), static_cast<uint32_t>(at + 8),
                           Word(m_file, at + 4), Word(m_file, at)};
            if (view.tag == ChunkTag("SOND")) m_sond = view;
            if (view.tag == ChunkTag("AUDO")) m_audo = view;
        }
        ASSERT_NE(m_sond.file, nullptr);
        ASSERT_NE(m_audo.file, nullptr);
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        m_driver = driver != nullptr ? driver : "";
    }
    void TearDown() override
    {
        Audio_Shutdown();
        setenv("SDL_AUDIODRIVER", m_driver.c_str(), 1);
    }
    void Start(const char* driver)
    {
        setenv("SDL_AUDIODRIVER", driver, 1);
        Audio_LoadSOND(m_sond);
        Audio_LoadAUDO(m_audo);
        Audio_Startup();
    }
    // The 16-bit mono samples of the WAV image of AUDO entry `index`.
    std::vector<int16_t> Samples(uint32_t index) const
    {
        const uint32_t entry = Word(m_file, m_audo.start + 4 + 4 * index);
        const uint32_t length = Word(m_file, entry);
        std::vector<int16_t> samples;
        for (size_t at = entry + 4 + 12; at + 8 <= entry + 4 + length; at += 8 + Word(m_file, at + 4)) {
            if (std::memcmp(m_file.data() + at, "fmt ", 4) == 0) {
                EXPECT_EQ(Word(m_file, at + 8) & 0xFFFF, 1u);  // integer PCM
                EXPECT_EQ(Word(m_file, at + 8) >> 16, 1u);     // mono
                EXPECT_EQ(Word(m_file, at + 12), 44100u);      // rate
                EXPECT_EQ(Word(m_file, at + 20) >> 16, 16u);   // bits
            }
            if (std::memcmp(m_file.data() + at, "data", 4) != 0) continue;
            samples.resize(Word(m_file, at + 4) / 2);
            std::memcpy(samples.data(), m_file.data() + at + 8, samples.size() * 2);
        }
        return samples;
    }

    std::vector<uint8_t> m_file;
    ChunkView m_sond, m_audo;
    std::string m_driver;
};

TEST_F(CorvellanSounds, FourShortClicksAreSoundsZeroToThree)
{
    Start("no_such_driver");
    struct Case {
        const char* name;
        float shortest, longest;  // seconds
    };
    const Case cases[] = {{"snd_step", 0.005f, 0.030f},
                          {"snd_remove", 0.060f, 0.120f},
                          {"snd_place", 0.040f, 0.090f},
                          {"snd_pickup", 0.020f, 0.050f}};
    for (int32_t id = 0; id < 4; ++id) {
        const Case& c = cases[id];
        EXPECT_EQ(Audio_FindSoundByName(c.name), id) << c.name;
        const float length = Audio_GetSoundLength(id);
        EXPECT_GE(length, c.shortest) << c.name;
        EXPECT_LE(length, c.longest) << c.name;
        // Never silent, never clipped: the peak stays clear of full scale.
        int32_t peak = 0;
        for (int16_t sample : Samples(static_cast<uint32_t>(id))) peak = std::max(peak, std::abs(int32_t{sample}));
        EXPECT_GT(peak, 8000) << c.name;
        EXPECT_LT(peak, 32000) << c.name;
    }
    EXPECT_EQ(Audio_FindSoundByName("snd_unknown"), -1);
}

// audio_play_sound(0, 1, 0, 0.05) through SDL's disk driver: what the output
// file holds of the click has the click's RMS scaled by the gain and by the
// 1/sqrt(2) a mono sound at the listener gets on each of two channels. The
// resampling from 44100 to 48000 Hz takes under 5 % of it. The RMS is
// taken over the click's own length, so the figure is the click's energy and
// does not depend on where in the stream it starts or on the output rate.
TEST_F(CorvellanSounds, TheStepClickIsWrittenAtItsGain)
{
    const std::string out = build_paths::OutputFolder() + "/corvellan_step_click.raw";
    std::filesystem::create_directories(build_paths::OutputFolder());
    std::remove(out.c_str());
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    Start("disk");
    ASSERT_TRUE(Audio_DeviceUp());
    // The play waits for a device that runs, and for the audio's own start
    // (its group's loading included) to have been seen by an update.
    const auto fileSize = [&out] {
        std::error_code error;
        const auto size = std::filesystem::file_size(out, error);
        return error ? 0 : static_cast<uintmax_t>(size);
    };
    for (int i = 0; i < 500 && fileSize() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Audio_Update();
    }
    Audio_Update();

    std::vector<RValue> args(4);
    const double values[] = {0, 1, 0, 0.05};
    for (size_t i = 0; i < 4; ++i) RValue_InitReal(&args[i], values[i]);
    RValue voice;
    F_AudioPlaySound(voice, nullptr, nullptr, 4, args.data());
    EXPECT_EQ(voice.real, 400001.0);
    // Until the voice has ended (the device paces itself in real time), and
    // a block or two of silence after it.
    for (int i = 0; i < 200 && Audio_IsPlaying(400001); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Audio_Update();
    }
    EXPECT_FALSE(Audio_IsPlaying(400001));
    // What the mixer has made may still wait in the device's own buffers: the
    // file must grow by a fifth of a second of audio (the disk device writes
    // in real time) before the device closes, however late its thread runs.
    const uintmax_t ended = fileSize();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (fileSize() < ended + 48000 * 4 / 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Audio_Shutdown();
    unsetenv("SDL_DISKAUDIOFILE");

    // The stream: interleaved 16-bit stereo.
    std::ifstream in(out, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> stream(raw.size() / 2);
    std::memcpy(stream.data(), raw.data(), stream.size() * 2);
    ASSERT_GT(stream.size(), 0u);
    const std::vector<int16_t> click = Samples(0);
    ASSERT_FALSE(click.empty());

    double clickEnergy = 0.0;  // in sample² per second of the click's rate
    for (int16_t sample : click) clickEnergy += static_cast<double>(sample) * sample;
    clickEnergy /= 44100.0;
    const double seconds = click.size() / 44100.0;
    const double golden = 0.05 * std::sqrt(0.5) * std::sqrt(clickEnergy / seconds);
    for (int channel = 0; channel < 2; ++channel) {
        double energy = 0.0;
        for (size_t i = channel; i < stream.size(); i += 2) energy += static_cast<double>(stream[i]) * stream[i];
        // The device runs at 48000 frames a second.
        const double rms = std::sqrt(energy / 48000.0 / seconds);
        EXPECT_NEAR(rms, golden, 0.05 * golden) << "channel " << channel;
    }
}

}  // namespace corvellan_sounds_test
