// Controlling sounds and voices while they play: gain, pitch, track
// position, loop points and listener mask; the questions about a sound; and
// what the control built-ins answer with -noaudio.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runner/audio/audio_control.h"
#include "runner/audio/audio_control_builtins.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/audio_play_builtins.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_records.h"
#include "runner/audio/sound_assets.h"
#include "runner/audio/sound_data.h"
#include "runner/core/command_line.h"
#include "runner/core/value/value.h"
#include "runner/debug/debug_overlay.h"
#include "tests/audio/audio_started.h"

namespace audio_control_test {

using audio_started::Captured;
using Handler = void (*)(RValue&, CInstance*, CInstance*, int32_t, RValue*);

// Each number is handed over as a real, and the result starts as undefined, so a handler that sets
// nothing still leaves a readable kind. Nothing is released here: a result that may hold a string
// is the caller's to release.
RValue Call(Handler handler, std::vector<double> numbers)
{
    std::vector<RValue> args(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) RValue_InitReal(&args[i], numbers[i]);
    RValue result;
    RValue_InitUndefined(&result);
    handler(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
    return result;
}

// A result that is neither bool nor real becomes -99, which no expectation here asks for, so an
// undefined or wrongly typed answer fails the comparison instead of passing as 0.
double Real(Handler handler, std::vector<double> numbers)
{
    RValue result = Call(handler, std::move(numbers));
    const double value = RValue_Kind(&result) == VALUE_BOOL || RValue_Kind(&result) == VALUE_REAL ? result.real : -99.0;
    RValue_Release(&result);
    return value;
}

// The gain and pitch the voice's source was given (reading AL_GAIN back gives
// the gain the mixer last applied instead).
const ALsource* SourceOf(int32_t voice)
{
    // Goes from voice id to voice, to its AL source name, to that source's record in the current
    // context. The checks below dereference the result directly, so the voice must still be
    // findable.
    return AL_FindSource(alcGetCurrentContext(), Voice_Source(Audio_FindVoice(voice)));
}

// Sound 0 "click": ten seconds of 16-bit mono at 8000 Hz, so it outlasts
// every test; sound 1 "loop.me": one second.
class AudioControl : public audio_started::AudioStarted {
protected:
    void SetUp() override
    {
        AudioStarted::SetUp();
        // The last MakeWav argument is the size of the sample data in bytes: 160000 at 2 bytes a
        // sample and 8000 samples a second gives 10 s, and 16000 gives 1 s.
        m_image = audio_started::MakeSoundImage(
            {{"click.wav", 0, 1.0f, 0, 0}, {"loop.me.wav", 0, 1.0f, 0, 1}},
            {audio_test_support::MakeWav(1, 1, 8000, 16, 160000), audio_test_support::MakeWav(1, 1, 8000, 16, 16000)});
        Audio_LoadSOND(m_image.sond);
        Audio_LoadAUDO(m_image.audo);
        Audio_CreateGroupBuffers(0);
    }
    // The third argument is the loop flag, so voices started here loop; the loop test relies on
    // finding the flag set. The built-in answers with a real, which holds ids of this size
    // exactly.
    static int32_t Play(double sound = 0, double gain = 1.0)
    {
        return static_cast<int32_t>(Real(F_AudioPlaySound, {sound, 0, 1, gain}));
    }
    audio_started::SoundImage m_image;
};

// Gain and pitch are each kept twice, once for the sound and once for the voice, and the source
// receives the product. One built-in serves both, telling them apart by the id.
TEST_F(AudioControl, GainAndPitchReachTheSourcesOfTheVoices)
{
    Captured quiet;  // sound 7 is reported as a bad subscript
    const int32_t voice = Play(0, 0.5);
    Call(F_AudioSoundGain, {0, 0.4, 0});  // the sound: its voices follow at once
    EXPECT_FLOAT_EQ(Audio_GetGain(0), 0.4f);
    // Sound gain 0.4 times the voice's own 0.5 from Play gives 0.2, although the voice was already
    // playing when the sound's gain changed.
    EXPECT_FLOAT_EQ(SourceOf(voice)->gain, 0.2f);
    Call(F_AudioSoundGain, {static_cast<double>(voice), -1, 0});  // the voice: below 0 counts as 0
    EXPECT_EQ(Real(F_AudioSoundGetGain, {static_cast<double>(voice)}), 0.0);
    EXPECT_FLOAT_EQ(SourceOf(voice)->gain, 0.0f);
    Call(F_AudioSoundGain, {static_cast<double>(voice), 1, 1000});  // a ramp starts from where it is
    // The voice's gain was just set to 0 and the ramp to 1 takes 1000 ms, so right after the call
    // it must still be below its target. A change applied at once would give 1.
    EXPECT_LT(Audio_GetGain(voice), 1.0f);
    EXPECT_EQ(Real(F_AudioSoundGetGain, {7}), 0.0);  // missing

    struct Case {
        double pitch;
        float stored;
    };
    // Pitch is held between 0.0039 and 256, so 1000 is stored as 256, and 0 and -3 as 0.0039. The
    // row of 1.5 has to stay last: the source check after the loop multiplies by the pitch it
    // leaves on sound 0.
    const Case cases[] = {{1000, 256.0f}, {0, 0.0039f}, {-3, 0.0039f}, {1.5, 1.5f}};
    for (const Case& c : cases) {
        Call(F_AudioSoundPitch, {0, c.pitch});
        EXPECT_FLOAT_EQ(Audio_GetPitch(0), c.stored) << c.pitch;
    }
    Call(F_AudioSoundPitch, {static_cast<double>(voice), 2});
    EXPECT_FLOAT_EQ(SourceOf(voice)->pitch, 3.0f);  // sound 1.5 x voice 2
    // The getter answers with the voice's own factor of 2, not the 3 that reached the source.
    EXPECT_EQ(Real(F_AudioSoundGetPitch, {static_cast<double>(voice)}), 2.0);
    // An unknown id answers with a pitch of 1, whereas its gain above is 0.
    EXPECT_EQ(Real(F_AudioSoundGetPitch, {7}), 1.0);
}

TEST_F(AudioControl, TrackPositionSeeksAVoiceAndSetsWhereASoundStarts)
{
    const int32_t voice = Play();
    Call(F_AudioSoundSetTrackPosition, {static_cast<double>(voice), 4.5});
    // The position of a playing voice is compared with a tolerance of a millisecond, which is 8
    // samples at 8000 Hz. The start position of a sound, further down, is a stored number and is
    // compared exactly.
    EXPECT_NEAR(Real(F_AudioSoundGetTrackPosition, {static_cast<double>(voice)}), 4.5, 1e-3);

    // On a sound: where later voices start, only within the sound.
    Call(F_AudioSoundSetTrackPosition, {0, 12});
    // 12 lies past the end of the ten-second sound. The call is ignored rather than clamped: the
    // position stays at its initial 0 instead of becoming 10.
    EXPECT_EQ(Real(F_AudioSoundGetTrackPosition, {0}), 0.0);
    Call(F_AudioSoundSetTrackPosition, {0, 2.5});
    EXPECT_EQ(Real(F_AudioSoundGetTrackPosition, {0}), 2.5);
    EXPECT_FLOAT_EQ(Voice_GetStartOffset(Audio_FindVoice(Play())), 2.5f);

    Captured console;
    // 200000 is the first id of the queue range, so the call ends in a console message before any
    // sound is looked up by that number.
    Audio_SetTrackPosition(200000, 1);
    EXPECT_EQ(console.Text(), "Error: audio_sound_set_track_position not supported on sound queues.\n");
}

TEST_F(AudioControl, SoundLoopPointsStayInsideTheSoundAndReachItsVoices)
{
    const int32_t voice = Play(1);
    struct Case {
        double end, expectedEnd, start, expectedStart;
    };
    // A loop end of 0 or less is none; else at least the loop start, at most
    // the length. A loop start lies within 0 .. the loop end, or the length.
    const Case cases[] = {{-1, 0, 0.25, 0.25}, {5, 1, 3, 1}, {0.5, 1, 0.2, 0.2}, {0.1, 0.2, 0.7, 0.2}};
    // The rows build on each other, since each point is limited by the other one as stored. Row
    // two cuts 5 and 3 to the length, 1. In row three the end 0.5 is raised to the start, still 1,
    // and then the start drops to 0.2. In row four the end 0.1 is raised to that 0.2, and the
    // start 0.7 is cut down to it. Reordering the rows, or setting the start first, changes the
    // expected numbers.
    for (const Case& c : cases) {
        Call(F_AudioSoundLoopEnd, {1, c.end});
        EXPECT_DOUBLE_EQ(Real(F_AudioSoundGetLoopEnd, {1}), c.expectedEnd) << c.end;
        Call(F_AudioSoundLoopStart, {1, c.start});
        EXPECT_DOUBLE_EQ(Real(F_AudioSoundGetLoopStart, {1}), c.expectedStart) << c.start;
    }
    // The voice was started before any loop point was set, yet it reports the values the last row
    // left on its sound.
    EXPECT_DOUBLE_EQ(Audio_GetLoopEnd(voice), 0.2);
    EXPECT_DOUBLE_EQ(Audio_GetLoopStart(voice), 0.2);

    EXPECT_EQ(Real(F_AudioSoundGetLoop, {static_cast<double>(voice)}), 1.0);
    Call(F_AudioSoundLoop, {static_cast<double>(voice), 0});
    EXPECT_EQ(Real(F_AudioSoundGetLoop, {static_cast<double>(voice)}), 0.0);
    // Starts at 1 so that a query that writes nothing cannot pass for a cleared flag. The value is
    // read from the AL source, which shows that the change went further than the voice's own
    // record.
    int32_t looping = 1;
    alGetSourcei(Voice_Source(Audio_FindVoice(voice)), AL_LOOPING, &looping);
    EXPECT_EQ(looping, 0);
    EXPECT_EQ(Real(F_AudioSoundGetLoop, {1}), 0.0);  // a sound id has no loop flag
}

TEST_F(AudioControl, QuestionsAboutSoundsAndVoices)
{
    const int32_t voice = Play(1);
    // The mask belongs to the voice: the table expects 6 on the voice's row, while sound 1 still
    // answers 1 after being given 9.
    Audio_SetListenerMask(voice, 6);
    Audio_SetListenerMask(1, 9);  // a sound id: nothing
    struct Case {
        double id;
        double type, length;
        std::string name;
        uint32_t mask;
        int32_t group;
    };
    // A voice id answers with the type, length, name and group of its sound; the mask is its own.
    // The last two rows are ids without a sound, which still get a mask of 1.
    const Case cases[] = {
        {0, 0, 10, "click", 1, 0},
        {1, 0, 1, "loop.me", 1, 0},
        {static_cast<double>(voice), 0, 1, "loop.me", 6, 0},
        {100000, -1, -1, "<undefined>", 1, -1},
        {5, -1, -1, "<undefined>", 1, -1},
    };
    Captured quiet;  // missing ids are reported as bad subscripts
    for (const Case& c : cases) {
        EXPECT_EQ(Real(F_AudioGetType, {c.id}), c.type) << c.id;
        EXPECT_NEAR(Real(F_AudioSoundLength, {c.id}), c.length, 1e-6) << c.id;
        // The name is a string value, so it is copied into a std::string for the comparison and
        // released here, as Call leaves it to its caller.
        RValue name = Call(F_AudioGetName, {c.id});
        EXPECT_EQ(std::string(RValue_GetStringOrEmpty(&name)), c.name) << c.id;
        RValue_Release(&name);
        EXPECT_EQ(Audio_GetListenerMask(static_cast<int32_t>(c.id)), c.mask) << c.id;
        EXPECT_EQ(Audio_GetSoundGroup(static_cast<int32_t>(c.id)), c.group) << c.id;
    }
    EXPECT_EQ(Real(F_AudioExists, {1}), 1.0);
    EXPECT_EQ(Real(F_AudioSoundIsPlayable, {5}), 0.0);

    Call(F_AudioPauseAll, {});
    EXPECT_TRUE(Audio_IsPaused(voice));
    Call(F_AudioResumeAll, {});
    EXPECT_FALSE(Audio_IsPaused(voice));
    Call(F_AudioStopAll, {});
    EXPECT_FALSE(Audio_IsPlaying(voice));
}

TEST_F(AudioControl, AnswersWithAndWithoutAudio)
{
    // Started while audio is still enabled, because the loop row needs the id of a real voice. The
    // same id is used again in the disabled pass.
    const int32_t voice = Play();
    struct Case {
        const char* name;
        Handler handler;
        std::vector<double> args;
        double on, off;
    };
    // Decibels are 20 times the base-10 logarithm of the gain: 10 gives 20, and -20 gives back
    // 0.1. With audio disabled the answers are those of silence, minus infinity and 0, whatever
    // the argument.
    const double minusInfinity = -std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"audio_system", F_AudioSystem, {}, 1, 1},
        {"audio_system_is_available", F_AudioSystemIsAvailable, {}, 1, 0},
        {"audio_system_is_initialised", F_AudioSystemIsInitialised, {}, 1, 1},
        {"lin_to_db", F_LinToDb, {1}, 0, minusInfinity},
        {"lin_to_db of 10", F_LinToDb, {10}, 20, minusInfinity},
        {"db_to_lin", F_DbToLin, {0}, 1, 0},
        {"db_to_lin of -20", F_DbToLin, {-20}, 0.1, 0},
        {"audio_exists", F_AudioExists, {0}, 1, 0},
        {"audio_get_type", F_AudioGetType, {0}, 0, -1},
        {"audio_sound_length", F_AudioSoundLength, {0}, 10, -1},
        {"audio_sound_get_gain", F_AudioSoundGetGain, {0}, 1, 0},
        {"audio_sound_get_pitch", F_AudioSoundGetPitch, {0}, 1, 1},
        {"audio_sound_get_track_position", F_AudioSoundGetTrackPosition, {0}, 0, 0},
        {"audio_sound_get_loop", F_AudioSoundGetLoop, {static_cast<double>(voice)}, 1, 0},
        {"audio_sound_get_loop_end", F_AudioSoundGetLoopEnd, {0}, 0, 0},
    };
    // The second pass flips the flag without shutting audio down, so the changed answers come from
    // the flag and not from a closed device.
    for (bool disabled : {false, true}) {
        g_RunnerOptions.audioDisabled = disabled;
        for (const Case& c : cases) {
            RValue result = Call(c.handler, c.args);
            const double expected = disabled ? c.off : c.on;
            // The handlers differ in the kind they return. An int32 is stored in v32; bools and
            // reals are both read from the real member.
            const double value = RValue_Kind(&result) == VALUE_INT32 ? result.v32 : result.real;
            // Minus infinity less itself is NaN, so EXPECT_NEAR would fail even on the right
            // answer; infinities are compared for equality.
            if (std::isinf(expected))
                EXPECT_EQ(value, expected) << c.name;
            else
                EXPECT_NEAR(value, expected, 1e-12) << c.name << (disabled ? " off" : " on");
            RValue_Release(&result);
        }
        RValue mask = Call(F_AudioSoundGetListenerMask, {0});
        EXPECT_EQ(RValue_Kind(&mask) == VALUE_INT32 ? mask.v32 : static_cast<int32_t>(mask.real), disabled ? 0 : 1);
        RValue_Release(&mask);
    }
    // The flag is global, so it is put back before tear-down and the next test.
    g_RunnerOptions.audioDisabled = false;
}

TEST_F(AudioControl, DebugWindowAndTheOldMusicBuiltins)
{
    Call(F_AudioDebug, {1});
    EXPECT_EQ(DebugOverlay_GetFlags(), 0x40000010u);
    Call(F_AudioDebug, {0});
    EXPECT_EQ(DebugOverlay_GetFlags(), 0u);

    // The music rows say the same with or without audio.
    for (bool disabled : {false, true}) {
        g_RunnerOptions.audioDisabled = disabled;
        // A console for each pass, so the text compared below holds the messages of one pass and
        // the expected string is the same both times.
        Captured console;
        Call(F_AudioPlayMusic, {0, 1});
        Call(F_AudioStopMusic, {});
        Call(F_AudioPauseMusic, {});
        Call(F_AudioResumeMusic, {});
        EXPECT_EQ(Real(F_AudioMusicIsPlaying, {}), 0.0);
        Call(F_AudioMusicGain, {1, 0});
        EXPECT_EQ(console.Text(),
                  "audio_play_music :: deprecated function\naudio_stop_music :: deprecated function\n"
                  "audio_pause_music :: deprecated function\naudio_resume_music :: deprecated function\n"
                  "audio_music_is_playing :: deprecated function\naudio_music_gain :: deprecated function\n");
    }
    g_RunnerOptions.audioDisabled = false;
}

}  // namespace audio_control_test
