// Buffer sounds and play queues: lengths, the order of the argument checks,
// the game buffer's reference count and the hold on its bytes, queue voices
// and the events a queue posts.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/audio/audio_buffer_builtins.h"
#include "runner/audio/audio_buffer_sounds.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/lib/al_records.h"
#include "runner/audio/lib/voice_end_tracker.h"
#include "runner/audio/sound_data.h"
#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/value.h"
#include "runner/events/async_events.h"
#include "tests/audio/audio_started.h"

namespace audio_buffer_sounds_test {

using audio_started::Captured;

// The events of one subtype posted so far, each as the values of the keys.
std::vector<std::vector<double>> Posted(int32_t subtype, const std::vector<const char*>& keys)
{
    std::vector<std::vector<double>> events;
    for (HTTP_REQ_CONTEXT* request = AsyncRequest_Head(); request != nullptr; request = request->next) {
        int32_t map = -1;
        if (request->process(request, request->userData, &map) != subtype) continue;
        std::vector<double> values;
        for (const char* key : keys) {
            RValue name;
            RValue_InitString(&name, key);
            const DsMapEntry* entry = DsMap_Get(map)->Find(&name);
            RValue_Release(&name);
            values.push_back(entry != nullptr ? entry->value.real : -99.0);
        }
        events.push_back(values);
    }
    return events;
}

class BufferSounds : public audio_started::AudioStarted {
protected:
    void SetUp() override
    {
        AudioStarted::SetUp();
        ErrorSettings_SetHeadless(true);
        g_ErrorsThrow = true;
    }
    void TearDown() override
    {
        AsyncEvent_DropPosted();
        AudioStarted::TearDown();
    }

    // A fixed buffer of `size` bytes, all used, byte i holding i & 0xFF.
    static int32_t FilledBuffer(int32_t size, int32_t type = BUFFER_FIXED)
    {
        const int32_t index = Buffer_Create(size, type, 1);
        IBuffer* buffer = Buffer_Get(index);
        for (int32_t i = 0; i < size; ++i) buffer->Data()[i] = static_cast<uint8_t>(i);
        buffer->RaiseUsedSize(size);
        return index;
    }

    // The runtime error a call raised ("" for none) and its result.
    template <typename Call>
    static std::string ErrorOf(Call call, int32_t* result = nullptr)
    {
        try {
            const int32_t value = call();
            if (result != nullptr) *result = value;
        } catch (OVQWLException& exception) {
            std::string text = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
            return text;
        }
        return "";
    }
};

TEST_F(BufferSounds, LengthAndAcceptedRates)
{
    const int32_t buffer = FilledBuffer(176400);
    const int32_t id = Audio_CreateBufferSoundChecked(buffer, BUFFER_S16, 44100, 0, 176400, 1);
    EXPECT_EQ(id, 100000);
    ASSERT_NE(Audio_GetSound(id), nullptr);
    EXPECT_FLOAT_EQ(Audio_GetSound(id)->length, 1.0f);
    EXPECT_EQ(Audio_GetSound(id)->channels, 2);

    struct Case {
        int32_t rate;
        bool accepted;
    };
    for (const Case& c : {Case{8000, true}, Case{48000, true}, Case{7999, false}, Case{48001, false}}) {
        int32_t result = 0;
        const std::string error =
            ErrorOf([&] { return Audio_CreateBufferSoundChecked(buffer, BUFFER_U8, c.rate, 0, 100, 0); }, &result);
        EXPECT_EQ(error.empty(), c.accepted) << c.rate << " " << error;
        if (c.accepted) {
            EXPECT_GE(result, 100000) << c.rate;
        }
    }
}

// The checks run in order: the first that fails names the error, whatever
// else is wrong too.
TEST_F(BufferSounds, ChecksRunInOrder)
{
    const int32_t fixed = FilledBuffer(64);
    const int32_t grow = FilledBuffer(64, BUFFER_GROW);
    const int32_t empty = Buffer_Create(64, BUFFER_FIXED, 1);
    struct Case {
        int32_t buffer, type, rate, offset, length, channels;
        const char* error;
    };
    const Case cases[] = {
        {99, 0, 0, -1, 0, 9, "invalid buffer id: 99"},
        {grow, 0, 0, -1, 0, 9, "unsupported buffer type (buffer_grow)"},
        {empty, 0, 0, -1, 0, 9, "buffer with index"},
        {fixed, 2, 0, -1, 0, 9, "unsupported format"},
        {fixed, 4, 100, -1, 0, 9, "unsupported sample rate"},
        {fixed, 4, 8000, -1, 0, 9, "offset cannot be a negative value"},
        {fixed, 4, 8000, 60, 8, 9, "not enough data in buffer to create sound with offset 60 length 8"},
        // In 32 bits the sum wraps round below the used size.
        {fixed, 4, 8000, 16, INT32_MAX, 9, "not enough data in buffer to create sound with offset 16"},
        {fixed, 4, 8000, 0, 8, 3, "channels should be audio_mono, audio_stereo, or audio_3d"},
        {fixed, 4, 8000, 0, 0, 0, "length must be greater than zero"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(
            [&] { return Audio_CreateBufferSoundChecked(c.buffer, c.type, c.rate, c.offset, c.length, c.channels); });
        EXPECT_NE(error.find(c.error), std::string::npos) << c.error << " / " << error;
    }
    EXPECT_EQ(Buffer_Get(fixed)->asyncUsers, 0);
}

TEST_F(BufferSounds, SoundsCountOnTheirBufferAndHoldItsBytes)
{
    const int32_t buffer = FilledBuffer(4000);
    const int32_t first = Audio_CreateBufferSoundChecked(buffer, BUFFER_S16, 8000, 0, 2000, 0);
    const int32_t second = Audio_CreateBufferSoundChecked(buffer, BUFFER_S16, 8000, 2000, 2000, 0);
    EXPECT_EQ(Buffer_Get(buffer)->asyncUsers, 2);
    EXPECT_TRUE(Audio_FreeBufferSoundChecked(first));
    EXPECT_EQ(Buffer_Get(buffer)->asyncUsers, 1);
    EXPECT_FALSE(Audio_FreeBufferSoundChecked(first));

    // Growing and then deleting the buffer leaves the library reading the
    // bytes the sound was made from, not freed memory.
    const std::lock_guard lock(alcGetCurrentContext()->mutex);
    const ALbuffer* library =
        AL_FindBuffer(alcGetCurrentContext(), static_cast<uint32_t>(Audio_GetSound(second)->buffer));
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(Buffer_Get(buffer)->Resize(100000));
    Buffer_Free(buffer);
    const auto* bytes = static_cast<const uint8_t*>(library->data);
    for (int32_t i = 0; i < 2000; ++i) ASSERT_EQ(bytes[i], static_cast<uint8_t>(2000 + i)) << i;
    EXPECT_EQ(Buffer_HeldBlocks(), 1);
}

TEST_F(BufferSounds, FreeingTheSoundReleasesTheLastHold)
{
    const int32_t buffer = FilledBuffer(400);
    const int32_t id = Audio_CreateBufferSoundChecked(buffer, BUFFER_U8, 8000, 0, 400, 0);
    Buffer_Free(buffer);
    EXPECT_EQ(Buffer_HeldBlocks(), 1);
    // The buffer is gone: the count has nothing left to lower.
    EXPECT_TRUE(Audio_FreeBufferSoundChecked(id));
    EXPECT_EQ(Buffer_HeldBlocks(), 0);
}

TEST_F(BufferSounds, QueueVoicesAndTheEventsOfAFreedQueue)
{
    const int32_t buffer = FilledBuffer(8000);
    int32_t queue = -1;
    {
        Captured console;
        queue = Audio_CreatePlayQueueChecked(BUFFER_S16, 16000, 0);
        EXPECT_EQ(console.Text(), "create queue 200000\n");
    }
    ASSERT_EQ(queue, 200000);
    const int32_t voice = Audio_QueueSoundChecked(queue, buffer, 0, 4000);
    EXPECT_GE(voice, 400001);
    EXPECT_EQ(Audio_QueueSoundChecked(queue, buffer, 4000, 4000), voice);
    EXPECT_EQ(Buffer_Get(buffer)->asyncUsers, 2);

    // The queue's voice starts only when the queue is played, with the next id.
    SoundPlayParams params;
    params.sound = queue;
    params.priority = 1;
    EXPECT_EQ(Audio_PlaySound(params), voice + 1);
    // A second play of a playing queue is refused.
    {
        Captured console;
        EXPECT_EQ(Audio_PlaySound(params), -1);
    }

    EXPECT_TRUE(Audio_FreePlayQueueChecked(queue));
    using Events = std::vector<std::vector<double>>;
    const Events expected{{200000, static_cast<double>(buffer), 1}, {200000, static_cast<double>(buffer), 1}};
    EXPECT_EQ(Posted(74, {"queue_id", "buffer_id", "queue_shutdown"}), expected);
    EXPECT_EQ(Buffer_Get(buffer)->asyncUsers, 0);
    EXPECT_EQ(Buffer_HeldBlocks(), 0);
    EXPECT_FALSE(Audio_FreePlayQueueChecked(queue));

    // A queue's voice never posts a voice-ended event.
    Audio_Update();
    Audio_Update();
    EXPECT_TRUE(Posted(80, {"sound_id"}).empty());
}

// A new channel count replaces every voice record: the queue's slices are
// handed back, and its next slice finds a voice of the new pool.
TEST_F(BufferSounds, AQueueOutlivesItsVoiceRecord)
{
    const int32_t buffer = FilledBuffer(800);
    Captured console;
    const int32_t queue = Audio_CreatePlayQueueChecked(BUFFER_U8, 8000, 0);
    Audio_QueueSoundChecked(queue, buffer, 0, 400);
    Audio_SetChannelCount(8);
    EXPECT_EQ(Audio_SoundTable(SoundTable::BufferSound)[0], nullptr);
    const int32_t voice = Audio_QueueSoundChecked(queue, buffer, 400, 400);
    ASSERT_NE(Audio_FindVoiceOfSound(queue), nullptr);
    EXPECT_EQ(Audio_FindVoiceOfSound(queue)->id, voice);
    Audio_Update();
    EXPECT_EQ(Posted(74, {"queue_shutdown"}), (std::vector<std::vector<double>>{{1}}));
    EXPECT_EQ(Buffer_Get(buffer)->asyncUsers, 1);
}

TEST_F(BufferSounds, QueueingOnAMissingQueueOnlyPrints)
{
    const int32_t buffer = FilledBuffer(800);
    Captured console;
    int32_t result = 0;
    EXPECT_EQ(ErrorOf([&] { return Audio_QueueSoundChecked(200007, buffer, 0, 800); }, &result), "");
    EXPECT_EQ(result, -1);
    EXPECT_NE(console.Text().find("audio_queue_buffer_sound: Invalid queue id: 200007\n"), std::string::npos);
    EXPECT_EQ(Buffer_Get(buffer)->asyncUsers, 0);
    EXPECT_EQ(Buffer_HeldBlocks(), 0);
}

// Slices the source has played are handed back by the tick: their sounds go,
// and each posts its event in the same update.
TEST_F(BufferSounds, TheTickHandsBackPlayedSlices)
{
    const int32_t buffer = FilledBuffer(800);
    Captured console;
    const int32_t queue = Audio_CreatePlayQueueChecked(BUFFER_U8, 8000, 0);
    const int32_t voiceId = Audio_QueueSoundChecked(queue, buffer, 0, 400);
    Audio_QueueSoundChecked(queue, buffer, 400, 400);
    AudioVoice* voice = Audio_FindVoiceOfSound(queue);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->id, voiceId);
    {
        // As the mixer does when the first slice has run out.
        const std::lock_guard lock(alcGetCurrentContext()->mutex);
        AL_FindSource(alcGetCurrentContext(), Voice_Source(voice))->buffersProcessed = 1;
    }
    Audio_Update();
    using Events = std::vector<std::vector<double>>;
    EXPECT_EQ(Posted(74, {"queue_id", "buffer_id", "queue_shutdown"}),
              (Events{{200000, static_cast<double>(buffer), 0}}));
    EXPECT_EQ(Buffer_Get(buffer)->asyncUsers, 1);
    EXPECT_EQ(Audio_SoundTable(SoundTable::BufferSound)[0], nullptr);
}

TEST_F(BufferSounds, TwoEndsInOneTickPostInTheOrderTheyEnded)
{
    const int32_t buffer = FilledBuffer(16000);
    const int32_t sound = Audio_CreateBufferSoundChecked(buffer, BUFFER_S16, 8000, 0, 16000, 0);
    SoundPlayParams params;
    params.sound = sound;
    const int32_t first = Audio_PlaySound(params);
    const int32_t second = Audio_PlaySound(params);
    const uint32_t sources[] = {Voice_Source(Audio_FindVoice(second)), Voice_Source(Audio_FindVoice(first))};
    VoiceEndTracker_SourcesEnded(sources, 2);
    Audio_Update();
    using Events = std::vector<std::vector<double>>;
    EXPECT_EQ(Posted(80, {"sound_id", "asset_id", "was_stopped"}),
              (Events{{static_cast<double>(second), 100000, 0}, {static_cast<double>(first), 100000, 0}}));
}

TEST_F(BufferSounds, BuiltinsTakeBufferReferencesAndGiveSoundReferences)
{
    const int32_t buffer = FilledBuffer(800);
    std::vector<RValue> args(6);
    RValue_InitRefTyped(&args[0], REFTYPE_BUFFER, buffer);
    const double rest[] = {BUFFER_U8, 8000, 0, 800, 1};
    for (size_t i = 0; i < 5; ++i) RValue_InitReal(&args[i + 1], rest[i]);
    RValue sound;
    RValue_InitUndefined(&sound);
    F_AudioCreateBufferSound(sound, nullptr, nullptr, 6, args.data());
    ASSERT_EQ(RValue_Kind(&sound), VALUE_REF);
    EXPECT_EQ(RValue_RefType(&sound), static_cast<uint32_t>(REFTYPE_SOUND));
    EXPECT_EQ(RValue_RefIndex(&sound), 100000);
    EXPECT_FLOAT_EQ(Audio_GetSound(100000)->length, 0.05f);
    RValue freed;
    RValue_InitUndefined(&freed);
    F_AudioFreeBufferSound(freed, nullptr, nullptr, 1, &sound);
    EXPECT_EQ(freed.real, 1.0);
    EXPECT_EQ(Buffer_Get(buffer)->asyncUsers, 0);
}

// With no instance that handles subtype 80, the asynchronous phase still
// takes every voice-ended event off the list: many ends do not pile up.
TEST_F(BufferSounds, UnhandledVoiceEndsLeaveNothingBehind)
{
    const int32_t buffer = FilledBuffer(1600);
    SoundPlayParams params;
    params.sound = Audio_CreateBufferSoundChecked(buffer, BUFFER_S16, 8000, 0, 1600, 0);
    for (int32_t round = 0; round < 50; ++round) {
        for (int32_t i = 0; i < 4; ++i) Audio_StopSound(Audio_PlaySound(params));
        Audio_Update();
        EXPECT_EQ(Posted(80, {"sound_id"}).size(), 4u);
        AsyncEvent_ProcessRequests();
        ASSERT_EQ(AsyncRequest_Head(), nullptr) << round;
    }
}

}  // namespace audio_buffer_sounds_test
