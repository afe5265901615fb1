// What the sequences' audio tracks reach of the audio core: voices on their
// emitters, the emitters' gain, pitch, position and bus, and the script-side
// bus and effect structs of the audio-effect tracks.
#include "runner/shell/sequence_audio_hooks.h"

#include <cstdint>
#include <span>

#include "runner/audio/audio_bus_ops.h"
#include "runner/audio/audio_bus_struct.h"
#include "runner/audio/audio_control.h"
#include "runner/audio/audio_effect_struct.h"
#include "runner/audio/audio_emitter.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/bus/audio_effect_params.h"
#include "runner/core/command_line.h"
#include "runner/core/object/object_base.h"
#include "runner/sequence/sequence_audio_tracks.h"

namespace {

// Asked inside the hooks at each call and not at installation, so the option's current value
// decides.
bool AudioOff() { return g_RunnerOptions.audioDisabled; }

// The kind tag is checked before the cast, so null and objects of another kind both come back as
// null and callers need only one test.
AudioBusStruct* Bus(OVObjectBase* object)
{
    return object != nullptr && object->m_objectKind == OBJECT_KIND_AUDIO_BUS ? static_cast<AudioBusStruct*>(object)
                                                                              : nullptr;
}

AudioEffectStruct* Effect(OVObjectBase* object)
{
    return object != nullptr && object->m_objectKind == OBJECT_KIND_AUDIO_EFFECT
               ? static_cast<AudioEffectStruct*>(object)
               : nullptr;
}

// Gives -1 in place of a voice while audio is disabled. Fields not assigned here keep the defaults
// of SoundPlayParams.
int32_t PlayOnEmitter(int32_t sound, bool loop, int32_t emitter)
{
    if (AudioOff()) return -1;
    SoundPlayParams play;
    play.kind = 2;
    play.sound = sound;
    play.priority = 1.0;
    play.loop = loop ? 1 : 0;
    play.emitter = emitter;
    return Audio_PlaySound(play);
}

// An index without an emitter is ignored. Gain and pitch go through their setters, while the
// position is written straight into the emitter, narrowed from double to float.
void PlaceEmitter(int32_t index, float gain, float pitch, double x, double y, double z)
{
    if (AudioOff()) return;
    AudioEmitter* emitter = Audio_GetEmitter(index);
    if (emitter == nullptr) return;
    AudioEmitter_SetGain(emitter, gain);
    AudioEmitter_SetPitch(emitter, pitch);
    emitter->x = static_cast<float>(x);
    emitter->y = static_cast<float>(y);
    emitter->z = static_cast<float>(z);
}

// The flag, not the object, chooses how the holder is read: an effect struct passed with bus set
// counts 0 parameters. The bus count comes from the shared table, the effect count from the
// effect's own values.
int32_t ParameterCount(OVObjectBase* holder, bool bus)
{
    if (bus) return Bus(holder) != nullptr ? static_cast<int32_t>(AudioBus_GetParamTable().size()) : 0;
    const AudioEffectStruct* effect = Effect(holder);
    return effect != nullptr ? static_cast<int32_t>(effect->params.size()) : 0;
}

// A wrong holder or an index out of range reads as 0.0, which can also be a real value, so
// ParameterCount is what tells them apart. For a bus only indices 0 and 1 are read.
float GetParameter(OVObjectBase* holder, bool bus, int32_t index)
{
    if (bus) {
        const AudioBusStruct* b = Bus(holder);
        return b != nullptr && index >= 0 && index < 2 ? static_cast<float>(b->GetParams()[index]) : 0.0f;
    }
    const AudioEffectStruct* effect = Effect(holder);
    if (effect == nullptr || index < 0 || static_cast<size_t>(index) >= effect->params.size()) return 0.0f;
    return static_cast<float>(effect->params[static_cast<size_t>(index)]);
}

// A holder that does not match the flag leaves everything unchanged.
void SetParameter(OVObjectBase* holder, bool bus, int32_t index, float value)
{
    if (bus) {
        if (AudioBusStruct* b = Bus(holder)) b->SetParam(index, value);
    } else if (AudioEffectStruct* effect = Effect(holder)) {
        effect->SetParam(index, value);
    }
}

}  // namespace

void Runner_InstallSequenceAudioHooks()
{
    SequenceAudioHooks& hooks = g_SequenceAudioHooks;
    hooks.playOnEmitter = PlayOnEmitter;
    hooks.setTrackPosition = [](int32_t voice, float seconds) {
        if (!AudioOff()) Audio_SetTrackPosition(voice, seconds);
    };
    // With audio disabled a voice counts as not paused.
    hooks.isPaused = [](int32_t voice) { return !AudioOff() && Audio_IsPaused(voice); };
    hooks.pauseSound = [](int32_t voice) {
        if (!AudioOff()) Audio_PauseSound(voice);
    };
    hooks.resumeSound = [](int32_t voice) {
        if (!AudioOff()) Audio_ResumeSound(voice);
    };
    hooks.placeEmitter = PlaceEmitter;
    // The return type is spelled out so that the struct is handed over as its base pointer, which
    // is what Bus later takes back and checks.
    hooks.busCreate = []() -> OVObjectBase* { return AudioOff() ? nullptr : AudioBusStruct_Create(); };
    hooks.effectCreate = [](int32_t type) -> OVObjectBase* {
        return AudioOff() ? nullptr : AudioEffectStruct_Create(type, nullptr);
    };
    hooks.busGetEffect = [](OVObjectBase* bus, int32_t slot) -> OVObjectBase* {
        const AudioBusStruct* b = Bus(bus);
        return b != nullptr ? b->GetEffect(slot) : nullptr;
    };
    // An object that is not an effect reaches SetEffect as null, just as a null one does.
    hooks.busSetEffect = [](OVObjectBase* bus, int32_t slot, OVObjectBase* effect) {
        if (AudioBusStruct* b = Bus(bus)) b->SetEffect(slot, Effect(effect));
    };
    hooks.busClearEmitters = [](OVObjectBase* bus) {
        if (const AudioBusStruct* b = Bus(bus); b != nullptr && !AudioOff()) Audio_BusClearEmitters(b->busId);
    };
    // The ids are compared only after the emitter's lookup succeeded. Otherwise the starting 0 in
    // busId could match a bus whose id is 0.
    hooks.emitterOnBus = [](int32_t emitter, OVObjectBase* bus) {
        uint32_t busId = 0;
        const AudioBusStruct* b = Bus(bus);
        return b != nullptr && Audio_EmitterGetBusId(emitter, &busId) && busId == b->busId;
    };
    // The emitter is tied to the bus by id, the same id that emitterOnBus compares and
    // busClearEmitters passes on.
    hooks.emitterSetBus = [](int32_t emitter, OVObjectBase* bus) {
        if (const AudioBusStruct* b = Bus(bus); b != nullptr && !AudioOff()) Audio_EmitterSetBus(emitter, b->busId);
    };
    hooks.parameterCount = ParameterCount;
    hooks.getParameter = GetParameter;
    hooks.setParameter = SetParameter;
}
