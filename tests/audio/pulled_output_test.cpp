// The pulled output: the library mixes only the frames its owner pulls, on
// the owner's thread, whatever the clock does in between.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/audio/audio_groups.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/ogg/ogg_channel_group.h"
#include "runner/audio/sound_assets.h"
#include "runner/core/console.h"
#include "runner/overlay/overlay_audio.h"
#include "tests/audio/audio_started.h"
#include "tests/support/runner_fixture.h"

namespace pulled_output_test {

int64_t s_now = 5'000'000'000;
int64_t FakeNow() { return s_now; }

class PulledOutput : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        s_now = 5'000'000'000;
        Audio_SetPulledOutput(&FakeNow);
        Audio_Startup();
    }
    void TearDown() override
    {
        Audio_Shutdown();
        Device_SetPulled(false);
        OggStreams_SetPolling(false);
        AudioGroupManager_SetInlineLoading(false);
        AudioClock_Set(nullptr);
    }

    // A non-spatial source playing a second of a constant at half scale.
    uint32_t PlayConstant()
    {
        m_samples.assign(48000, 16384);
        alGenBuffers(1, &m_buffer);
        alBufferData(m_buffer, AL_FORMAT_MONO16, m_samples.data(), static_cast<int32_t>(m_samples.size() * 2), 48000);
        uint32_t source = 0;
        alGenSources(1, &source);
        alSourcei(source, AL_BUFFER, static_cast<int32_t>(m_buffer));
        alSourcei(source, AL_SOURCE_NON_SPATIAL, 1);
        alSourcePlay(source);
        return source;
    }

    std::vector<int16_t> m_samples;
    uint32_t m_buffer = 0;
};

TEST_F(PulledOutput, MixesExactlyTheFramesPulledAndNoneWhileTheClockMoves)
{
    ASSERT_EQ(Audio_PulledOutputRate(), 48000u);
    const uint32_t source = PlayConstant();
    // A second of the clock without a pull: the source stands.
    s_now += 1'000'000'000;
    int32_t offset = -1;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 0);

    std::vector<int16_t> block(2 * 801, 0);
    ASSERT_TRUE(Audio_PullOutput(block.data(), 799));
    ASSERT_TRUE(Audio_PullOutput(block.data(), 801));
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 1600);
    // Both channels carry the constant once the start's ramp is past.
    EXPECT_GT(block[2 * 800], 4000);
    EXPECT_GT(block[2 * 800 + 1], 4000);
    // The streams are serviced by the tick, not by a thread of their own.
    EXPECT_TRUE(OggStreams_Polling());
}

TEST_F(PulledOutput, NothingIsWrittenWithoutAPulledDevice)
{
    Audio_Shutdown();
    EXPECT_EQ(Audio_PulledOutputRate(), 0u);
    int16_t block[4] = {7, 7, 7, 7};
    EXPECT_FALSE(Audio_PullOutput(block, 2));
    for (int16_t sample : block) EXPECT_EQ(sample, 7);
}

// The overlay's Audio window lists the library's sources as the audio core
// sees them: the sound a source plays, and how far into its buffer it is.
TEST_F(PulledOutput, TheAudioWindowListsEachSourceWithItsSoundAndPosition)
{
    const audio_started::SoundImage image = audio_started::MakeSoundImage(
        {{"hum.wav", 0, 1.0f, 0, 0}}, {audio_test_support::MakeWav(1, 1, 8000, 16, 16000)});
    Audio_LoadSOND(image.sond);
    Audio_LoadAUDO(image.audo);
    Audio_CreateGroupBuffers(0);
    SoundPlayParams params;
    params.sound = 0;
    ASSERT_GT(Audio_PlaySound(params), 0);
    std::vector<int16_t> block(2 * 4800, 0);
    ASSERT_TRUE(Audio_PullOutput(block.data(), 4800));  // a tenth of a second: 800 of the 8000 frames

    std::vector<OverlayVoice> playing;
    for (const OverlayVoice& voice : OverlayAudio_Voices())
        if (voice.state == 1) playing.push_back(voice);
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].bufferName, "hum.wav");
    EXPECT_NEAR(playing[0].position, 800, 2);
    EXPECT_FLOAT_EQ(playing[0].fraction, static_cast<float>(playing[0].position) / 8000.0f);
    EXPECT_EQ(OverlayAudio_Voices().size(), 128u);
}

}  // namespace pulled_output_test
