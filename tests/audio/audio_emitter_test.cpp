// Emitters and the listener: index reuse, the missing-emitter error, voices
// that follow their emitter, the falloff model, and the listener built-ins.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/audio/audio_emitter.h"
#include "runner/audio/audio_emitter_builtins.h"
#include "runner/audio/audio_listener.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/audio_play_builtins.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_records.h"
#include "runner/audio/sound_assets.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/value.h"
#include "tests/audio/audio_started.h"

namespace audio_emitter_test {

using audio_started::Captured;
using Handler = void (*)(RValue&, CInstance*, CInstance*, int32_t, RValue*);

// The result of one built-in call. If the handler throws, value keeps its 0.0 and error holds the
// message, so a test that expects 0.0 can't tell a failed call from a real zero by value alone.
struct Outcome {
    double value = 0.0;
    std::string error;
};

// Runs a built-in as a script would: each number becomes a real RValue, and self and other are
// null. A thrown runner error is caught and returned as text, so tests can check failures without
// a try block of their own.
Outcome Call(Handler handler, std::vector<double> numbers)
{
    std::vector<RValue> args(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) RValue_InitReal(&args[i], numbers[i]);
    Outcome outcome;
    RValue result;
    RValue_InitUndefined(&result);
    try {
        handler(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        // Built-ins answer with either an int32 or a real, which lie in different fields; reading
        // real from an int32 result would give a wrong number.
        outcome.value = RValue_Kind(&result) == VALUE_INT32 ? result.v32 : result.real;
    } catch (OVQWLException& exception) {
        outcome.error = OVQWLException_GetMessage(exception);
        // The exception's value is released by hand once the message has been copied into the
        // std::string.
        RValue_Release(&exception.value);
    }
    return outcome;
}

// Goes from voice handle to voice record to source id to the library's own source record, so tests
// read what really reached the library. The handle must still have a voice.
const ALsource* SourceOf(int32_t voice)
{
    return AL_FindSource(alcGetCurrentContext(), Voice_Source(Audio_FindVoice(voice)));
}

// Reads a number from a ds_map by key. A missing key gives -99.0, a value no test here expects, so
// it shows up as a mismatch. Callers first assert that the map index is not negative.
double MapNumber(int32_t map, const char* key)
{
    RValue name;
    RValue_InitString(&name, key);
    const DsMapEntry* entry = DsMap_Get(map)->Find(&name);
    RValue_Release(&name);
    return entry != nullptr ? entry->value.real : -99.0;
}

// Sound 0: ten seconds of 16-bit mono at 8000 Hz; sound 1: 20 ms.
class AudioEmitters : public audio_started::AudioStarted {
protected:
    void SetUp() override
    {
        AudioStarted::SetUp();
        // These two settings turn runner errors into thrown exceptions, which Call catches; the
        // checks on error messages depend on them.
        ErrorSettings_SetHeadless(true);
        g_ErrorsThrow = true;
        // The byte counts set the lengths: 160000 / (8000 * 2 bytes) is 10 s and 320 / 16000 is
        // 0.02 s. The long sound outlasts the checks, while the short one can end by itself within
        // a test.
        m_image = audio_started::MakeSoundImage(
            {{"hum.wav", 0, 1.0f, 0, 0}, {"tick.wav", 0, 1.0f, 0, 1}},
            {audio_test_support::MakeWav(1, 1, 8000, 16, 160000), audio_test_support::MakeWav(1, 1, 8000, 16, 320)});
        Audio_LoadSOND(m_image.sond);
        Audio_LoadAUDO(m_image.audo);
        Audio_CreateGroupBuffers(0);
    }
    // A member, not a local of SetUp, so the chunks given to the loaders stay alive for the whole
    // test.
    audio_started::SoundImage m_image;
};

TEST_F(AudioEmitters, FreedIndexesAreReusedAndAMissingOneIsAnError)
{
    for (double expected : {0, 1, 2}) EXPECT_EQ(Call(F_AudioEmitterCreate, {}).value, expected);
    // Moves emitter 1 off the origin, so that reading x as 0 after its index is reused proves a
    // reset.
    Call(F_AudioEmitterPosition, {1, 5, 6, 7});
    Call(F_AudioEmitterFree, {1});
    EXPECT_EQ(Call(F_AudioEmitterExists, {1}).value, 0.0);
    const std::string missing = "Audio emitter with index 1 does not exist!";
    EXPECT_NE(Call(F_AudioEmitterGetX, {1}).error.find(missing), std::string::npos);
    EXPECT_NE(Call(F_AudioEmitterFree, {1}).error.find(missing), std::string::npos);
    EXPECT_NE(Call(F_AudioEmitterGain, {1, 0.5}).error.find(missing), std::string::npos);
    // Reused, with its defaults back.
    EXPECT_EQ(Call(F_AudioEmitterCreate, {}).value, 1.0);
    EXPECT_EQ(Call(F_AudioEmitterGetX, {1}).value, 0.0);
    EXPECT_EQ(Call(F_AudioEmitterGetPitch, {1}).value, 1.0);
    int32_t highest = 0, size = 0;
    // Indexes 0, 1 and 2 are live again, so the count is 3 while the highest index is 2.
    EXPECT_EQ(Audio_EmitterStats(&highest, &size), 3);
    EXPECT_EQ(highest, 2);

    Captured console;
    // Unlike the built-ins, this lookup doesn't throw: it returns null, with a warning for 9 and
    // silence for -1, as the single console line shows.
    EXPECT_EQ(Audio_GetEmitter(9), nullptr);
    EXPECT_EQ(Audio_GetEmitter(-1), nullptr);
    EXPECT_EQ(console.Text(), "Warning: Invalid audio emitter index (9)\n");
}

TEST_F(AudioEmitters, VoicesTakeTheEmittersValuesAndFollowItsPosition)
{
    const int32_t emitter = static_cast<int32_t>(Call(F_AudioEmitterCreate, {}).value);
    Call(F_AudioEmitterPosition, {static_cast<double>(emitter), 10, 0, 0});
    Call(F_AudioEmitterGain, {static_cast<double>(emitter), 0.5});
    // The arguments are emitter, sound, loop and priority. Looping keeps the voice alive until the
    // emitter is freed.
    const int32_t voice = static_cast<int32_t>(Call(F_AudioPlaySoundOn, {static_cast<double>(emitter), 0, 1, 0}).value);
    ASSERT_GT(voice, 0);
    const ALsource* source = SourceOf(voice);
    EXPECT_EQ(source->position[0], 10.0f);
    // Sound gain 1.0 times emitter gain 0.5 gives 0.5.
    EXPECT_FLOAT_EQ(source->gain, 0.5f);
    EXPECT_EQ(source->sourceRelative, 0);

    // The position reaches the source in the next tick; falloff, gain and
    // pitch at once; a negative gain counts as 0.
    Call(F_AudioEmitterPosition, {static_cast<double>(emitter), -4, 2, 0});
    EXPECT_EQ(source->position[0], 10.0f);
    Audio_Tick();
    EXPECT_EQ(source->position[0], -4.0f);
    EXPECT_EQ(source->position[1], 2.0f);
    Call(F_AudioEmitterFalloff, {static_cast<double>(emitter), 3, 300, 2});
    EXPECT_EQ(source->referenceDistance, 3.0f);
    EXPECT_EQ(source->maxDistance, 300.0f);
    EXPECT_EQ(source->rolloffFactor, 2.0f);
    Call(F_AudioEmitterGain, {static_cast<double>(emitter), -1});
    EXPECT_EQ(Call(F_AudioEmitterGetGain, {static_cast<double>(emitter)}).value, 0.0);
    EXPECT_EQ(source->gain, 0.0f);
    Call(F_AudioEmitterPitch, {static_cast<double>(emitter), 2});
    EXPECT_FLOAT_EQ(source->pitch, 2.0f);

    // Freeing the emitter fades its voice out; the released voice leaves
    // the list.
    Call(F_AudioEmitterFree, {static_cast<double>(emitter)});
    // The voice stops counting as playing at once, though its record is only released by the ticks
    // below.
    EXPECT_FALSE(Audio_IsPlaying(voice));
    // The test has played just one voice, so its record is the first in the list.
    AudioVoice* record = Audio_Voices()[0];
    Audio_Tick();
    Audio_Tick();
    EXPECT_EQ(record->active, 0);
    EXPECT_EQ(record->emitter, nullptr);
}

// The tick detaches a voice whose source has stopped from its emitter; a
// freed emitter's index, reused while its voice still fades out, keeps none
// of the old voices.
TEST_F(AudioEmitters, EndedVoicesLeaveTheirEmitterAndAReusedIndexStartsBare)
{
    const double first = Call(F_AudioEmitterCreate, {}).value;
    // Sound 1 without looping, so the voice runs out after 20 ms with no stop call.
    const int32_t ended = static_cast<int32_t>(Call(F_AudioPlaySoundOn, {first, 1, 0, 0}).value);
    ASSERT_GT(ended, 0);
    AudioVoice* endedRecord = Audio_FindVoice(ended);
    ASSERT_NE(endedRecord, nullptr);
    // Playback runs in real time, so the test polls; the deadline keeps a voice that never ends
    // from hanging the run, and the assert after the loop then fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Audio_IsPlaying(ended) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(Audio_IsPlaying(ended));
    Audio_Update();
    EXPECT_EQ(endedRecord->active, 0);
    EXPECT_EQ(endedRecord->emitter, nullptr);
    // The voice's slot is set to null and the list keeps its length, so code that walks an
    // emitter's voices must expect null entries.
    EXPECT_EQ(Audio_GetEmitter(0)->voices, std::vector<AudioVoice*>{nullptr});

    const double second = Call(F_AudioEmitterCreate, {}).value;
    const int32_t fading = static_cast<int32_t>(Call(F_AudioPlaySoundOn, {second, 0, 1, 0}).value);
    AudioVoice* fadingRecord = Audio_FindVoice(fading);
    ASSERT_NE(fadingRecord, nullptr);
    Call(F_AudioEmitterFree, {second});
    // No update runs between the free and this create, so the old voice is still fading when index
    // 1 is handed out again.
    EXPECT_EQ(Call(F_AudioEmitterCreate, {}).value, second);
    EXPECT_EQ(fadingRecord->emitter, nullptr);
    EXPECT_TRUE(Audio_GetEmitter(1)->voices.empty());
    // Finishing the old voice's fade must not touch the new emitter that now holds index 1.
    Audio_Update();
    Audio_Update();
    EXPECT_EQ(fadingRecord->active, 0);
    EXPECT_TRUE(Audio_GetEmitter(1)->voices.empty());

    // A library error left while the sources follow their emitter is reported.
    const int32_t follows = static_cast<int32_t>(Call(F_AudioPlaySoundOn, {second, 0, 1, 0}).value);
    ASSERT_GT(follows, 0);
    Captured console;
    // Plants the error by hand. Emitter 0 has only a null slot left, so the report names emitter
    // 1, whose voice is playing.
    AL_SetError(AL_INVALID_VALUE);
    Audio_UpdateEmitters();
    EXPECT_EQ(console.Text(), "Error updating audio emitter 1\n");
}

TEST_F(AudioEmitters, TheFalloffModelReachesPositionalPlays)
{
    Call(F_AudioFalloffSetModel, {3});
    // Not looped, but ten seconds long, so the voice still has its source when the model is read.
    const int32_t at = static_cast<int32_t>(Call(F_AudioPlaySoundAt, {0, 1, 2, 3, 10, 100, 1, 0, 0}).value);
    EXPECT_EQ(SourceOf(at)->distanceModel, 0xD003u);
    Captured console;
    // An unknown model is reported twice, once when set and again by the next positional play,
    // which still returns a voice.
    Call(F_AudioFalloffSetModel, {9});
    const int32_t unknown = static_cast<int32_t>(Call(F_AudioPlaySoundAt, {0, 1, 2, 3, 10, 100, 1, 0, 0}).value);
    EXPECT_GT(unknown, 0);
    EXPECT_EQ(console.Text(), "Attempting to set audio falloff to unknown model\nAudio falloff is an unknown model\n");
}

TEST_F(AudioEmitters, ListenerBuiltins)
{
    Call(F_AudioListenerSetPosition, {1, 9, 9, 9});  // only listener 0 exists
    Call(F_AudioListenerPosition, {1, 2, 3});
    // The listener index comes first, then the look-at vector (0, 0, -1) and the up vector (0, 1,
    // 0).
    Call(F_AudioListenerSetOrientation, {0, 0, 0, -1, 0, 1, 0});
    const int32_t map = static_cast<int32_t>(Call(F_AudioListenerGetData, {0}).value);
    ASSERT_GE(map, 0);
    const char* keys[] = {"x", "y", "z", "lookat_z", "up_y"};
    const double values[] = {1, 2, 3, -1, 1};
    for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(MapNumber(map, keys[i]), values[i]) << keys[i];
    EXPECT_EQ(Call(F_AudioListenerGetData, {1}).value, -1.0);

    const int32_t info = static_cast<int32_t>(Call(F_AudioGetListenerInfo, {0}).value);
    ASSERT_GE(info, 0);
    EXPECT_EQ(MapNumber(info, "mask"), 1.0);
    EXPECT_EQ(Call(F_AudioGetListenerInfo, {1}).value, -1.0);
    EXPECT_EQ(Call(F_AudioGetListenerCount, {}).value, 1.0);

    // A negative master gain is stored as 0, like a negative emitter gain.
    Call(F_AudioSetMasterGain, {0, -2});
    EXPECT_EQ(Call(F_AudioGetMasterGain, {0}).value, 0.0);
    // This form takes no listener index and sets the gain that listener 0 reports.
    Call(F_AudioMasterGain, {0.75});
    EXPECT_EQ(Call(F_AudioGetMasterGain, {0}).value, 0.75);
    EXPECT_EQ(Call(F_AudioGetMasterGain, {1}).value, 0.0);

    // The default mask goes to emitters made after it.
    Call(F_AudioSetListenerMask, {6});
    EXPECT_EQ(Call(F_AudioGetListenerMask, {}).value, 6.0);
    const double emitter = Call(F_AudioEmitterCreate, {}).value;
    EXPECT_EQ(Call(F_AudioEmitterGetListenerMask, {emitter}).value, 6.0);
}

}  // namespace audio_emitter_test
