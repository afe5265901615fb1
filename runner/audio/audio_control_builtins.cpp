/*
 * Adapts script calls to the audio core: a handler reads its arguments, calls one core function
 * and writes the answer into result. Setters answer undefined and getters a number, a bool or a
 * string. Where audio matters, the handler tests the no-audio option first and then neither reads
 * the arguments nor calls the core. A getter answers a fixed value instead, mostly the one the
 * core gives for a missing id. Nothing is kept here between calls, so the state lives in the core.
 */
#include "runner/audio/audio_control_builtins.h"

#include <cmath>
#include <limits>

#include "runner/audio/audio.h"
#include "runner/audio/audio_builtins.h"
#include "runner/audio/audio_control.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/sound_assets.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"
#include "runner/debug/debug_overlay.h"
#include "runner/script/argument_getters.h"

namespace {

// Read on each call and not cached, so the answer follows the runner option as it stands at that
// moment.
bool ControlAudioOff() { return g_RunnerOptions.audioDisabled; }

// A sound or voice id, read as a sound reference without a check.
int32_t SoundOrVoice(const RValue* args, int32_t index)
{
    // One number space serves both kinds of id. The core function that receives it decides whether
    // it names a voice or a sound.
    return static_cast<int32_t>(Arg_GetRef(args, index, REFTYPE_SOUND, true));
}

// Writes only the kind and releases nothing, so result must not own a string or object when a
// handler is entered.
void NoResult(RValue& result) { result.kind = VALUE_UNDEFINED; }

}  // namespace

void F_AudioPauseAll(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // Set before the audio test, so the script gets undefined on both paths. The other setters
    // keep this order too.
    NoResult(result);
    if (!ControlAudioOff()) Audio_PauseAll();
}

void F_AudioResumeAll(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    NoResult(result);
    if (!ControlAudioOff()) Audio_ResumeAll();
}

void F_AudioStopAll(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    NoResult(result);
    // False asks for the soft stop: voices are not cut at once but may run on for a few ticks.
    if (!ControlAudioOff()) Audio_StopAll(false);
}

void F_AudioExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Answers a real 1 or 0, not a bool, unlike F_AudioSoundGetLoop. With audio off the && stops
    // before the id is read.
    RValue_AssignReal(&result, !ControlAudioOff() && Audio_Exists(SoundOrVoice(args, 0)) ? 1.0 : 0.0);
}

void F_AudioSoundIsPlayable(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The same test as F_AudioExists: an id counts as playable as soon as it exists, whatever its
    // load state.
    RValue_AssignReal(&result, !ControlAudioOff() && Audio_Exists(SoundOrVoice(args, 0)) ? 1.0 : 0.0);
}

void F_AudioGetType(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The -1 for audio off equals the answer for a missing id, so a script cannot tell the two
    // apart.
    RValue_AssignReal(&result, ControlAudioOff() ? -1.0 : Audio_GetSoundType(SoundOrVoice(args, 0)));
}

void F_AudioGetName(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = ControlAudioOff() ? nullptr : Audio_GetSoundName(SoundOrVoice(args, 0));
    // Null covers audio off, missing ids and sounds without an asset name. The script then gets
    // the text "<undefined>", a string and not the undefined value, so it must compare text.
    RValue_SetString(&result, name != nullptr ? name : "<undefined>");
}

void F_AudioSoundLength(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, ControlAudioOff() ? -1.0 : Audio_GetSoundLength(SoundOrVoice(args, 0)));
}

void F_AudioSoundGetAudioGroup(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    AudioBuiltin_SetInt32(result, ControlAudioOff() ? -1 : Audio_GetSoundGroup(SoundOrVoice(args, 0)));
}

void F_AudioSoundGain(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NoResult(result);
    // Argument 2 is the ramp time in whole milliseconds: (snd, 0.5, 1000) glides to half gain
    // within a second, and 0 sets it at once.
    if (!ControlAudioOff()) Audio_SetGain(SoundOrVoice(args, 0), Arg_GetFloat(args, 1), Arg_GetInt32(args, 2));
}

void F_AudioSoundGetGain(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, ControlAudioOff() ? 0.0 : Audio_GetGain(SoundOrVoice(args, 0)));
}

void F_AudioSoundPitch(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NoResult(result);
    if (!ControlAudioOff()) Audio_SetPitch(SoundOrVoice(args, 0), Arg_GetFloat(args, 1));
}

void F_AudioSoundGetPitch(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // With audio off the answer is 1, the neutral pitch, not 0 as for the gain, so a script may
    // still multiply or divide by it.
    RValue_AssignReal(&result, ControlAudioOff() ? 1.0 : Audio_GetPitch(SoundOrVoice(args, 0)));
}

void F_AudioSoundSetTrackPosition(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NoResult(result);
    if (!ControlAudioOff()) Audio_SetTrackPosition(SoundOrVoice(args, 0), Arg_GetFloat(args, 1));
}

void F_AudioSoundGetTrackPosition(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, ControlAudioOff() ? 0.0 : Audio_GetTrackPosition(SoundOrVoice(args, 0)));
}

void F_AudioSoundLoop(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NoResult(result);
    if (!ControlAudioOff()) Audio_SetLoop(SoundOrVoice(args, 0), Arg_GetBool(args, 1));
}

void F_AudioSoundGetLoop(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignBool(&result, !ControlAudioOff() && Audio_GetLoop(SoundOrVoice(args, 0)));
}

void F_AudioSoundLoopStart(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NoResult(result);
    // Loop points stay doubles all the way, whereas F_AudioSoundSetTrackPosition narrows its
    // seconds to float.
    if (!ControlAudioOff()) Audio_SetLoopStart(SoundOrVoice(args, 0), Arg_GetReal(args, 1));
}

void F_AudioSoundGetLoopStart(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, ControlAudioOff() ? 0.0 : Audio_GetLoopStart(SoundOrVoice(args, 0)));
}

void F_AudioSoundLoopEnd(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NoResult(result);
    if (!ControlAudioOff()) Audio_SetLoopEnd(SoundOrVoice(args, 0), Arg_GetReal(args, 1));
}

void F_AudioSoundGetLoopEnd(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, ControlAudioOff() ? 0.0 : Audio_GetLoopEnd(SoundOrVoice(args, 0)));
}

void F_AudioSoundSetListenerMask(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NoResult(result);
    if (!ControlAudioOff()) Audio_SetListenerMask(SoundOrVoice(args, 0), Arg_GetUInt32(args, 1));
}

void F_AudioSoundGetListenerMask(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The mask is unsigned in the core but goes out as a signed 32-bit value with the same bits,
    // so 0xFFFFFFFF reads as -1 in script. Audio off gives 0, which differs from the 1 of a
    // missing voice.
    AudioBuiltin_SetInt32(result,
                          ControlAudioOff() ? 0 : static_cast<int32_t>(Audio_GetListenerMask(SoundOrVoice(args, 0))));
}

void F_AudioSystem(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { AudioBuiltin_SetInt32(result, 1); }

void F_AudioSystemIsAvailable(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // This is the one system question that follows the no-audio option. F_AudioSystem and
    // F_AudioSystemIsInitialised answer constants.
    RValue_AssignBool(&result, !ControlAudioOff());
}

void F_AudioSystemIsInitialised(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_AssignBool(&result, true);
}

void F_LinToDb(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Amplitude to decibels: 1 gives 0, 0.5 about -6.02 and 0 minus infinity, while a negative
    // input gives NaN. With audio off any input answers minus infinity, the level of silence.
    RValue_AssignReal(&result, ControlAudioOff() ? -std::numeric_limits<double>::infinity()
                                                 : 20.0 * std::log10(Arg_GetReal(args, 0)));
}

void F_DbToLin(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The inverse of F_LinToDb: 0 dB gives 1, -20 gives 0.1 and minus infinity gives 0. The
    // audio-off answer 0 therefore matches the minus infinity there.
    RValue_AssignReal(&result, ControlAudioOff() ? 0.0 : std::pow(10.0, Arg_GetReal(args, 0) / 20.0));
}

void F_AudioDebug(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NoResult(result);
    // The overlay shows the audio window alone, or nothing.
    constexpr uint32_t kAudioWindowOnly = 0x40000010;
    if (!ControlAudioOff()) DebugOverlay_SetFlags(Arg_GetBool(args, 0) ? kAudioWindowOnly : 0);
}

// The music built-ins of old only say so, with or without audio.
void F_AudioPlayMusic(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    NoResult(result);
    g_DebugConsole->Output("audio_play_music :: deprecated function\n");
}

void F_AudioStopMusic(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    NoResult(result);
    g_DebugConsole->Output("audio_stop_music :: deprecated function\n");
}

void F_AudioPauseMusic(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    NoResult(result);
    g_DebugConsole->Output("audio_pause_music :: deprecated function\n");
}

void F_AudioResumeMusic(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    NoResult(result);
    g_DebugConsole->Output("audio_resume_music :: deprecated function\n");
}

void F_AudioMusicIsPlaying(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    g_DebugConsole->Output("audio_music_is_playing :: deprecated function\n");
    // False lets a script that waits for music to end go on.
    RValue_AssignBool(&result, false);
}

void F_AudioMusicGain(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    NoResult(result);
    g_DebugConsole->Output("audio_music_gain :: deprecated function\n");
}
