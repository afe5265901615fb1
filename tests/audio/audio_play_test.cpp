// Playing sounds: voice ids, slots and stealing, the play built-ins'
// argument counts, stop, pause and resume, and voice loop points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/audio_play_builtins.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/voice_end_tracker.h"
#include "runner/audio/sound_assets.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "runner/core/command_line.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/value.h"
#include "tests/audio/audio_started.h"

namespace audio_play_test {

using audio_started::Captured;

using Handler = void (*)(RValue&, CInstance*, CInstance*, int32_t, RValue*);

struct Outcome {
    double value = 0.0;
    std::string error;
};

// Sound 0: ten seconds of 16-bit mono at 8000 Hz (it outlasts any test);
// sound 1 lies in audio group 1, which is not loaded.
class AudioPlay : public audio_started::AudioStarted {
protected:
    void SetUp() override
    {
        AudioStarted::SetUp();
        ErrorSettings_SetHeadless(true);
        g_ErrorsThrow = true;
        m_image = audio_started::MakeSoundImage({{"click.wav", 0, 1.0f, 0, 0}, {"far.wav", 0, 1.0f, 1, 0}},
                                                {audio_test_support::MakeWav(1, 1, 8000, 16, 160000)});
        Audio_LoadSOND(m_image.sond);
        Audio_LoadAUDO(m_image.audo);
        Audio_CreateGroupBuffers(0);
    }

    static Outcome Call(Handler handler, std::vector<double> numbers)
    {
        std::vector<RValue> args(numbers.size());
        for (size_t i = 0; i < numbers.size(); ++i) RValue_InitReal(&args[i], numbers[i]);
        Outcome outcome;
        RValue result;
        try {
            handler(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
            outcome.value = RValue_Kind(&result) == VALUE_INT32 ? result.v32 : result.real;
        } catch (OVQWLException& exception) {
            outcome.error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        return outcome;
    }
    static int32_t Play(double priority, double loop = 1.0)
    {
        return static_cast<int32_t>(Call(F_AudioPlaySound, {0, priority, loop}).value);
    }

    audio_started::SoundImage m_image;
};

TEST_F(AudioPlay, VoicesTakeIdsAndSlotsInOrder)
{
    EXPECT_EQ(Play(0, 0), 400001);
    EXPECT_EQ(Play(0, 0), 400002);
    const AudioVoice* second = Audio_FindVoice(400002);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->slot, 1);
    EXPECT_TRUE(Audio_IsPlaying(400001));
    EXPECT_TRUE(Audio_IsPlaying(0));
    EXPECT_TRUE(Audio_Exists(400002));
    EXPECT_FALSE(Audio_IsPlaying(400003));

    Captured console;
    const Outcome far = Call(F_AudioPlaySound, {1, 0, 0});
    EXPECT_EQ(far.value, -1.0);
    EXPECT_EQ(console.Text(), "Error: Audio group for far (1) is not loaded\n");
}

TEST_F(AudioPlay, AFullPoolStealsOnlyFromAStrictlyLowerPriority)
{
    for (int i = 0; i < 128; ++i) ASSERT_EQ(Play(5), 400001 + i);
    struct Case {
        double priority;
        int32_t expected;
    };
    const Case cases[] = {{5, -1}, {4, -1}, {6, 400129}};
    for (const Case& c : cases) EXPECT_EQ(Play(c.priority), c.expected) << c.priority;
    // The first voice found at priority 5 gave up its slot.
    EXPECT_EQ(Audio_FindVoice(400001), nullptr);
    ASSERT_NE(Audio_FindVoice(400129), nullptr);
    EXPECT_EQ(Audio_FindVoice(400129)->slot, 0);
    // Now every other voice is at 5 and the new one at 6: a play at 6 takes
    // slot 1 again, not the voice of its own priority.
    EXPECT_EQ(Play(6), 400130);
    EXPECT_EQ(Audio_FindVoice(400130)->slot, 1);
}

TEST_F(AudioPlay, OptionalArgumentsAreReadOnlyAtTheirCounts)
{
    struct Case {
        std::vector<double> args;
        float gain, offset, pitch;
        uint32_t mask;
    };
    const Case cases[] = {
        {{0, 0, 1, 0.5}, 0.5f, -1.0f, 1.0f, 1},
        {{0, 0, 1, 0.5, 2}, 0.5f, 2.0f, 1.0f, 1},
        {{0, 0, 1, 0.5, 2, 1.5, 6}, 0.5f, 2.0f, 1.5f, 6},
        {{0, 0, 1, 0.5, 2, 1.5, 6, 9}, 1.0f, -1.0f, 1.0f, 1},  // eight: only the required ones
        {{0, 0, 1, -3}, 0.0f, -1.0f, 1.0f, 1},                 // gain clamped to 0
    };
    for (const Case& c : cases) {
        const Outcome played = Call(F_AudioPlaySound, c.args);
        ASSERT_EQ(played.error, "") << c.args.size();
        const AudioVoice* voice = Audio_FindVoice(static_cast<int32_t>(played.value));
        ASSERT_NE(voice, nullptr) << c.args.size();
        EXPECT_FLOAT_EQ(voice->gain.value, c.gain) << c.args.size();
        EXPECT_FLOAT_EQ(voice->offset, c.offset) << c.args.size();
        EXPECT_FLOAT_EQ(voice->pitch, c.pitch) << c.args.size();
        EXPECT_EQ(voice->listenerMask, c.mask) << c.args.size();
    }
    struct Short {
        Handler handler;
        std::vector<double> args;
        const char* error;
    };
    const Short shorts[] = {
        {F_AudioPlaySound, {0, 0}, "audio_play_sound requires at least 3 arguments"},
        {F_AudioPlaySoundOn, {0, 0, 0}, "audio_play_sound_on requires at least 4 arguments"},
        {F_AudioPlaySoundAt, {0, 1, 2, 3, 4, 5, 6, 0}, "audio_play_sound_at requires at least 9 arguments"},
    };
    for (const Short& s : shorts) EXPECT_NE(Call(s.handler, s.args).error.find(s.error), std::string::npos) << s.error;
    // A sound that does not exist is an invalid reference.
    EXPECT_NE(Call(F_AudioPlaySound, {7, 0, 0}).error.find("invalid reference to (sound)"), std::string::npos);
    // No emitter has index 3, so playing on it finds none.
    Captured console;
    EXPECT_EQ(Call(F_AudioPlaySoundOn, {3, 0, 0, 0}).value, -1.0);
    EXPECT_EQ(console.Text(), "Warning: Invalid audio emitter index (3)\nError: No emitter found for index 3\n");
}

TEST_F(AudioPlay, StopPauseAndResume)
{
    const int32_t first = Play(0);
    const int32_t second = Play(0);
    Audio_PauseSound(first);
    EXPECT_TRUE(Audio_IsPaused(first));
    EXPECT_TRUE(Audio_IsPlaying(first));  // paused counts as playing
    EXPECT_FALSE(Audio_IsPaused(second));
    Audio_ResumeSound(0);
    EXPECT_FALSE(Audio_IsPaused(first));

    // A soft stop of the sound silences both at once and frees them two
    // ticks later; the tracker learns they were stopped.
    AudioVoice* voice = Audio_Voices()[0];
    Audio_StopSound(0);
    EXPECT_FALSE(Audio_IsPlaying(0));
    EXPECT_FALSE(Audio_IsPlaying(first));
    EXPECT_EQ(voice->gain.value, 0.0f);
    Audio_Tick();
    EXPECT_NE(voice->active, 0);
    Audio_Tick();
    EXPECT_EQ(voice->active, 0);
    VoiceEndTracker_Collect();
    std::deque<VoiceEndRecord>& ended = VoiceEndTracker_Ended();
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].voiceId, static_cast<uint32_t>(first));
    EXPECT_EQ(ended[0].wasStopped, 1);
    ended.clear();

    g_RunnerOptions.audioDisabled = true;
    EXPECT_EQ(Call(F_AudioPlaySound, {0, 0, 0}).value, -1.0);
    g_RunnerOptions.audioDisabled = false;
}

TEST_F(AudioPlay, LoopPointsStayInsideTheSound)
{
    AudioVoice* voice = Audio_FindVoice(Play(0));
    ASSERT_NE(voice, nullptr);
    struct Case {
        double end, expectedEnd, start, expectedStart;
    };
    // A loop end is at least the loop start (unless it is none) and at most
    // the length; a loop start at most the loop end, or the length.
    const Case cases[] = {{-1, 0, 2.5, 2.5}, {20, 10, 12, 10}, {1, 10, 0, 0}, {3, 3, 5, 3}};
    for (const Case& c : cases) {
        Voice_SetLoopEnd(voice, c.end);
        EXPECT_DOUBLE_EQ(voice->loopEnd, c.expectedEnd) << c.end;
        Voice_SetLoopStart(voice, c.start);
        EXPECT_DOUBLE_EQ(voice->loopStart, c.expectedStart) << c.start;
    }
    // A stopping voice keeps what it has.
    Audio_StopVoice(voice, false);
    Voice_SetLoopEnd(voice, 1);
    EXPECT_DOUBLE_EQ(voice->loopEnd, 3.0);
}

// The subtype-80 events posted so far, as {voice, sound, was stopped}.
std::vector<std::vector<double>> VoiceEndEvents()
{
    std::vector<std::vector<double>> events;
    for (HTTP_REQ_CONTEXT* request = AsyncRequest_Head(); request != nullptr; request = request->next) {
        int32_t map = -1;
        if (request->process(request, request->userData, &map) != 80) continue;
        std::vector<double> values;
        for (const char* key : {"sound_id", "asset_id", "was_stopped"}) {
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

TEST_F(AudioPlay, EndedVoicesPostOneEventInTheNextUpdate)
{
    const int32_t stopped = Play(0);
    const int32_t runsOut = Play(0, 0);
    Audio_StopSound(stopped);
    EXPECT_TRUE(VoiceEndEvents().empty());
    Audio_Update();
    using Events = std::vector<std::vector<double>>;
    EXPECT_EQ(VoiceEndEvents(), (Events{{static_cast<double>(stopped), 0, 1}}));

    // The mixer reports a source that ran out of data.
    const uint32_t source = Voice_Source(Audio_FindVoice(runsOut));
    VoiceEndTracker_SourcesEnded(&source, 1);
    Audio_Update();
    Audio_Update();
    EXPECT_EQ(VoiceEndEvents(), (Events{{static_cast<double>(stopped), 0, 1}, {static_cast<double>(runsOut), 0, 0}}));
    AsyncEvent_DropPosted();
}

}  // namespace audio_play_test
