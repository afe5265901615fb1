// Audio tracks heard: sequences stepped once per period of SDL's disk audio
// driver (in the gap after each write, so every render comes out the same),
// the output compared with golden renders by RMS, and the levels the cases
// imply checked against each other.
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
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/audio/audio_bus_ops.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/sound_assets.h"
#include "runner/core/command_line.h"
#include "runner/core/error/error.h"
#include "runner/sequence/sequence_audio_tracks.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/shell/shell_reset.h"
#include "runner/shell/startup.h"
#include "tests/audio/audio_started.h"
#include "tests/audio/audio_test_support.h"
#include "tests/sequence/sequence_build_support.h"
#include "tests/support/build_paths.h"
#include "tests/support/runner_fixture.h"

namespace sequence_audio_render_test {

using namespace sequence_build;

constexpr int32_t kRate = 48000;
constexpr int32_t kLead = 64;

// The tone's amplitude (of full scale) at a frame of the sound: it rises
// from 0.0625 to 0.25 over the second, so the level of a period of the
// render tells where in the sound the voice played.
double Envelope(double frame) { return 0.0625 + 0.1875 * frame / kRate; }

// 1 s of a 1 kHz cosine under that envelope, mono 16-bit at the device rate;
// its first frame is already loud, which marks the onset.
std::vector<uint8_t> Tone()
{
    const uint32_t frames = kRate;
    std::vector<uint8_t> wav = audio_test_support::MakeWav(1, 1, kRate, 16, frames * 2);
    uint8_t* data = wav.data() + wav.size() - frames * 2;
    for (uint32_t f = 0; f < frames; ++f) {
        const auto sample =
            static_cast<int16_t>(32767.0 * Envelope(f) * std::cos(2.0 * M_PI * 1000.0 * f / kRate));
        std::memcpy(data + 2 * f, &sample, 2);
    }
    return wav;
}

std::vector<int16_t> ReadRaw(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

double Rms(const std::vector<int16_t>& samples, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min(to, samples.size());
    if (to <= from) return 0.0;
    double energy = 0.0;
    for (size_t i = from; i < to; ++i) energy += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(energy / static_cast<double>(to - from));
}

// A scenario: builds its sequence (and elements) and steps it once a period
// for steps periods; what is compared is window periods from the onset.
struct Scenario {
    const char* name;
    int32_t steps;
    int32_t window;
    std::function<void()> build;
    std::function<void(int32_t step)> step;
};

class SequenceAudioRender : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        SetGameSpeed(60.0);
        for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY"}) {
            const char* old = std::getenv(name);
            m_saved.emplace_back(name, old != nullptr ? old : "");
        }
    }
    void TearDown() override
    {
        Audio_Shutdown();
        g_SequenceServiceHooks = SequenceServiceHooks{};
        g_SequenceAudioHooks = SequenceAudioHooks{};
        for (const auto& [name, value] : m_saved) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
    }

    // The left channel of the render from just before the first sound, the
    // scenario's window long; *late is set when a step ran late for its
    // period (the machine was busy), so that the caller renders again.
    std::vector<int16_t> Render(const Scenario& scenario, bool* late)
    {
        Runner_ResetForTests();
        SetGameSpeed(60.0);
        const std::string out = build_paths::OutputFolder() + "/sequence_audio_" + scenario.name + ".raw";
        std::filesystem::create_directories(build_paths::OutputFolder());
        std::remove(out.c_str());
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        // A period of 1024 frames every 40 ms: slower than real time, which
        // leaves room for a step between two writes on a busy machine.
        setenv("SDL_DISKAUDIODELAY", "40", 1);

        m_image = audio_started::MakeSoundImage({{"tone.wav"}}, {Tone()});
        Audio_LoadSOND(m_image.sond);
        Audio_LoadAUDO(m_image.audo);
        Audio_Startup();
        if (!Audio_DeviceUp() || Audio_GetOutputSampleRate() != kRate) {
            ADD_FAILURE() << "no disk device at " << kRate << " Hz";
            return {};
        }
        Runner_InstallSequenceHooks();
        scenario.build();

        // The device counts the blocks it mixed; after each it writes and
        // sleeps, and the step runs in that sleep.
        ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
        if (device == nullptr) {
            ADD_FAILURE() << "no device";
            return {};
        }
        // A step counts as late when the device mixed meanwhile, or when it
        // ended more than 5 ms after the block (the thread may have waited
        // for the processor while the device mixed).
        using Clock = std::chrono::steady_clock;
        *late = false;
        uint64_t seen = device->blocksRendered.load();
        Clock::time_point mixed = Clock::now();
        // Two blocks mixed between steps count as late as well.
        const auto waitBlock = [&] {
            const auto deadline = Clock::now() + std::chrono::seconds(5);
            while (device->blocksRendered.load() == seen && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            const uint64_t now = device->blocksRendered.load();
            if (now != seen + 1) *late = true;
            seen = now;
            mixed = Clock::now();
        };
        waitBlock();
        waitBlock();
        *late = false;
        for (int32_t period = 0; period < scenario.steps + 4; ++period) {
            waitBlock();
            if (period < scenario.steps) scenario.step(period);
            Audio_Update();
            if (device->blocksRendered.load() != seen || Clock::now() - mixed > std::chrono::milliseconds(5))
                *late = true;
        }
        Audio_Shutdown();
        g_SequenceServiceHooks = SequenceServiceHooks{};
        g_SequenceAudioHooks = SequenceAudioHooks{};
        if (*late) return {};

        const std::vector<int16_t> stream = ReadRaw(out);
        size_t onset = 0;
        while (onset * 2 < stream.size() && std::abs(int32_t{stream[onset * 2]}) <= 256) ++onset;
        const size_t frames = static_cast<size_t>(scenario.window) * 1024;
        std::vector<int16_t> left;
        if (onset < kLead || (onset - kLead + frames) * 2 > stream.size()) {
            ADD_FAILURE() << scenario.name << ": no sound, or too short a render";
            return left;
        }
        for (size_t f = 0; f < frames; ++f) left.push_back(stream[(onset - kLead + f) * 2]);
        return left;
    }

    // Renders until no step ran late (at most five times).
    std::vector<int16_t> RenderInTime(const Scenario& scenario)
    {
        for (int32_t attempt = 0; attempt < 5; ++attempt) {
            bool late = false;
            std::vector<int16_t> left = Render(scenario, &late);
            if (!late) return left;
        }
        // The machine is too busy to step within the device's blocks: the
        // render says nothing about the tracks, so the test is left out.
        tooBusy = true;
        return {};
    }
    bool tooBusy = false;

    // Against tests/sequence/golden/<name>.raw: the same level, and a
    // difference well below it. The render is left in the output folder.
    void ExpectGolden(const std::vector<int16_t>& window, const char* name)
    {
        const std::string cut = build_paths::OutputFolder() + "/sequence_audio_" + name + "_window.raw";
        {
            std::ofstream file(cut, std::ios::binary);
            file.write(reinterpret_cast<const char*>(window.data()), static_cast<std::streamsize>(window.size() * 2));
        }
        const std::string goldenPath =
            std::string(CORVELLAN_GOLDEN_DIR) + "/audio_" + name + ".raw";
        const std::vector<int16_t> golden = ReadRaw(goldenPath);
        ASSERT_EQ(golden.size(), window.size()) << goldenPath << " (the render: " << cut << ")";
        std::vector<int16_t> difference(window.size());
        for (size_t i = 0; i < window.size(); ++i)
            difference[i] = static_cast<int16_t>(std::clamp(int32_t{window[i]} - golden[i], -32768, 32767));
        const double expected = Rms(golden);
        EXPECT_NEAR(Rms(window), expected, 0.05 * expected + 1.0) << name;
        EXPECT_LE(Rms(difference), 0.1 * expected + 1.0) << name;
    }

    std::vector<std::pair<std::string, std::string>> m_saved;
    audio_started::SoundImage m_image;
};

// The whole sequence plays at 60 frames a second, one step a period: one
// frame of the head is 1024 frames of sound.
CSequenceAudioTrack* AudioSequence(CSequence** made, float length, int32_t mode = SEQUENCE_PLAY_ONCE, int32_t sound = 0)
{
    CSequence* sequence = MakeSequence(length, mode, 60.0f);
    auto* track = new CSequenceAudioTrack();
    AddKey<CAudioTrackKey>(track, 10.0f, 30.0f, 1,
                           [sound](CAudioTrackKey* key, int32_t) { key->m_soundIndex = sound; });
    SetTracks(sequence, {track});
    *made = sequence;
    return track;
}

size_t Period(int32_t n) { return static_cast<size_t>(n) * 1024; }

// The level of the window's period n.
double Level(const std::vector<int16_t>& window, int32_t n)
{
    return Rms(window, kLead + Period(n), kLead + Period(n + 1));
}

// The level a period has against another when they play the tone from
// those frames on.
double LevelRatio(double frame, double otherFrame)
{
    const auto level = [](double from) {
        double energy = 0.0;
        for (int32_t f = 0; f < 1024; ++f) {
            const double at = from + f;
            const double sample = Envelope(at) * std::cos(2.0 * M_PI * 1000.0 * at / kRate);
            energy += sample * sample;
        }
        return std::sqrt(energy / 1024.0);
    };
    return level(frame) / level(otherFrame);
}

// The frames from the window's start to the last loud sample.
size_t SoundingFrames(const std::vector<int16_t>& window)
{
    size_t last = 0;
    for (size_t i = 0; i < window.size(); ++i)
        if (std::abs(int32_t{window[i]}) > 256) last = i;
    return last;
}

// A key from 10, 30 long, the head from 0.5 at a frame a step: the voice
// starts at the first step inside (10.5, half a frame into the sound),
// plays on, and is stopped at the step that reaches 40.5.
TEST_F(SequenceAudioRender, TheKeyPlaysFromTheHeadsOffsetUntilTheHeadLeavesIt)
{
    CSequence* sequence = nullptr;
    std::unique_ptr<Played> played;
    const Scenario scenario{"key", 44, 34,
                            [&] {
                                AudioSequence(&sequence, 60.0f);
                                played = std::make_unique<Played>(sequence, 0.5f);
                            },
                            [&](int32_t) { played->Step(); }};
    const std::vector<int16_t> window = RenderInTime(scenario);
    if (tooBusy) GTEST_SKIP() << "scenario: every render ran late (a busy machine)";
    ASSERT_FALSE(window.empty());
    ExpectGolden(window, "key");
    // The first period plays from half a frame (at 60 frames a second) into
    // the sound, and the sound plays on: the tenth period is 10 periods on.
    EXPECT_NEAR(Level(window, 10) / Level(window, 0), LevelRatio(400.0 + Period(10), 400.0), 0.01);
    // 30 periods of sound, the stopped voice fading out over the next, then
    // silence.
    EXPECT_GT(Level(window, 0), 1000.0);
    EXPECT_GT(Level(window, 29), 2500.0);
    EXPECT_GE(SoundingFrames(window), kLead + Period(30));
    EXPECT_LT(SoundingFrames(window), kLead + Period(31));
    EXPECT_LT(Rms(window, kLead + Period(31)), 1.0);
}

// The head set back from 15.5 to 12 (evaluated where it stands, as the
// drawing pass does after layer_sequence_headpos) restarts the voice 2 frames
// into the sound; a ping-pong sequence folding back at its end restarts it
// from the start of the sound (one frame before the key's end); a head held
// still by a speed scale of 0 restarts it every step.
TEST_F(SequenceAudioRender, JumpsReversalsAndStandstillsRestartTheVoice)
{
    CSequence* sequence = nullptr;
    std::unique_ptr<Played> played;
    const Scenario jump{"jump", 12, 12,
                        [&] {
                            AudioSequence(&sequence, 60.0f);
                            played = std::make_unique<Played>(sequence, 10.5f);
                        },
                        [&](int32_t step) {
                            if (step == 5) {
                                played->instance->m_headPosition = played->instance->m_previousHeadPosition = 12.0f;
                                played->element.changedMask |= 0x1000000000000ull;
                                played->Step(true);
                                return;
                            }
                            played->Step();
                        }};
    const std::vector<int16_t> jumped = RenderInTime(jump);
    if (tooBusy) GTEST_SKIP() << "jump: every render ran late (a busy machine)";
    ASSERT_FALSE(jumped.empty());
    ExpectGolden(jumped, "jump");
    // Each step sets what the next period plays. From 1.5 frames into the
    // sound at the first step, on to the fifth; the sixth plays from 2 frames
    // in (its own period, where the old voice fades, is left out).
    EXPECT_NEAR(Level(jumped, 4) / Level(jumped, 0), LevelRatio(1200.0 + Period(4), 1200.0), 0.01);
    EXPECT_NEAR(Level(jumped, 6) / Level(jumped, 0), LevelRatio(1600.0 + Period(1), 1200.0), 0.01);

    const Scenario bounce{"pingpong", 14, 14,
                          [&] {
                              AudioSequence(&sequence, 40.0f, SEQUENCE_PING_PONG);
                              played = std::make_unique<Played>(sequence, 33.5f);
                          },
                          [&](int32_t) { played->Step(); }};
    const std::vector<int16_t> bounced = RenderInTime(bounce);
    if (tooBusy) GTEST_SKIP() << "bounce: every render ran late (a busy machine)";
    ASSERT_FALSE(bounced.empty());
    ExpectGolden(bounced, "pingpong");
    // 24.5 frames into the sound at 34.5; the fold at the seventh step plays
    // the sound from its start, then on while the head runs back.
    EXPECT_NEAR(Level(bounced, 5) / Level(bounced, 0), LevelRatio(19600.0 + Period(5), 19600.0), 0.01);
    EXPECT_NEAR(Level(bounced, 7) / Level(bounced, 0), LevelRatio(Period(1), 19600.0), 0.01);
    EXPECT_NEAR(Level(bounced, 9) / Level(bounced, 0), LevelRatio(Period(3), 19600.0), 0.01);

    const Scenario still{"standstill", 8, 8,
                         [&] {
                             AudioSequence(&sequence, 60.0f);
                             played = std::make_unique<Played>(sequence, 10.5f);
                             played->instance->m_speedScale = 0.0f;
                         },
                         [&](int32_t) { played->Step(); }};
    const std::vector<int16_t> stood = RenderInTime(still);
    if (tooBusy) GTEST_SKIP() << "still: every render ran late (a busy machine)";
    ASSERT_FALSE(stood.empty());
    ExpectGolden(stood, "standstill");
    // Every step starts the sound again 0.5 s in (the half frame, undivided).
    EXPECT_NEAR(Level(stood, 6) / Level(stood, 2), 1.0, 0.01);
}

// The sequence's volume 0.5 and the instance's 0.5 play the key at a
// quarter of the gain; two instances of one sequence play it at once on
// emitters of their own into the track's bus, whose gain track halves their
// sum back to the level of one.
TEST_F(SequenceAudioRender, VolumesMultiplyAndTwoInstancesShareTheBus)
{
    CSequence* sequence = nullptr;
    std::unique_ptr<Played> played;
    std::unique_ptr<Played> other;
    const auto stepBoth = [&](int32_t) {
        played->Step();
        if (other) other->Step();
    };
    const Scenario full{"full", 8, 8,
                        [&] {
                            AudioSequence(&sequence, 60.0f);
                            played = std::make_unique<Played>(sequence, 10.0f);
                            other.reset();
                        },
                        stepBoth};
    const std::vector<int16_t> one = RenderInTime(full);
    if (tooBusy) GTEST_SKIP() << "full: every render ran late (a busy machine)";
    ASSERT_FALSE(one.empty());

    const Scenario quarter{"quarter", 8, 8,
                           [&] {
                               AudioSequence(&sequence, 60.0f);
                               sequence->m_volume = 0.5f;
                               played = std::make_unique<Played>(sequence, 10.0f);
                               played->instance->m_volume = 0.5f;
                               other.reset();
                           },
                           stepBoth};
    const std::vector<int16_t> quiet = RenderInTime(quarter);
    if (tooBusy) GTEST_SKIP() << "quarter: every render ran late (a busy machine)";
    ASSERT_FALSE(quiet.empty());
    ExpectGolden(quiet, "quarter");
    const double level = Rms(one, kLead + Period(1), kLead + Period(7));
    EXPECT_NEAR(Rms(quiet, kLead + Period(1), kLead + Period(7)), 0.25 * level, 0.02 * level);

    const Scenario pair{"pair", 8, 8,
                        [&] {
                            CSequenceAudioTrack* track = AudioSequence(&sequence, 60.0f);
                            auto* bus = new CSequenceAudioEffectTrack();
                            bus->m_subType = 34;
                            AddKey<CAudioEffectTrackKey>(bus, 0.0f, 60.0f, 2,
                                                         [](CAudioEffectTrackKey* key, int32_t channel) {
                                                             key->m_value = channel == 0 ? 0.0f : 0.5f;
                                                         });
                            SetSubTracks(track, {bus});
                            played = std::make_unique<Played>(sequence, 10.0f);
                            other = std::make_unique<Played>(sequence, 10.0f);
                        },
                        stepBoth};
    const std::vector<int16_t> both = RenderInTime(pair);
    if (tooBusy) GTEST_SKIP() << "pair: every render ran late (a busy machine)";
    ASSERT_FALSE(both.empty());
    ExpectGolden(both, "pair");
    EXPECT_NEAR(Rms(both, kLead + Period(1), kLead + Period(7)), level, 0.05 * level);
}

// Nine gain effect tracks: the eight that fit (gain 1) fill the bus, the
// ninth (gain 0) raises the push error and stays out of it, so the key is
// still heard; while the voice plays each step raises the assign error.
TEST_F(SequenceAudioRender, ANinthEffectTrackStaysOutOfTheBus)
{
    CSequence* sequence = nullptr;
    std::unique_ptr<Played> played;
    // Reporting an error takes longer than a period: the steps note them
    // without reporting (their texts are checked with a stand-in for the
    // sound services).
    std::vector<bool> raised;
    const Scenario nine{"nine", 8, 8,
                        [&] {
                            CSequenceAudioTrack* track = AudioSequence(&sequence, 60.0f);
                            // Each add puts the track in front: the first made comes last.
                            for (int32_t i = 0; i < 9; ++i) {
                                auto* gain = new CSequenceAudioEffectTrack();
                                gain->m_subType = 38;
                                AddKey<CAudioEffectTrackKey>(gain, 0.0f, 60.0f, 2,
                                                             [i](CAudioEffectTrackKey* key, int32_t channel) {
                                                                 key->m_value = channel == 1 && i > 0 ? 1.0f : 0.0f;
                                                             });
                                track->AddSubTrack(gain);
                            }
                            played = std::make_unique<Played>(sequence, 7.5f);
                            raised.clear();
                        },
                        [&](int32_t) {
                            ErrorSuppressScope noted;
                            played->Step();
                            raised.push_back(g_ErrorPending);
                        }};
    const std::vector<int16_t> window = RenderInTime(nine);
    if (tooBusy) GTEST_SKIP() << "nine: every render ran late (a busy machine)";
    ASSERT_FALSE(window.empty());
    ExpectGolden(window, "nine");
    EXPECT_NEAR(Level(window, 2) / Level(window, 0), LevelRatio(400.0 + Period(2), 400.0), 0.01);
    // The push error at the first step (before the key), then the assign
    // error at every step of the key.
    EXPECT_EQ(raised, (std::vector<bool>{true, false, true, true, true, true, true, true}));
}

// A play that fails (the key names no sound yet) leaves the voice -1, and
// the next step plays: the key from 34.5 to 40 is heard one period less.
TEST_F(SequenceAudioRender, AFailedPlayIsTriedAgainTheNextStep)
{
    CSequence* sequence = nullptr;
    std::unique_ptr<Played> played;
    CSequenceAudioTrack* track = nullptr;
    int32_t voiceAfterFailure = 0;
    const Scenario retried{
        "retried", 10, 8,
        [&] {
            track = AudioSequence(&sequence, 60.0f, SEQUENCE_PLAY_ONCE, 5);
            played = std::make_unique<Played>(sequence, 33.5f);
        },
        [&](int32_t step) {
            played->Step();
            if (step == 0) {
                voiceAfterFailure = played->instance->m_pEvalRoot->m_values.voiceId;
                static_cast<CAudioTrackKey*>(TrackKey_FirstChannelEntry(Store(track)->m_pKeyframes[0]))->m_soundIndex =
                    0;
            }
        }};
    const std::vector<int16_t> window = RenderInTime(retried);
    if (tooBusy) GTEST_SKIP() << "retried: every render ran late (a busy machine)";
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(voiceAfterFailure, -1);
    ExpectGolden(window, "retried");
    EXPECT_GE(SoundingFrames(window), kLead + Period(5));
    EXPECT_LT(SoundingFrames(window), kLead + Period(6));
}

// Without audio the wrappers make no emitter, bus or effect: nothing plays
// and the effect tracks are left alone.
TEST_F(SequenceAudioRender, WithoutAudioNothingIsMadeAndTheEffectTracksAreLeftAlone)
{
    g_RunnerOptions.audioDisabled = true;
    Runner_InstallSequenceHooks();
    CSequence* sequence = nullptr;
    CSequenceAudioTrack* track = AudioSequence(&sequence, 60.0f);
    auto* bus = new CSequenceAudioEffectTrack();
    bus->m_subType = 34;
    auto* reverb = new CSequenceAudioEffectTrack();
    reverb->m_subType = 44;
    SetSubTracks(track, {bus, reverb});
    Played played(sequence, 12.0f);
    played.Step();
    played.Step();
    EXPECT_EQ(played.instance->m_pAudioMap->Count(), 0);
    EXPECT_EQ(track->m_pBusStruct, nullptr);
    EXPECT_EQ(reverb->m_pEffectStruct, nullptr);
    EXPECT_EQ(played.instance->m_pEvalRoot->m_values.voiceId, -1);
    g_RunnerOptions.audioDisabled = false;
}

}  // namespace sequence_audio_render_test
