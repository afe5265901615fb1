// A sound on an emitter 10 units along x from the listener, with falloff, routed to
// a bus carrying a reverb and an EQ, rendered through SDL's disk driver and
// compared with a golden render: the whole path from a play to the device,
// through the script-side bus and effect structs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/audio/audio_bus_ops.h"
#include "runner/audio/audio_bus_struct.h"
#include "runner/audio/audio_effect_struct.h"
#include "runner/audio/audio_emitter.h"
#include "runner/audio/audio_listener.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/sound_assets.h"
#include "tests/audio/audio_started.h"
#include "tests/audio/audio_test_support.h"
#include "tests/support/build_paths.h"
#include "tests/support/runner_fixture.h"

namespace bus_render_test {

constexpr int32_t kRate = 48000;
// What is compared: a third of a second of stereo from just before the
// sound's first frame.
constexpr int32_t kWindowFrames = kRate / 3;
constexpr int32_t kLead = 64;

// 0.1 s of a 1 kHz cosine at a quarter of full scale, mono 16-bit at the
// device rate (no resampling): its first frame is already loud, which marks
// the onset in the output.
std::vector<uint8_t> Burst()
{
    const uint32_t frames = kRate / 10;
    std::vector<uint8_t> wav = audio_test_support::MakeWav(1, 1, kRate, 16, frames * 2);
    uint8_t* data = wav.data() + wav.size() - frames * 2;
    for (uint32_t f = 0; f < frames; ++f) {
        const auto sample = static_cast<int16_t>(8192.0 * std::cos(2.0 * M_PI * 1000.0 * f / kRate));
        std::memcpy(data + 2 * f, &sample, 2);
    }
    return wav;
}

uintmax_t FileSize(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<uintmax_t>(size);
}

std::vector<int16_t> ReadRaw(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

// The first stereo frame with a sample of either channel above the
// threshold, or -1.
int64_t Onset(const std::vector<int16_t>& stream)
{
    for (size_t i = 0; i < stream.size(); ++i)
        if (std::abs(int32_t{stream[i]}) > 256) return static_cast<int64_t>(i / 2);
    return -1;
}

double Rms(const std::vector<int16_t>& samples, size_t channel)
{
    double energy = 0.0;
    for (size_t i = channel; i < samples.size(); i += 2) energy += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(energy / static_cast<double>(samples.size() / 2));
}

class BusRender : public test_support::RunnerTest {
protected:
    void TearDown() override
    {
        Audio_Shutdown();
        for (const auto& [name, value] : m_saved) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
    }
    void SetEnv(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old != nullptr ? old : "");
        setenv(name, value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_F(BusRender, EmitterOnAReverbAndEqBusMatchesTheGoldenRender)
{
    const std::string out = build_paths::OutputFolder() + "/bus_render.raw";
    std::filesystem::create_directories(build_paths::OutputFolder());
    std::remove(out.c_str());
    SetEnv("SDL_AUDIODRIVER", "disk");
    SetEnv("SDL_DISKAUDIOFILE", out);

    audio_started::SoundImage image = audio_started::MakeSoundImage({{"burst.wav"}}, {Burst()});
    Audio_LoadSOND(image.sond);
    Audio_LoadAUDO(image.audo);
    Audio_Startup();
    ASSERT_TRUE(Audio_DeviceUp());
    ASSERT_EQ(Audio_GetOutputSampleRate(), kRate);
    for (int i = 0; i < 500 && FileSize(out) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Audio_Update();
    }
    Audio_Update();

    // Inverse distance, clamped: at 10 units with a reference of 5 the gain
    // is a half.
    Audio_SetFalloffModel(2);
    const int32_t emitter = Audio_EmitterCreate();
    AudioEmitter* record = Audio_GetEmitter(emitter);
    record->x = 10.0f;
    AudioEmitter_SetFalloff(record, 5.0f, 100.0f, 1.0f);
    AudioBusStruct* bus = AudioBusStruct_Create();
    ASSERT_NE(bus, nullptr);
    bus->SetEffect(0, AudioEffectStruct_Create(5, nullptr));
    bus->SetEffect(1, AudioEffectStruct_Create(10, nullptr));
    ASSERT_TRUE(Audio_EmitterSetBus(emitter, bus->busId));
    Audio_Update();

    SoundPlayParams play;
    play.kind = 2;
    play.sound = 0;
    play.priority = 1.0;
    play.emitter = emitter;
    ASSERT_GE(Audio_PlaySound(play), 0);
    const uintmax_t started = FileSize(out);
    // The device writes in real time; wait for the window and a margin.
    const uintmax_t wanted = started + static_cast<uintmax_t>(kRate) * 4 / 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (FileSize(out) < wanted && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Audio_Update();
    }
    Audio_Shutdown();

    const std::vector<int16_t> stream = ReadRaw(out);
    const int64_t onset = Onset(stream);
    ASSERT_GE(onset, kLead);
    ASSERT_LE(static_cast<size_t>(onset - kLead + kWindowFrames) * 2, stream.size());
    const std::vector<int16_t> window(stream.begin() + (onset - kLead) * 2,
                                      stream.begin() + (onset - kLead + kWindowFrames) * 2);
    {
        std::ofstream cut(build_paths::OutputFolder() + "/bus_render_window.raw", std::ios::binary);
        cut.write(reinterpret_cast<const char*>(window.data()), static_cast<std::streamsize>(window.size() * 2));
    }

    const std::string goldenPath =
        std::string(CORVELLAN_GOLDEN_DIR) + "/bus_render_window.raw";
    const std::vector<int16_t> golden = ReadRaw(goldenPath);
    ASSERT_EQ(golden.size(), window.size()) << goldenPath;
    std::vector<int16_t> difference(window.size());
    for (size_t i = 0; i < window.size(); ++i)
        difference[i] = static_cast<int16_t>(std::clamp(int32_t{window[i]} - golden[i], -32768, 32767));
    for (size_t channel = 0; channel < 2; ++channel) {
        const double expected = Rms(golden, channel);
        EXPECT_NEAR(Rms(window, channel), expected, 0.05 * expected + 1.0) << channel;
        EXPECT_LE(Rms(difference, channel), 0.1 * expected + 1.0) << channel;
    }
    // The burst ends 0.1 s after its onset: what follows is the reverb's
    // tail, on the channel the emitter's side gives the sound.
    const std::vector<int16_t> tail(window.begin() + (kLead + kRate / 10 + 100) * 2, window.end());
    EXPECT_GT(std::max(Rms(tail, 0), Rms(tail, 1)), 20.0);
}

}  // namespace bus_render_test
