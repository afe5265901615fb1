// Emitters: points that sounds play at, each routed to one mix bus. The
// buses keep the list of their emitters; the rest of an emitter's record
// (position, falloff, voices) comes with the emitters themselves.
#pragma once

class AudioMixBus;

struct AudioEmitter {
    AudioMixBus* bus = nullptr;
};

// Records the bus in the emitter and re-routes its playing voices to it.
void AudioEmitter_SetBus(AudioEmitter* emitter, AudioMixBus* bus);
