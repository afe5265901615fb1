// Replaced by the emitters and the listener (later work): the bus is recorded;
// an emitter has no voices yet to re-route.
#include "runner/audio/audio_emitter.h"

void AudioEmitter_SetBus(AudioEmitter* emitter, AudioMixBus* bus)
{
    if (emitter != nullptr) emitter->bus = bus;
}
