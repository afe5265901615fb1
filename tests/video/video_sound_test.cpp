// A clip's sound through the audio layer's play queue (null device): the
// queue receives the resampled samples, the volume is the queue's gain, the
// video clock follows what the queue has played, and the queue goes with
// the player.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "runner/audio/audio_control.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/sound_data.h"
#include "runner/collections/async_queue.h"
#include "runner/video/video_draw.h"
#include "runner/video/video_player.h"
#include "tests/audio/audio_started.h"
#include "tests/video/video_clip.h"

namespace video_sound_test {

class VideoSoundTest : public audio_started::AudioStarted {
protected:
    void SetUp() override
    {
        AudioStarted::SetUp();
        folder = std::filesystem::temp_directory_path() /
                 ("video_sound_test_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        Video_Shutdown();
        AsyncEvent_DropPosted();
        std::filesystem::remove_all(folder);
        AudioStarted::TearDown();
    }

    // A 16 x 8 clip at 25 frames a second with mono sound at 16 kHz.
    std::string Clip(const char* name, int32_t frames)
    {
        const std::string path = (folder / name).string();
        EXPECT_TRUE(video_clip::Write(path, 16, 8, frames, 25, 16000)) << path;
        return path;
    }

    static bool Pump(const std::function<bool()>& condition, int32_t limitMs = 5000)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            Video_Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    static int32_t State() { return Video_Player() != nullptr ? Video_Player()->state.load() : -1; }

    static uint32_t Source()
    {
        const AudioVoice* voice = Audio_FindVoiceOfSound(Video_AudioQueue());
        return voice != nullptr ? Voice_Source(voice) : 0;
    }

    audio_started::Captured quiet;
    std::filesystem::path folder;
};

TEST_F(VideoSoundTest, TheQueueReceivesStereoSamplesAndItsGainIsTheVolume)
{
    Video_Open(Clip("a.mkv", 50).c_str());
    ASSERT_NE(Video_Player(), nullptr);
    // No queue yet: the request waits for the frame's step.
    Video_SetVolume(0.25);
    EXPECT_EQ(Video_GetVolume(), 1.0);
    ASSERT_TRUE(Pump([] { return Video_GetStatus() == 2 && Source() != 0 && !Video_Player()->audioSlices.empty(); }));
    const int32_t queue = Video_AudioQueue();
    const SoundData* record = Audio_GetSound(queue);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->isPlayQueue, 1);
    EXPECT_EQ(record->sampleRate, 16000);
    EXPECT_EQ(Video_GetVolume(), 0.25);

    int32_t queued = 0;
    alGetSourcei(Source(), AL_BUFFERS_QUEUED, &queued);
    EXPECT_GT(queued, 0);
    {
        // Mono became stereo: both channels carry the level (less the centre mix).
        const VideoPlayer::AudioSlice& slice = Video_Player()->audioSlices.back();
        ASSERT_GE(slice.bytes.size(), 4u);
        const auto* samples = reinterpret_cast<const int16_t*>(slice.bytes.data());
        EXPECT_EQ(samples[0], samples[1]);
        EXPECT_GT(samples[0], video_clip::kSoundLevel / 2);
        EXPECT_LE(samples[0], video_clip::kSoundLevel);
    }

    Video_SetVolume(0.5);
    EXPECT_EQ(Video_GetVolume(), 0.5);
    EXPECT_FLOAT_EQ(Audio_GetGain(queue), 0.5f);
}

TEST_F(VideoSoundTest, TheClockFollowsWhatTheQueueHasPlayed)
{
    Video_Open(Clip("b.mkv", 100).c_str());
    ASSERT_TRUE(Pump([] { return Source() != 0 && Video_GetPositionMs() > 100.0; }));
    // The sound stops under the video: so does its clock.
    AudioVoice* voice = Audio_FindVoiceOfSound(Video_AudioQueue());
    Audio_PauseVoice(voice);
    Video_Update();
    const double stalled = Video_GetPositionMs();
    Pump([] { return false; }, 300);
    EXPECT_LT(Video_GetPositionMs(), stalled + 60.0);
    EXPECT_EQ(Video_GetStatus(), 2);

    Audio_ResumeVoice(voice);
    EXPECT_TRUE(Pump([&] { return Video_GetPositionMs() > stalled + 200.0; }));
}

TEST_F(VideoSoundTest, TheClipEndsAfterItsSoundPausingPausesItAndTheQueueGoesWithThePlayer)
{
    Video_Open(Clip("c.mkv", 5).c_str());  // 200 ms
    ASSERT_TRUE(Pump([] { return Video_AudioQueue() >= 0; }));
    const int32_t queue = Video_AudioQueue();
    ASSERT_TRUE(Pump([] { return State() == VIDEO_FINISHED; }));
    EXPECT_EQ(Video_AudioQueue(), -1);
    EXPECT_EQ(Audio_GetSound(queue), nullptr);
    EXPECT_TRUE(Video_Player()->audioSlices.empty());

    // Pausing pauses the sound; the position stands while paused.
    Video_Open(Clip("d.mkv", 50).c_str());
    ASSERT_TRUE(Pump([] { return Video_GetStatus() == 2 && Source() != 0; }));
    Video_Pause();
    ASSERT_TRUE(Pump([] { return Video_GetStatus() == 3; }));
    Video_Update();
    // On a slow machine the queue can run dry before the pause, and its
    // voice stop or end: as silent as a paused one.
    if (const uint32_t source = Source(); source != 0) {
        int32_t sourceState = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &sourceState);
        EXPECT_TRUE(sourceState == static_cast<int32_t>(AL_PAUSED) ||
                    sourceState == static_cast<int32_t>(AL_STOPPED))
            << sourceState;
    }
    Video_Close();
    ASSERT_TRUE(Pump([] { return State() == VIDEO_FINISHED; }));
    EXPECT_EQ(Video_AudioQueue(), -1);
}

TEST_F(VideoSoundTest, ALoopStartsItsSoundAfreshInANewQueue)
{
    Video_Open(Clip("e.mkv", 5).c_str());  // 200 ms
    Video_EnableLoop(true);
    const auto queuesMade = [this] {
        const std::string text = quiet.Text();
        int32_t count = 0;
        for (size_t at = text.find("create queue"); at != std::string::npos; at = text.find("create queue", at + 1))
            ++count;
        return count;
    };
    ASSERT_TRUE(Pump([&] { return queuesMade() >= 3 && Source() != 0; }));
    EXPECT_EQ(Audio_SoundTable(SoundTable::PlayQueue).size() -
                  std::count(Audio_SoundTable(SoundTable::PlayQueue).begin(),
                             Audio_SoundTable(SoundTable::PlayQueue).end(), nullptr),
              1u)
        << "each loop lets the sound before it go";
    EXPECT_LT(Video_GetPositionMs(), 210.0);
    EXPECT_EQ(Video_GetStatus(), 2);
}

}  // namespace video_sound_test
