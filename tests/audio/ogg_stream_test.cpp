// Stream channels: the decode of one channel with loop points, sounds kept
// compressed playing through their channel groups on the worker threads,
// seeking, files that do not open, slots without a stream channel, and
// groups destroyed while their workers run.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/audio/audio_control.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/ogg/ogg_channel.h"
#include "runner/audio/ogg/ogg_channel_group.h"
#include "runner/audio/ogg/ogg_decoder.h"
#include "runner/audio/ogg_audio.h"
#include "runner/audio/sound_assets.h"
#include "runner/audio/sound_data.h"
#include "runner/core/error/error.h"
#include "tests/audio/audio_started.h"
#include "tests/audio/ogg_fixtures.h"

namespace ogg_stream_test {

using audio_started::Captured;

TEST(OggDecoderTexts, ResultCodesHaveTheirTexts)
{
    EXPECT_STREQ(Ogg_ErrorText(-2), "Unknown return/error code.");
    EXPECT_STREQ(Ogg_ErrorText(-132), "Bitstream/page/packet is not Vorbis data.");
    EXPECT_STREQ(Ogg_ErrorText(-1), "The call returned a 'false' status.");
    EXPECT_STREQ(Ogg_ErrorText(0), "Unknown return/error code.");
}

// Runs the audio tick until the condition holds or five seconds pass.
bool TickUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        Audio_Update();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return false;
}

// Sounds 0.. kept compressed (kind 102) in the game data, one per fixture.
class OggStreams : public audio_started::AudioStarted {
protected:
    struct Tone {
        int channels;
        long rate;
        int frames;
    };
    void Load(const std::vector<Tone>& tones)
    {
        std::vector<audio_started::SoundSpec> sounds;
        std::vector<std::vector<uint8_t>> images;
        for (size_t i = 0; i < tones.size(); ++i) {
            images.push_back(ogg_fixtures::Load(tones[i].channels, tones[i].rate, tones[i].frames));
            ASSERT_FALSE(images.back().empty()) << ogg_fixtures::Path(tones[i].channels, tones[i].rate, tones[i].frames);
            sounds.push_back({"tone" + std::to_string(i) + ".ogg", 102, 1.0f, 0, static_cast<uint32_t>(i)});
        }
        m_image = audio_started::MakeSoundImage(sounds, images);
        Audio_LoadSOND(m_image.sond);
        Audio_LoadAUDO(m_image.audo);
        Audio_CreateGroupBuffers(0);
    }
    static int32_t Play(int32_t sound, bool loop = false)
    {
        SoundPlayParams params;
        params.sound = sound;
        params.loop = loop ? 1 : 0;
        return Audio_PlaySound(params);
    }
    static int32_t SourceState(int32_t voiceId)
    {
        int32_t state = 0;
        alGetSourcei(Voice_Source(Audio_FindVoice(voiceId)), AL_SOURCE_STATE, &state);
        return state;
    }
    audio_started::SoundImage m_image;
};

TEST_F(OggStreams, ALoopingChannelWrapsAtItsLoopEndAndRecordsTheJump)
{
    Load({{1, 44100, 132300}});
    SOggChannel channel;
    ASSERT_TRUE(SOggChannel_Init(channel, -1));
    channel.sound = Audio_GetSound(0);
    ASSERT_TRUE(SOggChannel_OpenMemory(channel, nullptr));
    channel.channels = channel.decoder.Channels();
    channel.rate = channel.decoder.Rate();
    channel.total = channel.decoder.PcmTotal();
    ASSERT_EQ(channel.total, 132300);
    channel.loopEnd = channel.total;
    SOggChannel_SetLoopEnd(channel, 2.0);
    SOggChannel_SetLoopStart(channel, 1.0);
    EXPECT_EQ(channel.loopStart, 44100);
    EXPECT_EQ(channel.loopEnd, 88200);
    // Mono halves hold 8192 frames: the eleventh block (frames 81920..) meets
    // the loop end 6280 frames in and goes on from 44100.
    for (int block = 0; block < 11; ++block) {
        ASSERT_EQ(SOggChannel_FillBuffer(channel, nullptr, channel.buffers[block % 2], true), 16384) << block;
        const OggBufferRecord* record = SOggChannel_Record(channel, channel.recordCount - 1);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->start, 8192 * block);
        if (block < 10) {
            EXPECT_TRUE(record->markers.empty()) << block;
        }
    }
    const OggBufferRecord* wrapped = SOggChannel_Record(channel, channel.recordCount - 1);
    ASSERT_EQ(wrapped->markers.size(), 1u);
    EXPECT_EQ(wrapped->markers[0].frame, 88200 - 81920);
    EXPECT_EQ(wrapped->markers[0].position, 44100);
    EXPECT_EQ(channel.position, 44100 + (8192 - (88200 - 81920)));
    // Without the loop the decode runs on to the end and then gives nothing.
    int64_t bytes = 0;
    while (const int32_t filled = SOggChannel_FillBuffer(channel, nullptr, channel.buffers[0], false)) bytes += filled;
    EXPECT_EQ(channel.position, 132300);
}

// A channel started on a source that still plays cannot take its buffer
// off: the start reports the library's error to its group.
TEST_F(OggStreams, AStartOnASourceThatStillPlaysReportsTheDetachError)
{
    Load({{1, 22050, 11025}});
    uint32_t source = 0;
    alGenSources(1, &source);
    uint32_t buffer = 0;
    alGenBuffers(1, &buffer);
    const std::vector<int16_t> silence(22050, 0);
    alBufferData(buffer, AL_FORMAT_MONO16, silence.data(), static_cast<int32_t>(silence.size() * 2), 22050);
    alSourcei(source, AL_BUFFER, static_cast<int32_t>(buffer));
    alSourcePlay(source);
    ASSERT_EQ(alGetError(), AL_NO_ERROR);

    SOggChannel channel;
    ASSERT_TRUE(SOggChannel_Init(channel, source));
    channel.sound = Audio_GetSound(0);
    OggHost host;
    ASSERT_TRUE(SOggChannel_OpenMemory(channel, &host));
    SOggChannel_Start(channel, &host);
    EXPECT_EQ(std::string(host.errorText).rfind("AL Error a003 detaching buffer", 0), 0u) << host.errorText;
    EXPECT_EQ(std::string(host.errorText).find("set looping"), std::string::npos) << host.errorText;
    SOggChannel_Stop(channel, &host);
    alGetError();
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
}

TEST_F(OggStreams, LoopPointsClampToTheStream)
{
    SOggChannel channel;
    channel.rate = 100;
    channel.total = 1000;
    struct Case {
        double end, start;
        int64_t loopEnd, loopStart;
    };
    // An end of 0 is the whole stream; past it, the stream's end; a start
    // at or after the end sits one frame before it.
    // Seconds whose frame count no 64-bit int holds (or no number) count as
    // the lowest one, as the processor converts them.
    const Case cases[] = {{0.0, 2.0, 1000, 200}, {50.0, 0.5, 1000, 50}, {3.0, 5.0, 300, 299},
                          {4.0, -1.0, 400, 0},   {NAN, NAN, 1, 0},      {1e300, 0.5, 1, 0}};
    for (const Case& c : cases) {
        channel.loopStart = 0;
        channel.loopEnd = 0;
        SOggChannel_SetLoopEnd(channel, c.end);
        SOggChannel_SetLoopStart(channel, c.start);
        EXPECT_EQ(channel.loopEnd, c.loopEnd) << c.end;
        EXPECT_EQ(channel.loopStart, c.loopStart) << c.start;
    }
}

TEST_F(OggStreams, ACompressedSoundPlaysThroughItsChannelToTheEnd)
{
    Load({{1, 22050, 11025}});
    const int32_t voice = Play(0);
    ASSERT_EQ(voice, 400001);
    EXPECT_TRUE(Audio_IsPlaying(voice));
    EXPECT_EQ(COggAudio_GroupChannels(0), 32);
    // The worker decodes into the channel's buffers, queued on the voice's
    // source at the stream's rate.
    ASSERT_TRUE(TickUntil([&] { return SourceState(voice) == static_cast<int32_t>(AL_PLAYING); }));
    int32_t queued = 0;
    alGetSourcei(Voice_Source(Audio_FindVoice(voice)), AL_BUFFERS_QUEUED, &queued);
    EXPECT_GE(queued, 1);
    EXPECT_NEAR(Audio_GetSoundLength(0), 0.5f, 1e-4f);
    // Half a second later the channel has run out and the voice is released.
    ASSERT_TRUE(TickUntil([&] { return Audio_FindVoice(voice) == nullptr; }));
    EXPECT_FALSE(Audio_IsPlaying(voice));
}

// A looping stream that starts past its loop end plays on to the end of the
// stream and then ends, as a looping buffered sound does; it does not wrap.
TEST_F(OggStreams, ALoopingStreamPastItsLoopEndPlaysToTheEndAndStops)
{
    Load({{1, 44100, 44100}});
    Audio_SetLoopEnd(0, 0.25);
    ASSERT_DOUBLE_EQ(Audio_GetLoopEnd(0), 0.25);
    SoundPlayParams params;
    params.sound = 0;
    params.loop = 1;
    params.offset = 0.75;
    const int32_t voice = Audio_PlaySound(params);
    ASSERT_GT(voice, 0);
    EXPECT_TRUE(Audio_GetLoop(voice));
    ASSERT_TRUE(TickUntil([&] { return Audio_FindVoice(voice) == nullptr; }));
    EXPECT_FALSE(Audio_IsPlaying(voice));
}

TEST_F(OggStreams, ASeekWhilePausedStaysPausedAtTheNewPosition)
{
    Load({{2, 44100, 441000}});
    const int32_t voice = Play(0);
    ASSERT_GT(voice, 0);
    ASSERT_TRUE(TickUntil([&] { return SourceState(voice) == static_cast<int32_t>(AL_PLAYING); }));
    Audio_PauseSound(voice);
    EXPECT_EQ(SourceState(voice), static_cast<int32_t>(AL_PAUSED));
    Audio_SetTrackPosition(voice, 5.0f);
    // The worker stops the source, refills it from the new position and
    // pauses it again; the position can read 5 s before the pause is back.
    ASSERT_TRUE(TickUntil([&] {
        return std::fabs(Audio_GetTrackPosition(voice) - 5.0f) < 0.05f &&
               SourceState(voice) == static_cast<int32_t>(AL_PAUSED);
    })) << Audio_GetTrackPosition(voice) << " " << SourceState(voice);
    EXPECT_TRUE(Audio_IsPlaying(voice));
    Audio_ResumeSound(voice);
    EXPECT_EQ(SourceState(voice), static_cast<int32_t>(AL_PLAYING));
}

TEST_F(OggStreams, AStreamFileThatDoesNotOpenIsReportedAndItsVoiceReleased)
{
    const std::string path = std::string(CORVELLAN_OGG_FIXTURES) + "/no_such_file.ogg";
    const int32_t stream = Audio_CreateStreamRecord(path.c_str());
    ASSERT_EQ(stream, 300000);
    Captured console;
    int32_t voice = -1;
    {
        // The play itself reports the missing file first, then goes on.
        ErrorSuppressScope suppressed;
        voice = Play(stream);
    }
    ASSERT_EQ(voice, 400001);
    ASSERT_TRUE(TickUntil([&] { return Audio_FindVoice(voice) == nullptr; }));
    ASSERT_TRUE(TickUntil([&] {
        return console.Text().find("Error (thread index 0): Could not open Ogg file " + path + "\n") !=
               std::string::npos;
    })) << console.Text();
}

TEST_F(OggStreams, ASlotWithoutAStreamChannelRefusesTheCompressedPlay)
{
    Load({{1, 22050, 11025}});
    // Five channels make a pool of six: four stream channels, slots 4 and 5
    // without one.
    {
        Captured quiet;
        Audio_SetChannelCount(5);
    }
    ASSERT_EQ(Audio_SourcePool().size(), 6u);
    EXPECT_EQ(COggAudio_ChannelCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_GT(Play(0, true), 0) << i;
    Captured console;
    EXPECT_EQ(Play(0, true), -1);
    EXPECT_NE(console.Text().find("voice slot 4 has no stream channel"), std::string::npos) << console.Text();
    for (int g = 0; g < 4; ++g) EXPECT_EQ(COggAudio_GroupChannels(g), 1) << g;
}

TEST_F(OggStreams, ChannelGroupsFollowTheSourcePool)
{
    Load({{1, 22050, 11025}});
    struct Case {
        int32_t request;
        int32_t perGroup;
    };
    const Case cases[] = {{128, 32}, {6, 2}};
    for (const Case& c : cases) {
        {
            Captured quiet;
            Audio_SetChannelCount(c.request);
        }
        for (int32_t slot = 0; slot < 4; ++slot) ASSERT_GT(Play(0, true), 0);
        for (int32_t g = 0; g < 4; ++g) EXPECT_EQ(COggAudio_GroupChannels(g), c.perGroup) << c.request;
    }
}

TEST_F(OggStreams, GroupsDestroyedWhilePlayingStopAndJoinTheirWorkers)
{
    Load({{2, 44100, 441000}});
    for (int i = 0; i < 8; ++i) ASSERT_GT(Play(0, true), 0);
    ASSERT_TRUE(TickUntil([] { return Audio_IsPlaying(0); }));
    // A channel-count change and then the end of audio destroy the groups
    // mid-play; their workers are joined first (the sanitizers watch).
    {
        Captured quiet;
        Audio_SetChannelCount(16);
    }
    for (int i = 0; i < 8; ++i) ASSERT_GT(Play(0, true), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    COggAudio_StopAll();
    EXPECT_EQ(COggAudio_GroupChannels(0), 0);
}

}  // namespace ogg_stream_test
