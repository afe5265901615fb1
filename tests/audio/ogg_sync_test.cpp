// Streams made from Ogg files at run time and sync groups: stream ids and
// their deletion, refusals of the sync groups, their mixing and their play
// until the longest track ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/audio/audio_control.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/ogg/ogg_sync_group.h"
#include "runner/audio/ogg_audio.h"
#include "runner/audio/sound_assets.h"
#include "runner/core/error/error.h"
#include "tests/audio/audio_started.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/ogg_fixtures.h"

namespace ogg_sync_test {

using audio_started::Captured;

// Drives sync groups and streams through the same cycle in each timed test: start something, call
// Audio_Update through this helper until a condition holds, then check the settled state. The
// condition is read after a tick, so at least one tick runs, and a false return means six seconds
// went by without it. Workers run beside the test, which is why state that a worker changes is
// waited for and not read straight after the call. Each fixture starts the audio first, and group
// and stream ids are slots that later creations take again.
bool TickUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    while (std::chrono::steady_clock::now() < end) {
        Audio_Update();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return false;
}

TEST(OggSyncMix, MixingRampsTheGainAndSaturates)
{
    // Sample by sample: 100 + 100 is 200; 32000 + 1500 is 33500 and saturates to 32767; -32000 -
    // 1000 is -33000 and saturates to -32767, not -32768, so the range is symmetric; 0 + 250 stays
    // 250.
    int16_t destination[4] = {100, 32000, -32000, 0};
    const int16_t source[4] = {100, 2000, -2000, 1000};
    // The gain moves from 1 to 0 across the four samples: 1, 0.75, 0.5, 0.25.
    OggSyncGroup_MixInto(destination, source, 4, 1.0f, 0.0f);
    EXPECT_EQ(destination[0], 200);
    EXPECT_EQ(destination[1], 32767);
    EXPECT_EQ(destination[2], -32767);
    EXPECT_EQ(destination[3], 250);

    // A gain past what an int holds saturates on the sample's own side.
    const struct {
        float gain;
        int16_t mixed[4];
    } cases[] = {{1.0e30f, {32767, -32767, 0, 32767}},
                 {-1.0e30f, {-32767, 32767, 0, -32767}},
                 {NAN, {-32767, -32767, -32767, -32767}}};
    // Start and end gain are equal, so no ramp hides the saturation. With 1e30 the silent third
    // sample stays 0, while NaN times 0 is still NaN and lands on the lower limit like the others.
    for (const auto& c : cases) {
        int16_t into[4] = {0, 0, 0, 5};
        const int16_t from[4] = {3, -3, 0, 1};
        OggSyncGroup_MixInto(into, from, 4, c.gain, c.gain);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(into[i], c.mixed[i]) << c.gain << " " << i;
    }
}

// Sound 0 a WAV; 1 a 48000 Hz tone; 2 and 3 tones of one and two seconds at
// 44100 Hz, all kept compressed.
class SyncGroups : public audio_started::AudioStarted {
protected:
    void SetUp() override
    {
        // The base starts the audio, which must run before the group buffers are created below.
        AudioStarted::SetUp();
        std::vector<std::vector<uint8_t>> images = {audio_test_support::MakeWav(1, 1, 8000, 16, 800),
                                                    ogg_fixtures::Load(1, 48000, 48000),
                                                    ogg_fixtures::Load(1, 44100, 44100),
                                                    ogg_fixtures::Load(1, 44100, 88200)};
        for (const std::vector<uint8_t>& image : images) ASSERT_FALSE(image.empty());
        // The last number of each entry picks its image from the list, so the two orders must stay
        // in step.
        m_image = audio_started::MakeSoundImage({{"click.wav", 0, 1.0f, 0, 0},
                                                 {"high.ogg", 102, 1.0f, 0, 1},
                                                 {"short.ogg", 102, 1.0f, 0, 2},
                                                 {"long.ogg", 102, 1.0f, 0, 3}},
                                                images);
        Audio_LoadSOND(m_image.sond);
        Audio_LoadAUDO(m_image.audo);
        Audio_CreateGroupBuffers(0);
    }
    // Held by the fixture so that the chunk bytes outlive the test body and TearDown, whatever the
    // loads keep pointing at.
    audio_started::SoundImage m_image;
};

TEST_F(SyncGroups, FreedSlotsAreReusedFirst)
{
    EXPECT_EQ(OVAL_SyncGroupCreate(false), 0);
    EXPECT_EQ(OVAL_SyncGroupCreate(false), 1);
    EXPECT_EQ(OVAL_SyncGroupCreate(true), 2);
    Audio_SyncGroupDestroy(0);
    Audio_SyncGroupDestroy(1);
    // Both 0 and 1 are free here: the lowest one is taken, neither the last one freed nor a new
    // slot 3.
    EXPECT_EQ(OVAL_SyncGroupCreate(false), 0);
}

TEST_F(SyncGroups, TracksThatCannotJoinAreRefused)
{
    const int32_t group = OVAL_SyncGroupCreate(false);
    struct Case {
        int32_t sound;
        int32_t result;
        std::string message;
    };
    // The rows share one group and depend on their order. The refused rows take no track index,
    // the first accepted track fixes the group's rate at 48000 Hz, and the same sound may join
    // again. The fifth track gets index 4 along with the warning, not -1.
    const Case cases[] = {
        {7, -1, "Error: no sound exists for soundid 7\n"},
        {0, -1, "Error: cannot play uncompressed sounds in a sync group\n"},
        {1, 0, ""},
        {2, -1,
         "Error: Cannot mix assets of differing sample rates in a sync group.\nNote: Sync group 0 uses assets with a "
         "sample rate of 48000Hz, but asset short has a sample rate of 44100Hz\n"},
        {1, 1, ""},
        {1, 2, ""},
        {1, 3, ""},
        {1, 4, "Warning: Audio sync groups cannot contain more than 4 tracks.\n"},
    };
    for (const Case& c : cases) {
        // Captured anew for each row, so an empty message can demand that this one call printed
        // nothing.
        Captured console;
        EXPECT_EQ(Audio_PlayInSyncGroup(group, c.sound), c.result) << c.sound;
        if (c.message.empty())
            EXPECT_EQ(console.Text(), "") << c.sound;
        else
            EXPECT_NE(console.Text().find(c.message), std::string::npos) << console.Text();
    }
}

TEST_F(SyncGroups, AGroupPlaysUntilItsLongestTrackEndsAndCountsAsPlayingWhilePaused)
{
    const int32_t group = OVAL_SyncGroupCreate(false);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 2), 0);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 3), 1);
    // Adding tracks does not start the group; only the start below does.
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
    Audio_SyncGroupStart(group);
    ASSERT_TRUE(TickUntil([&] { return Audio_SyncGroupIsPlaying(group); }));
    Audio_SyncGroupPause(group);
    ASSERT_TRUE(TickUntil([&] { return Audio_SyncGroupIsPaused(group); }));
    // Paused and playing are separate answers: a paused group has not ended, so both are true at
    // once.
    EXPECT_TRUE(Audio_SyncGroupIsPlaying(group));
    Audio_SyncGroupResume(group);
    ASSERT_TRUE(TickUntil([&] { return !Audio_SyncGroupIsPaused(group); }));
    // Past the shorter track's end the group still plays.
    ASSERT_TRUE(TickUntil([&] { return Audio_SyncGroupGetTrackPos(group) > 1.2f; }));
    // The shorter track ends at 1.0 s and the longer at 2.0 s, so a position just past 1.2 s
    // leaves about 0.8 s in which this check holds.
    EXPECT_TRUE(Audio_SyncGroupIsPlaying(group));
    ASSERT_TRUE(TickUntil([&] { return !Audio_SyncGroupIsPlaying(group); }));
    // No group has been chosen for the debug view yet, so it has no channels to count.
    EXPECT_EQ(Audio_SyncGroupDebugChannels(), 0);
    Audio_SyncGroupDebug(group);
    SyncGroupDebugInfo info;
    // A result of 0 means the view found a group. The group has ended by now, yet both of its
    // tracks are still listed.
    EXPECT_EQ(Audio_SyncGroupDebugInfo(info), 0);
    EXPECT_EQ(info.channelCount, 2);
    ASSERT_EQ(info.channels.size(), 2u);
    EXPECT_EQ(info.channels[1].name, "long.ogg");
    EXPECT_EQ(info.channels[1].rate, 44100);
}

TEST_F(SyncGroups, AGroupDestroyedWhilePlayingJoinsItsWorker)
{
    const int32_t group = OVAL_SyncGroupCreate(true);
    Audio_PlayInSyncGroup(group, 3);
    Audio_SyncGroupStart(group);
    ASSERT_TRUE(TickUntil([&] { return Audio_SyncGroupIsPlaying(group); }));
    Audio_SyncGroupDebug(group);
    Audio_SyncGroupDestroy(group);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
    // -1 stands for no group, which keeps it apart from a group at position 0.
    EXPECT_EQ(Audio_SyncGroupGetTrackPos(group), -1.0f);
    // The debug view keeps the index: without a group there it shows none,
    // and the next group made in that slot is the one it shows.
    SyncGroupDebugInfo info;
    EXPECT_EQ(Audio_SyncGroupDebugInfo(info), 1);
    EXPECT_EQ(info.debugIndex, group);
    // The debug checks after this rely on the new group landing in the freed slot, hence the
    // assertion.
    ASSERT_EQ(OVAL_SyncGroupCreate(false), group);
    EXPECT_EQ(Audio_SyncGroupDebugInfo(info), 0);
    EXPECT_EQ(info.debugIndex, group);
    Audio_SyncGroupDebug(-1);
}

// Loads no game data: the sounds in these tests come from files opened at run time.
class Streams : public audio_started::AudioStarted {};

TEST_F(Streams, IdsStartAt300000AndComeBackOnceTheRecordIsDeleted)
{
    const std::string path = ogg_fixtures::Path(1, 44100, 44100);
    EXPECT_EQ(Audio_CreateStreamRecord(path.c_str()), 300000);
    // The same file opened twice makes two records, each with its own id.
    EXPECT_EQ(Audio_CreateStreamRecord(path.c_str()), 300001);
    EXPECT_NEAR(Audio_GetSoundLength(300001), 1.0f, 1e-4f);
    {
        Captured console;
        EXPECT_EQ(Audio_DestroyStream(200000), -1);
        EXPECT_EQ(console.Text(), "audio_destroy_stream : Invalid stream id: 200000\n");
    }
    EXPECT_EQ(Audio_DestroyStream(300000), 1);
    // The id is refused a second time even before a tick has run, and the lookup below already
    // gives null.
    EXPECT_EQ(Audio_DestroyStream(300000), -1);
    EXPECT_EQ(Audio_GetSound(300000), nullptr);
    // The record leaves its slot in a tick, not in the destroy call, so the id can be given out
    // again only after this.
    Audio_Update();
    EXPECT_EQ(Audio_CreateStreamRecord(path.c_str()), 300000);
}

TEST_F(Streams, AStreamDestroyedWhilePlayingStopsAtOnceAndGoesInALaterTick)
{
    // Ten seconds of sound, longer than TickUntil waits, so the stream cannot simply run out and
    // pass the checks below.
    const std::string path = ogg_fixtures::Path(2, 44100, 441000);
    const int32_t stream = Audio_CreateStreamRecord(path.c_str());
    SoundPlayParams params;
    params.sound = stream;
    int32_t voice = -1;
    {
        ErrorSuppressScope suppressed;
        voice = Audio_PlaySound(params);
    }
    ASSERT_GT(voice, 0);
    // A position above zero shows that the stream is really under way before it is destroyed.
    ASSERT_TRUE(TickUntil([&] { return Audio_GetTrackPosition(voice) > 0.0f; }));
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    EXPECT_FALSE(Audio_IsPlaying(voice));
    // Slot 0 belongs to id 300000. The voice already counts as stopped while the record is still
    // in the table.
    EXPECT_NE(Audio_SoundTable(SoundTable::Stream)[0], nullptr);
    ASSERT_TRUE(TickUntil([] { return Audio_SoundTable(SoundTable::Stream)[0] == nullptr; }));
}

TEST_F(Streams, AMissingFileIsARuntimeError)
{
    ErrorSuppressScope suppressed;
    // Cleared first, so that a true value afterwards comes from this call. Unlike
    // Audio_CreateStreamRecord, which gives an id even for a missing file, this call refuses it.
    g_ErrorPending = false;
    EXPECT_EQ(Audio_CreateStream("no_such_stream.ogg"), -1);
    EXPECT_TRUE(g_ErrorPending);
}

}  // namespace ogg_sync_test
