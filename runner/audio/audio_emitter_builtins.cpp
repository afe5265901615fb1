/*
 * Connects script calls to the emitter table and the listeners. Handlers that change something set
 * the result to undefined and do nothing more when audio is disabled, so their arguments are not
 * even read then. Calls on one emitter find it through EmitterArgument, which raises a runtime
 * error for a missing one; freeing raises the same error itself, and the existence test raises
 * none. The listener calls come in two forms, one fixed to listener 0 and one that takes the
 * listener index as its first argument.
 */
#include "runner/audio/audio_emitter_builtins.h"

#include "runner/audio/audio_builtins.h"
#include "runner/audio/audio_emitter.h"
#include "runner/audio/audio_listener.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/command_line.h"
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"

namespace {

bool EmitterAudioOff() { return g_RunnerOptions.audioDisabled; }

// Only the kind is written; the value part of the result is left as it was.
void EmitterNoResult(RValue& result) { result.kind = VALUE_UNDEFINED; }

// The active emitter of argument 0, or null after the runtime error.
AudioEmitter* EmitterArgument(const RValue* args)
{
    // The index is kept in a local because the error message needs it when there is no record. A
    // freed emitter and -1 end in the same error as an index beyond the table.
    const int32_t index = Arg_GetInt32(args, 0);
    AudioEmitter* emitter = Audio_GetEmitter(index);
    if (emitter == nullptr) Error_Show("Audio emitter with index %d does not exist!\n", index);
    return emitter;
}

// A getter of one emitter field: its value when audio runs and the emitter
// exists, else the value for no audio (the missing emitter raises first).
template <typename Read>
void EmitterQuery(RValue& result, const RValue* args, double off, Read read)
{
    // The fallback is written first, so the result is a valid real on every path, including the
    // one where the lookup fails.
    RValue_AssignReal(&result, off);
    if (EmitterAudioOff()) return;
    if (const AudioEmitter* emitter = EmitterArgument(args)) RValue_AssignReal(&result, read(*emitter));
}

}  // namespace

void F_AudioFalloffSetModel(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EmitterNoResult(result);
    if (!EmitterAudioOff()) Audio_SetFalloffModel(Arg_GetInt32(args, 0));
}

// With audio off the script gets -1, which is never a position in the emitter table.
void F_AudioEmitterCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    AudioBuiltin_SetInt32(result, EmitterAudioOff() ? -1 : Audio_EmitterCreate());
}

// Relies on the return value of Audio_EmitterFree, so the emitter is looked up once. An index
// beyond the table produces both the console warning from the lookup and this error.
void F_AudioEmitterFree(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EmitterNoResult(result);
    if (EmitterAudioOff()) return;
    const int32_t index = Arg_GetInt32(args, 0);
    if (!Audio_EmitterFree(index)) Error_Show("Audio emitter with index %d does not exist!\n", index);
}

// A missing emitter is a normal answer here, not an error, though an index outside the table still
// logs the warning of Audio_GetEmitter.
void F_AudioEmitterExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignBool(&result, !EmitterAudioOff() && Audio_GetEmitter(Arg_GetInt32(args, 0)) != nullptr);
}

// Reads the stored field, not the audio source, so a position set in this tick is returned even
// before the update has passed it on.
void F_AudioEmitterGetX(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    EmitterQuery(r, a, 0.0, [](const AudioEmitter& e) { return e.x; });
}
void F_AudioEmitterGetY(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    EmitterQuery(r, a, 0.0, [](const AudioEmitter& e) { return e.y; });
}
void F_AudioEmitterGetZ(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    EmitterQuery(r, a, 0.0, [](const AudioEmitter& e) { return e.z; });
}
void F_AudioEmitterGetVx(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    EmitterQuery(r, a, 0.0, [](const AudioEmitter& e) { return e.vx; });
}
void F_AudioEmitterGetVy(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    EmitterQuery(r, a, 0.0, [](const AudioEmitter& e) { return e.vy; });
}
void F_AudioEmitterGetVz(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    EmitterQuery(r, a, 0.0, [](const AudioEmitter& e) { return e.vz; });
}
// Returns the clamped value: after a gain of -2 was set this gives 0. With audio off it is also 0,
// although a new emitter starts at 1.
void F_AudioEmitterGetGain(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    EmitterQuery(r, a, 0.0, [](const AudioEmitter& e) { return e.gain; });
}
// The one EmitterQuery getter whose fallback is 1 and not 0, which matches the pitch of a new
// emitter.
void F_AudioEmitterGetPitch(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    EmitterQuery(r, a, 1.0, [](const AudioEmitter& e) { return e.pitch; });
}
// Does not use EmitterQuery because the result is a 32-bit integer, not a real.
void F_AudioEmitterGetListenerMask(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    AudioBuiltin_SetInt32(r, 1);
    if (EmitterAudioOff()) return;
    // The mask is unsigned but returned as a signed integer with the same bits, so a mask with all
    // 32 bits set reads as -1.
    if (const AudioEmitter* emitter = EmitterArgument(a))
        AudioBuiltin_SetInt32(r, static_cast<int32_t>(emitter->listenerMask));
}

// Only the record changes here. The voices' sources follow at the next Audio_UpdateEmitters, so
// several moves within one tick cost nothing extra and the last one counts.
void F_AudioEmitterPosition(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EmitterNoResult(result);
    if (EmitterAudioOff()) return;
    if (AudioEmitter* emitter = EmitterArgument(args)) {
        emitter->x = Arg_GetFloat(args, 1);
        emitter->y = Arg_GetFloat(args, 2);
        emitter->z = Arg_GetFloat(args, 3);
    }
}

// Stored like the position and passed to the sources by the same update. Velocity never moves the
// emitter; the script has to set new positions itself.
void F_AudioEmitterVelocity(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EmitterNoResult(result);
    if (EmitterAudioOff()) return;
    if (AudioEmitter* emitter = EmitterArgument(args)) {
        emitter->vx = Arg_GetFloat(args, 1);
        emitter->vy = Arg_GetFloat(args, 2);
        emitter->vz = Arg_GetFloat(args, 3);
    }
}

// Arguments 1 to 3 are the reference distance, the maximum distance and the rolloff factor. Unlike
// a position, they reach the live voices during this call.
void F_AudioEmitterFalloff(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EmitterNoResult(result);
    if (EmitterAudioOff()) return;
    if (AudioEmitter* emitter = EmitterArgument(args))
        AudioEmitter_SetFalloff(emitter, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
}

void F_AudioEmitterGain(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EmitterNoResult(result);
    if (EmitterAudioOff()) return;
    if (AudioEmitter* emitter = EmitterArgument(args)) AudioEmitter_SetGain(emitter, Arg_GetFloat(args, 1));
}

void F_AudioEmitterPitch(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EmitterNoResult(result);
    if (EmitterAudioOff()) return;
    if (AudioEmitter* emitter = EmitterArgument(args)) AudioEmitter_SetPitch(emitter, Arg_GetFloat(args, 1));
}

// The mask replaces the emitter's old one as a whole, so bits the script wants to keep must be
// passed again.
void F_AudioEmitterSetListenerMask(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EmitterNoResult(result);
    if (EmitterAudioOff()) return;
    if (AudioEmitter* emitter = EmitterArgument(args)) AudioEmitter_SetListenerMask(emitter, Arg_GetUInt32(args, 1));
}

// Listener 0 is implied, so the coordinates start at argument 0; in F_AudioListenerSetPosition
// they start at argument 1.
void F_AudioListenerPosition(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EmitterNoResult(result);
    if (!EmitterAudioOff())
        Audio_ListenerSetPosition(0, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

void F_AudioListenerVelocity(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EmitterNoResult(result);
    if (!EmitterAudioOff())
        Audio_ListenerSetVelocity(0, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

// The six floats are passed on in script order.
void F_AudioListenerOrientation(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EmitterNoResult(result);
    if (EmitterAudioOff()) return;
    Audio_ListenerSetOrientation(0, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                 Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5));
}

void F_AudioListenerSetPosition(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EmitterNoResult(result);
    if (EmitterAudioOff()) return;
    Audio_ListenerSetPosition(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                              Arg_GetFloat(args, 3));
}

void F_AudioListenerSetVelocity(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EmitterNoResult(result);
    if (EmitterAudioOff()) return;
    Audio_ListenerSetVelocity(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                              Arg_GetFloat(args, 3));
}

void F_AudioListenerSetOrientation(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EmitterNoResult(result);
    if (EmitterAudioOff()) return;
    Audio_ListenerSetOrientation(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                 Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5),
                                 Arg_GetFloat(args, 6));
}

// Returns the number of a new map, or -1 when audio is off or the listener's data can't be had.
void F_AudioListenerGetData(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    AudioBuiltin_SetInt32(result, -1);
    // Left unset on purpose of order: it is read only after Audio_ListenerGetData has returned
    // true.
    float data[12];
    if (EmitterAudioOff() || !Audio_ListenerGetData(Arg_GetInt32(args, 0), data)) return;
    // Each entry is a key, a number and a string, with a null string for numeric values; the count
    // must match the entries. The array holds position, velocity, look-at and up in groups of
    // three, so data[7] becomes lookat_y.
    const int32_t map = DsMap_CreateFromPairs(
        12, "x", double{data[0]}, nullptr, "y", double{data[1]}, nullptr, "z", double{data[2]}, nullptr, "vx",
        double{data[3]}, nullptr, "vy", double{data[4]}, nullptr, "vz", double{data[5]}, nullptr, "lookat_x",
        double{data[6]}, nullptr, "lookat_y", double{data[7]}, nullptr, "lookat_z", double{data[8]}, nullptr, "up_x",
        double{data[9]}, nullptr, "up_y", double{data[10]}, nullptr, "up_z", double{data[11]}, nullptr);
    AudioBuiltin_SetInt32(result, map);
}

void F_AudioGetListenerCount(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_AssignReal(&result, EmitterAudioOff() ? 0.0 : Audio_GetListenerCount());
}

// The name lookup doubles as the index check: without a name the result stays -1 and the shift
// below is not reached.
void F_AudioGetListenerInfo(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (EmitterAudioOff()) return;
    const int32_t index = Arg_GetInt32(args, 0);
    const char* name = Audio_GetListenerName(index);
    if (name == nullptr) return;
    // The mask has the single bit of this listener, so index 2 gives 4. The string entry carries
    // 0.0 as its unused number.
    const int32_t map = DsMap_CreateFromPairs(3, "name", 0.0, name, "mask", static_cast<double>(1u << index), nullptr,
                                              "index", static_cast<double>(index), nullptr);
    RValue_AssignReal(&result, map);
}

void F_AudioGetListenerMask(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    AudioBuiltin_SetInt32(result, EmitterAudioOff() ? 0 : static_cast<int32_t>(Audio_GetDefaultListenerMask()));
}

// Audio_EmitterCreate copies this default into each emitter it sets up; the handler itself touches
// no existing emitter.
void F_AudioSetListenerMask(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EmitterNoResult(result);
    if (!EmitterAudioOff()) Audio_SetDefaultListenerMask(Arg_GetUInt32(args, 0));
}

// The form without an index sets the gain of listener 0.
void F_AudioMasterGain(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EmitterNoResult(result);
    if (!EmitterAudioOff()) Audio_SetMasterGain(0, Arg_GetFloat(args, 0));
}

void F_AudioSetMasterGain(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EmitterNoResult(result);
    if (!EmitterAudioOff()) Audio_SetMasterGain(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1));
}

void F_AudioGetMasterGain(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, EmitterAudioOff() ? 0.0 : Audio_GetMasterGain(Arg_GetInt32(args, 0)));
}
