// What the sequences reach of the subsystems beside them: emitters and
// voices for audio tracks, the parameter rows of the effects and buses of
// audio-effect tracks, and the particle systems their particle tracks leave
// behind.
#include <span>

#include "runner/audio/audio_bus_ops.h"
#include "runner/audio/audio_bus_struct.h"
#include "runner/audio/audio_effect_struct.h"
#include "runner/audio/bus/audio_effect_params.h"
#include "runner/audio/audio_emitter.h"
#include "runner/audio/audio_play.h"
#include "runner/core/command_line.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_systems.h"
#include "runner/room/layer/layer_element_hooks.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence_draw/sequence_draw.h"
#include "runner/shell/sequence_audio_hooks.h"
#include "runner/shell/startup.h"

namespace {

// A particle track's system follows the world matrix; a wrapped head fires
// the burst emitters again, each whose delay (drawn anew) is already over.
void SequenceParticles_Step(int32_t system, const float world[16], bool wrapped)
{
    ParticleSystem_SetMatrix(system, world);
    CParticleSystem* ps = ParticleSystem_Get(system);
    if (wrapped && ps != nullptr) {
        for (size_t i = 0; i < ps->emitters.size(); ++i) {
            CParticleEmitter* emitter = ps->emitters[i];
            if (emitter == nullptr) continue;
            ParticleEmitter_RestartDelay(emitter);
            if (emitter->created && emitter->enabled && emitter->mode == 1 && emitter->delayCountdown <= 0.0)
                ParticleEmitter_Burst(system, static_cast<int32_t>(i), emitter->particleType, emitter->number);
        }
    }
    ParticleSystem_Update(system);
}

}  // namespace

void Runner_InstallSequenceHooks()
{
    Sequence_InstallLayerHooks();
    g_LayerElementHooks.drawSequence = SequenceDraw_Element;
    // Without audio no emitter is made, so audio tracks play nothing.
    g_SequenceServiceHooks.emitterCreate = [] { return g_RunnerOptions.audioDisabled ? -1 : Audio_EmitterCreate(); };
    g_SequenceServiceHooks.emitterExists = [](int32_t emitter) { return Audio_GetEmitter(emitter) != nullptr; };
    g_SequenceServiceHooks.emitterFree = [](int32_t emitter) { Audio_EmitterFree(emitter); };
    g_SequenceServiceHooks.stopSound = Audio_StopSound;
    g_SequenceServiceHooks.clearEmitterBus = [](int32_t emitter) {
        uint32_t bus = 0;
        if (Audio_EmitterGetBusId(emitter, &bus)) Audio_BusClearEmitters(bus);
    };
    Runner_InstallSequenceAudioHooks();
    g_SequenceServiceHooks.destroyParticleSystem = ParticleSystem_Destroy;
    g_SequenceServiceHooks.stepParticleSystem = SequenceParticles_Step;
    g_SequenceServiceHooks.effectParameterRow = [](OVObjectBase* effect, bool bus, int32_t index,
                                                   float* defaultValue, bool* integer) {
        const std::span<const AudioParamDescriptor> rows =
            bus ? AudioBus_GetParamTable() : static_cast<AudioEffectStruct*>(effect)->GetParamTable();
        if (index < 0 || static_cast<size_t>(index) >= rows.size()) return false;
        *defaultValue = rows[index].defaultValue;
        *integer = rows[index].integer != 0;
        return true;
    };
}
