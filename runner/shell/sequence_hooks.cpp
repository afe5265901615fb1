// What the sequences reach of the subsystems beside them: emitters and
// voices for audio tracks, and the particle systems their particle tracks
// leave behind.
#include "runner/audio/audio_bus_ops.h"
#include "runner/audio/audio_emitter.h"
#include "runner/audio/audio_play.h"
#include "runner/particles/particle_systems.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/shell/startup.h"

void Runner_InstallSequenceHooks()
{
    Sequence_InstallLayerHooks();
    g_SequenceServiceHooks.emitterCreate = Audio_EmitterCreate;
    g_SequenceServiceHooks.emitterExists = [](int32_t emitter) { return Audio_GetEmitter(emitter) != nullptr; };
    g_SequenceServiceHooks.emitterFree = [](int32_t emitter) { Audio_EmitterFree(emitter); };
    g_SequenceServiceHooks.stopSound = Audio_StopSound;
    g_SequenceServiceHooks.clearEmitterBus = [](int32_t emitter) {
        uint32_t bus = 0;
        if (Audio_EmitterGetBusId(emitter, &bus)) Audio_BusClearEmitters(bus);
    };
    g_SequenceServiceHooks.destroyParticleSystem = ParticleSystem_Destroy;
}
