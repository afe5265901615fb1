/*
 * Script-facing handlers for audio streams and sync groups: each reads its arguments, calls the
 * matching audio function and writes the outcome into result. With audio disabled the sync-group
 * handlers skip that call and leave a fixed value, which is -1, 0, false or undefined depending on
 * the handler. Creating a stream makes no such check here.
 */
#include "runner/audio/audio_stream_builtins.h"

#include "runner/audio/audio_builtins.h"
#include "runner/audio/ogg_audio.h"
#include "runner/core/command_line.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"

void F_AudioCreateStream(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = Audio_CreateStream(Arg_GetString(args, 0));
    RValue_Release(&result);
    // A sound reference also for none (-1).
    RValue_InitRefTyped(&result, REFTYPE_SOUND, id);
}

void F_AudioDestroyStream(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // With audio disabled the result is -1 and the argument is not read.
    RValue_AssignReal(&result, g_RunnerOptions.audioDisabled ? -1.0 : Audio_DestroyStream(Arg_GetInt32(args, 0)));
}

namespace {

bool SyncAudioOff() { return g_RunnerOptions.audioDisabled; }

// The group argument of the rows that only act on a group.
int32_t SyncGroupArg(const RValue* args) { return Arg_GetInt32(args, 0); }

void SyncGroupReturnBool(RValue& result, bool value)
{
    RValue_Release(&result);
    RValue_InitBool(&result, value);
}

}  // namespace

void F_AudioCreateSyncGroup(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Set before the check, so that -1 is what remains when audio is disabled.
    AudioBuiltin_SetInt32(result, -1);
    if (SyncAudioOff()) return;
    // An argument of 1 or more passes true; 0 and negative numbers pass false.
    AudioBuiltin_SetInt32(result, OVAL_SyncGroupCreate(Arg_GetInt32(args, 0) >= 1));
}

void F_AudioDestroySyncGroup(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (!SyncAudioOff()) Audio_SyncGroupDestroy(SyncGroupArg(args));
}

// Argument 0 is the group and argument 1 the sound, which is read as a sound reference. The result
// stays -1 when audio is disabled.
void F_AudioPlayInSyncGroup(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    AudioBuiltin_SetInt32(result, -1);
    if (SyncAudioOff()) return;
    // The two further declared arguments are not read.
    const auto sound = static_cast<int32_t>(Arg_GetRef(args, 1, REFTYPE_SOUND, true));
    AudioBuiltin_SetInt32(result, Audio_PlayInSyncGroup(SyncGroupArg(args), sound));
}

void F_AudioStartSyncGroup(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (!SyncAudioOff()) Audio_SyncGroupStart(SyncGroupArg(args));
}

void F_AudioPauseSyncGroup(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (!SyncAudioOff()) Audio_SyncGroupPause(SyncGroupArg(args));
}

void F_AudioResumeSyncGroup(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (!SyncAudioOff()) Audio_SyncGroupResume(SyncGroupArg(args));
}

void F_AudioStopSyncGroup(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (!SyncAudioOff()) Audio_SyncGroupStop(SyncGroupArg(args));
}

void F_AudioSyncGroupGetTrackPos(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The position reads as 0 with audio disabled, and the group is then not looked at.
    RValue_AssignReal(&result, SyncAudioOff() ? 0.0 : Audio_SyncGroupGetTrackPos(SyncGroupArg(args)));
}

void F_AudioSyncGroupDebug(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The result is 0 whether or not the debug call is made.
    RValue_AssignReal(&result, 0.0);
    if (!SyncAudioOff()) Audio_SyncGroupDebug(SyncGroupArg(args));
}

void F_AudioSyncGroupIsPlaying(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The && stops at the first test, so with audio disabled the group is neither read nor queried
    // and the answer is false.
    SyncGroupReturnBool(result, !SyncAudioOff() && Audio_SyncGroupIsPlaying(SyncGroupArg(args)));
}

void F_AudioSyncGroupIsPaused(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SyncGroupReturnBool(result, !SyncAudioOff() && Audio_SyncGroupIsPaused(SyncGroupArg(args)));
}
