/*
 * Script functions that play, stop, pause and query sounds. The play functions gather their
 * arguments, or a struct's members, into a SoundPlayParams, hand it to Audio_PlaySound and answer
 * the voice id as a real. They write -1 into the result first, so each early return already has
 * its answer. With audio disabled no argument is read: the controls do nothing and the queries
 * answer 0.
 */
#include "runner/audio/audio_play_builtins.h"

#include <algorithm>

#include "runner/audio/audio_play.h"
#include "runner/core/command_line.h"
#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"

namespace {

bool PlayAudioOff() { return g_RunnerOptions.audioDisabled; }

// Tells an argument passed as undefined from a real value. It reads args[index], so the caller
// must know that the index lies within the count.
bool Defined(const RValue* args, int32_t index) { return RValue_Kind(&args[index]) != VALUE_UNDEFINED; }

// The optional arguments from `first` on: with a count of first + n + 1
// (n from 0 to 3) gain, offset, pitch and listener mask up to the n-th are
// read; any other count reads none of them. Undefined ones keep the default.
void ReadOptional(SoundPlayParams& params, int32_t argc, RValue* args, int32_t first)
{
    // With first = 3, five arguments give 2, so gain comes from args[3] and offset from args[4].
    // Eight give 5, and even the gain is left at its default.
    const int32_t read = argc - first;
    if (read < 1 || read > 4) return;
    if (Defined(args, first)) params.gain = std::max(Arg_GetReal(args, first), 0.0);
    // The default of -1 means the sound's own start, and a script reaches it only by leaving the
    // offset out or undefined: a passed -1 is raised to 0, the very beginning.
    if (read >= 2 && Defined(args, first + 1)) params.offset = std::max(Arg_GetReal(args, first + 1), 0.0);
    if (read >= 3 && Defined(args, first + 2)) params.pitch = std::max(Arg_GetReal(args, first + 2), 0.0);
    if (read >= 4 && Defined(args, first + 3)) params.listenerMask = Arg_GetUInt32(args, first + 3);
}

// Audio_Exists knows voice ids as well, so the id of a sounding voice passes too; whether a sound
// lies behind the id is settled in Audio_PlaySound.
int32_t SoundArgument(const RValue* args, int32_t index)
{
    return Arg_GetRefValidated(args, index, REFTYPE_SOUND, [](int32_t id) { return Audio_Exists(id); });
}

void Finish(RValue& result, int32_t voice) { RValue_InitReal(&result, voice); }

// Writes to out even when the member is absent, so a shared pointer must be used before the next
// call.
bool Has(OVObjectBase* object, const char* key, RValue** out)
{
    *out = OVObjectBase_FindMember(object, key);
    return *out != nullptr;
}

}  // namespace

void F_AudioPlaySound(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, -1);
    if (PlayAudioOff()) return;
    // Must precede the reads below, which take args[0] to args[2] without a further check.
    if (argc < 3) {
        Error_Show("audio_play_sound requires at least 3 arguments");
        return;
    }
    SoundPlayParams params;
    params.sound = SoundArgument(args, 0);
    params.priority = Arg_GetReal(args, 1);
    params.loop = Arg_GetBool(args, 2) ? 1 : 0;
    ReadOptional(params, argc, args, 3);
    Finish(result, Audio_PlaySound(params));
}

void F_AudioPlaySoundOn(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, -1);
    if (PlayAudioOff()) return;
    if (argc < 4) {
        Error_Show("audio_play_sound_on requires at least 4 arguments");
        return;
    }
    SoundPlayParams params;
    params.kind = 2;
    params.emitter = Arg_GetInt32(args, 0);
    // Read as a plain integer, without SoundArgument's check. An id with no sound ends in
    // PlayResolved's message and -1.
    params.sound = Arg_GetInt32(args, 1);
    // Loop comes before priority here, the reverse of F_AudioPlaySound.
    params.loop = Arg_GetBool(args, 2) ? 1 : 0;
    params.priority = Arg_GetReal(args, 3);
    ReadOptional(params, argc, args, 4);
    Finish(result, Audio_PlaySound(params));
}

void F_AudioPlaySoundAt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, -1);
    if (PlayAudioOff()) return;
    if (argc < 9) {
        Error_Show("audio_play_sound_at requires at least 9 arguments");
        return;
    }
    SoundPlayParams params;
    params.kind = 1;
    params.sound = SoundArgument(args, 0);
    params.x = Arg_GetFloat(args, 1);
    params.y = Arg_GetFloat(args, 2);
    params.z = Arg_GetFloat(args, 3);
    params.falloffReference = Arg_GetFloat(args, 4);
    params.falloffMaximum = Arg_GetFloat(args, 5);
    params.falloffFactor = Arg_GetFloat(args, 6);
    params.loop = Arg_GetBool(args, 7) ? 1 : 0;
    params.priority = Arg_GetReal(args, 8);
    // The options start at index 9, so a call that gives all four has 13 arguments: 13 - 9 = 4.
    ReadOptional(params, argc, args, 9);
    Finish(result, Audio_PlaySound(params));
}

void F_AudioPlaySoundExt(RValue& result, CInstance*, CInstance*, int32_t /*argc*/, RValue* args)
{
    RValue_InitReal(&result, -1);
    if (PlayAudioOff()) return;
    OVObjectBase* object = args[0].kind == VALUE_OBJECT ? args[0].obj : nullptr;
    // Instances are objects too, so the value's kind alone does not tell them from a struct.
    if (object == nullptr || object->m_objectKind == OBJECT_KIND_INSTANCE) {
        Error_Show("Error: audio_play_sound_ext -> argument must be a struct");
        return;
    }
    SoundPlayParams params;
    RValue* value = nullptr;
    // Each member is read as an argument list of one, hence index 0. A missing member keeps its
    // default; without "sound" the id stays -1.
    if (Has(object, "sound", &value)) params.sound = Arg_GetInt32(value, 0);
    if (Has(object, "priority", &value)) params.priority = Arg_GetReal(value, 0);
    if (Has(object, "loop", &value)) params.loop = Arg_GetBool(value, 0) ? 1 : 0;
    if (Has(object, "gain", &value)) params.gain = std::max(Arg_GetReal(value, 0), 0.0);
    if (Has(object, "offset", &value)) params.offset = std::max(Arg_GetReal(value, 0), 0.0);
    if (Has(object, "pitch", &value)) params.pitch = std::max(Arg_GetReal(value, 0), 0.0);
    // Taken as a bit mask, so unlike the three values above it is not raised to a minimum.
    if (Has(object, "listener_mask", &value)) params.listenerMask = Arg_GetUInt32(value, 0);
    RValue* position = nullptr;
    // A "position" that is no struct counts as absent.
    if (Has(object, "position", &position) && position->kind == VALUE_OBJECT && position->obj != nullptr) {
        OVObjectBase* at = position->obj;
        // The position wins: "emitter" is looked at only when there is no position struct.
        // Coordinates left out stay 0 and the falloff factor stays 1.
        params.kind = 1;
        if (Has(at, "x", &value)) params.x = Arg_GetFloat(value, 0);
        if (Has(at, "y", &value)) params.y = Arg_GetFloat(value, 0);
        if (Has(at, "z", &value)) params.z = Arg_GetFloat(value, 0);
        if (Has(at, "falloff_ref", &value)) params.falloffReference = Arg_GetFloat(value, 0);
        if (Has(at, "falloff_max", &value)) params.falloffMaximum = Arg_GetFloat(value, 0);
        if (Has(at, "falloff_fac", &value)) params.falloffFactor = Arg_GetFloat(value, 0);
    } else if (Has(object, "emitter", &value)) {
        params.kind = 2;
        // An id for which no emitter is found is not refused here but in PlayResolved, with a
        // message and -1.
        params.emitter = Arg_GetInt32(value, 0);
    }
    Finish(result, Audio_PlaySound(params));
}

// The argument may be a sound or a voice id; Audio_StopSound tells them apart by kAudioVoiceBase.
// The same holds for pause and resume.
void F_AudioStopSound(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (!PlayAudioOff()) Audio_StopSound(Arg_GetInt32(args, 0));
}

void F_AudioPauseSound(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (!PlayAudioOff()) Audio_PauseSound(Arg_GetInt32(args, 0));
}

void F_AudioResumeSound(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (!PlayAudioOff()) Audio_ResumeSound(Arg_GetInt32(args, 0));
}

// Both answer the reals 1 and 0, not booleans.
void F_AudioIsPlaying(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The && binds tighter than the ?:, so the whole test chooses between 1 and 0, and with audio
    // off the argument is not read.
    RValue_InitReal(&result, !PlayAudioOff() && Audio_IsPlaying(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}

void F_AudioIsPaused(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, !PlayAudioOff() && Audio_IsPaused(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}
