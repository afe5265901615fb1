/*
 * Drives the sound library through its al* calls, then reads the records behind them with
 * AL_FindSource, AL_FindBuffer and the current context, because the getters hide part of the
 * state. Names made in a test flow from the generating calls into queues, sources and buffers, and
 * the tests follow what deleting or replacing one does to the others. The error is one shared
 * value that alGetError hands out and clears, so it has to be read before the next call whose
 * outcome matters. The last two tests cover the neighbours that lean on the library: the tracker
 * of ended voices and the listener state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runner/audio/lib/listener_state.h"
#include "runner/audio/lib/voice_end_tracker.h"
#include "tests/audio/audio_test_support.h"

namespace al_library_test {

using audio_test_support::AudioLibraryTest;
using audio_test_support::MakeWav;

using AlLibrary = AudioLibraryTest;

TEST_F(AlLibrary, RejectedCallsSetTheErrorAndKeepTheObject)
{
    uint32_t source = 0;
    uint32_t buffer = 0;
    alGenSources(1, &source);
    alGenBuffers(1, &buffer);
    // Two samples are 4 bytes, enough for the largest size the cases below pass.
    const int16_t samples[2] = {};
    float pitch = 0.0f;

    // A value other than the usual 1.0 is stored first, so that the read after the refused -1.0
    // proves the old value survived and was not reset.
    alSourcef(source, AL_PITCH, 2.0f);
    alSourcef(source, AL_PITCH, -1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alGetSourcef(source, AL_PITCH, &pitch);
    EXPECT_EQ(pitch, 2.0f);
    // Zero is not treated like a negative: it replaces the 2.0 and is raised to 0.001.
    alSourcef(source, AL_PITCH, 0.0f);
    alGetSourcef(source, AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 0.001f);
    // NaN fails every ordered comparison, so a bare "less than 0" check would let it through; the
    // setter has to refuse it explicitly.
    alSourcef(source, AL_GAIN, NAN);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);

    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, which is why the names and
        // samples arrive as arguments.
        void (*call)(uint32_t source, uint32_t buffer, const int16_t* samples);
        uint32_t error;
    };
    const Case cases[] = {
        {"3 bytes of 16-bit mono",
         [](uint32_t, uint32_t b, const int16_t* s) { alBufferData(b, AL_FORMAT_MONO16, s, 3, 44100); },
         AL_INVALID_VALUE},
        {"size 0", [](uint32_t, uint32_t b, const int16_t* s) { alBufferData(b, AL_FORMAT_MONO16, s, 0, 44100); },
         AL_INVALID_VALUE},
        {"quad format", [](uint32_t, uint32_t b, const int16_t* s) { alBufferData(b, 0x1205, s, 4, 44100); },
         AL_INVALID_ENUM},
        {"unknown buffer",
         [](uint32_t, uint32_t, const int16_t* s) { alBufferData(99, AL_FORMAT_MONO16, s, 4, 44100); },
         AL_INVALID_VALUE},
        {"unqueue past processed",
         [](uint32_t src, uint32_t, const int16_t*) {
             // Nothing was queued on this source, so its processed count is 0 and asking for 1 is
             // already too many.
             uint32_t out[1];
             alSourceUnqueueBuffers(src, 1, out);
         },
         AL_INVALID_VALUE},
        {"unknown source getter",
         [](uint32_t, uint32_t, const int16_t*) {
             int32_t v;
             alGetSourcei(77, AL_SOURCE_STATE, &v);
         },
         AL_INVALID_NAME},
        {"null out", [](uint32_t src, uint32_t, const int16_t*) { alGetSourcef(src, AL_GAIN, nullptr); },
         AL_INVALID_VALUE},
        {"3f parameter", [](uint32_t src, uint32_t, const int16_t*) { alSource3f(src, AL_GAIN, 0, 0, 0); },
         AL_INVALID_ENUM},
        {"looping 2", [](uint32_t src, uint32_t, const int16_t*) { alSourcei(src, AL_LOOPING, 2); }, AL_INVALID_VALUE},
        {"min gain 1.5", [](uint32_t src, uint32_t, const int16_t*) { alSourcef(src, AL_MIN_GAIN, 1.5f); },
         AL_INVALID_VALUE},
        {"distance model 9", [](uint32_t, uint32_t, const int16_t*) { alDistanceModel(0xD009); }, AL_INVALID_VALUE},
        {"exponent distance faded",
         [](uint32_t, uint32_t, const int16_t*) { alDistanceModel(AL_EXPONENT_DISTANCE_FADED); }, AL_NO_ERROR},
        {"negative listener gain", [](uint32_t, uint32_t, const int16_t*) { alListenerf(AL_GAIN, -1.0f); },
         AL_INVALID_VALUE},
        {"buffer bits of nothing",
         [](uint32_t, uint32_t b, const int16_t*) {
             int32_t v;
             // The buffer name is valid and the parameter is not, hence the enum error where a bad
             // source name above gives AL_INVALID_NAME.
             alGetBufferi(b, 0x2005, &v);
         },
         AL_INVALID_ENUM},
    };
    for (const Case& c : cases) {
        c.call(source, buffer, samples);
        EXPECT_EQ(alGetError(), c.error) << c.what;
        // The first read must also have cleared the error; otherwise one case would leak its
        // result into the next.
        EXPECT_EQ(alGetError(), AL_NO_ERROR) << c.what;
    }
}

TEST_F(AlLibrary, DeletedSourcesComeBackWithTheirPropertiesButNoQueue)
{
    uint32_t sources[2] = {};
    alGenSources(2, sources);
    uint32_t buffer = 0;
    alGenBuffers(1, &buffer);
    const int16_t samples[4] = {};
    alBufferData(buffer, AL_FORMAT_MONO16, samples, sizeof(samples), 44100);
    alSourcef(sources[0], AL_PITCH, 1.5f);
    alSource3f(sources[0], AL_POSITION, 1, 2, 3);
    alSourceQueueBuffers(sources[0], 1, &buffer);
    alSourcePlay(sources[0]);

    // The first source is still playing with a buffer queued, so deletion has to stop it and let
    // go of the buffer as well.
    alDeleteSources(2, sources);
    uint32_t again[2] = {};
    alGenSources(2, again);
    // Freed names are reused last in, first out: deleted as 0 then 1, they come back as 1 then 0.
    EXPECT_EQ(again[0], sources[1]);
    EXPECT_EQ(again[1], sources[0]);
    float pitch = 0.0f;
    // Starting at -1 tells a getter that wrote 0 from one that wrote nothing.
    int32_t queued = -1;
    int32_t current = -1;
    alGetSourcef(sources[0], AL_PITCH, &pitch);
    alGetSourcei(sources[0], AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(sources[0], AL_BUFFER, &current);
    EXPECT_EQ(pitch, 1.5f);
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(current, 0);
    // sources[0] was handed out second, so its record follows the head of the list; its z position
    // of 3 survived the deletion.
    EXPECT_EQ(alcGetCurrentContext()->sourceHead->next->position[2], 3.0f);

    // The buffer is free to go on another queue.
    alSourceQueueBuffers(sources[1], 1, &buffer);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    // Setting buffer 0 empties the whole queue, which releases the buffer for the other source.
    alSourcei(sources[1], AL_BUFFER, 0);
    alGetSourcei(sources[1], AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 0);
    alSourceQueueBuffers(sources[0], 1, &buffer);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(AlLibrary, DeletingAQueuedOrCurrentBufferDetachesIt)
{
    uint32_t source = 0;
    alGenSources(1, &source);
    uint32_t buffers[3] = {};
    alGenBuffers(3, buffers);
    const int16_t samples[4] = {};
    for (uint32_t buffer : buffers) alBufferData(buffer, AL_FORMAT_MONO16, samples, sizeof(samples), 44100);
    alSourceQueueBuffers(source, 2, buffers);
    alSourcePlay(source);

    // This buffer is both the head of the queue and the one playing. The second has to take over
    // both roles, with its back link cleared so that nothing points at the deleted record.
    alDeleteBuffers(1, &buffers[0]);
    ALsource* record = AL_FindSource(alcGetCurrentContext(), source);
    EXPECT_EQ(record->buffersQueued, 1u);
    ASSERT_NE(record->currentBuffer, nullptr);
    EXPECT_EQ(record->currentBuffer->name, buffers[1]);
    EXPECT_EQ(record->queueHead, record->currentBuffer);
    EXPECT_EQ(record->currentBuffer->queuePrevious, nullptr);

    alDeleteBuffers(1, &buffers[1]);
    EXPECT_EQ(record->currentBuffer, nullptr);
    EXPECT_EQ(record->queueHead, nullptr);
    // With no buffer left to move on to, the playing source ends up stopped.
    EXPECT_EQ(record->state, AL_STOPPED);

    // Current without being queued.
    alSourcei(source, AL_BUFFER, static_cast<int32_t>(buffers[2]));
    alDeleteBuffers(1, &buffers[2]);
    EXPECT_EQ(record->currentBuffer, nullptr);
    EXPECT_FALSE(alIsBuffer(buffers[2]));
}

TEST_F(AlLibrary, BufferAndOffsetRules)
{
    uint32_t source = 0;
    alGenSources(1, &source);
    uint32_t buffer = 0;
    alGenBuffers(1, &buffer);
    // 88200 values in stereo make 44100 frames, one second at 44100 Hz; the offsets and loop
    // points below are worked out from that.
    static const int16_t samples[2 * 44100] = {};
    alBufferData(buffer, AL_FORMAT_STEREO16, samples, sizeof(samples), 44100);
    int32_t value = 0;
    alGetBufferi(buffer, AL_BITS, &value);
    EXPECT_EQ(value, 16);
    alGetBufferi(buffer, AL_CHANNELS, &value);
    EXPECT_EQ(value, 2);

    alSourcei(source, AL_BUFFER, static_cast<int32_t>(buffer));
    alSourcef(source, AL_SEC_OFFSET, 0.25f);
    ALsource* record = AL_FindSource(alcGetCurrentContext(), source);
    // 0.25 s * 44100 = 11025 frames. The record keeps it at once, while the getter reports 0 until
    // the source plays.
    EXPECT_EQ(record->sampleOffset, 11025u);
    alGetSourcei(source, AL_SAMPLE_OFFSET, &value);
    EXPECT_EQ(value, 0);  // not playing
    alSourcef(source, AL_SEC_OFFSET, 100.0f);
    // 100 s lies far past the data, so the offset is held at the buffer's length in frames.
    EXPECT_EQ(record->sampleOffset, 44100u);

    alSourcePlay(source);
    // Even clearing the buffer is refused while the source plays; it has to be stopped first.
    alSourcei(source, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alSourceStop(source);
    // On a stopped source an unknown name raises no error and leaves the source without a buffer.
    alSourcei(source, AL_BUFFER, 12345);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(record->currentBuffer, nullptr);

    alSourcei(source, AL_BUFFER, static_cast<int32_t>(buffer));
    // The loop points are set through the source but stored in its buffer. The end goes first: 0.1
    // s is frame 4410. A start of 1.0 s would be frame 44100, beyond that end, so it is held one
    // frame below, at 4409.
    alSourceLoopPointd(source, AL_LOOP_POINT_END, 0.1);
    alSourceLoopPointd(source, AL_LOOP_POINT_START, 1.0);
    ALbuffer* data = AL_FindBuffer(alcGetCurrentContext(), buffer);
    EXPECT_EQ(data->loopEnd, 4410u);
    EXPECT_EQ(data->loopStart, 4409u);
}

TEST_F(AlLibrary, WavImages)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        uint32_t format;  // 0: no buffer
    };
    std::vector<uint8_t> truncated = MakeWav(1, 1, 8000, 16, 8);
    // One byte short, so the data chunk claims more than the image holds.
    truncated.resize(truncated.size() - 1);
    std::vector<uint8_t> noFormat = MakeWav(1, 1, 8000, 16, 8);
    // Bytes 12 to 35 are the fmt chunk: 8 bytes of header and 16 of body, right after the 12-byte
    // RIFF header.
    noFormat.erase(noFormat.begin() + 12, noFormat.begin() + 36);
    // RIFF pads a chunk of odd length, so the reader must step over 6 bytes for the 5-byte LIST to
    // find the data. The 24-bit and 3-channel images hold whole frames, so it is their format that
    // gets them refused.
    const Case cases[] = {
        {"16-bit mono", MakeWav(1, 1, 8000, 16, 8), AL_FORMAT_MONO16},
        {"8-bit stereo", MakeWav(1, 2, 8000, 8, 8), AL_FORMAT_STEREO8},
        {"odd LIST before data", MakeWav(1, 2, 8000, 16, 8, "LIST", 5), AL_FORMAT_STEREO16},
        {"float tag 3", MakeWav(3, 1, 8000, 32, 8), 0},
        {"24-bit", MakeWav(1, 1, 8000, 24, 6), 0},
        {"3 channels", MakeWav(1, 3, 8000, 16, 6), 0},
        {"data past the end", truncated, 0},
        {"no fmt before data", noFormat, 0},
        {"not RIFF", std::vector<uint8_t>{'R', 'I', 'F'}, 0},
    };
    for (const Case& c : cases) {
        uint32_t name = alutCreateBufferFromFileImage(c.image.data(), static_cast<int32_t>(c.image.size()));
        if (c.format == 0) {
            EXPECT_EQ(name, 0u) << c.what;
            continue;
        }
        ASSERT_NE(name, 0u) << c.what;
        ALbuffer* buffer = AL_FindBuffer(alcGetCurrentContext(), name);
        EXPECT_EQ(buffer->format, c.format) << c.what;
        EXPECT_EQ(buffer->size, 8u) << c.what;
        // The buffer points into the caller's image and holds no copy, so the image must stay
        // alive as long as the buffer is in use.
        EXPECT_EQ(buffer->data, c.image.data() + c.image.size() - 8) << c.what;
    }
}

TEST_F(AlLibrary, VoiceEndTrackerCountsClaims)
{
    VoiceEndTracker_Add(5, 400001, 2);
    const uint32_t names[2] = {5, 5};
    VoiceEndTracker_SourcesEnded(names, 2);
    // The stop comes after both end reports and changes nothing: the two reports for source 5 give
    // one entry, still marked as not stopped.
    VoiceEndTracker_MarkStopped(5);
    VoiceEndTracker_Collect();
    ASSERT_EQ(VoiceEndTracker_Ended().size(), 1u);
    EXPECT_EQ(VoiceEndTracker_Ended().front().voiceId, 400001u);
    EXPECT_EQ(VoiceEndTracker_Ended().front().wasStopped, 0);

    VoiceEndTracker_Add(7, 400003, 1);
    VoiceEndTracker_Add(6, 400002, 1);
    VoiceEndTracker_MarkStopped(7);
    // Flush ends the voices without any report from the library. Source 6 comes out before 7
    // although it was added later, and the entry collected earlier stays in front.
    VoiceEndTracker_Flush();
    ASSERT_EQ(VoiceEndTracker_Ended().size(), 3u);
    EXPECT_EQ(VoiceEndTracker_Ended()[1].voiceId, 400002u);
    EXPECT_EQ(VoiceEndTracker_Ended()[2].wasStopped, 1);
}

}  // namespace al_library_test

namespace al_library_test {

TEST_F(AlLibrary, ListenerStateReachesTheContext)
{
    ListenerState state;
    ListenerState_SetPosition(state, 1, 2, 3);
    ListenerState_SetOrientation(state, 0, 0, 1, 0, 1, 0);
    ListenerState_SetGain(state, 0.5f);
    // The gain is in the context before Apply runs; the state stays dirty until Apply has passed
    // on the rest.
    EXPECT_EQ(alcGetCurrentContext()->listenerGain, 0.5f);
    EXPECT_TRUE(state.dirty);
    ListenerState_Apply(state);
    EXPECT_FALSE(state.dirty);
    const ALCcontext* context = alcGetCurrentContext();
    EXPECT_EQ(context->listenerPosition[2], 3.0f);
    // The first three orientation values are the "at" vector, the last three the "up" vector.
    EXPECT_EQ(context->listenerAt[2], 1.0f);
    EXPECT_EQ(context->listenerUp[1], 1.0f);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

}  // namespace al_library_test
