// Emitters: points in space that voices play on, each routed to one mix bus.
// Voices on an emitter take its falloff, gain, pitch and listener mask, and
// follow its position every tick. Records are never deleted while the game
// runs: a freed emitter is marked inactive and a later create reuses it.
#pragma once

#include <cstdint>
#include <vector>

class AudioMixBus;
struct AudioVoice;

struct AudioEmitter {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    uint8_t active = 0;
    float falloffReference = 100.0f;
    float falloffMaximum = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    // Voices playing on it; a released entry is null and reused.
    std::vector<AudioVoice*> voices;
    AudioMixBus* bus = nullptr;
};

// The index of a new (or reused) active emitter on the main bus.
int32_t Audio_EmitterCreate();
// Soft-stops its voices, puts it back on the main bus and marks it
// inactive; false when no active emitter has that index.
bool Audio_EmitterFree(int32_t index);
// The active emitter; null for -1, an inactive record and (with a warning)
// an index beyond the table.
AudioEmitter* Audio_GetEmitter(int32_t index);
// Falloff, gain, pitch and mask reach the emitter's live voices at once;
// gain and pitch are at least 0.
void AudioEmitter_SetFalloff(AudioEmitter* emitter, float reference, float maximum, float factor);
void AudioEmitter_SetGain(AudioEmitter* emitter, float gain);
void AudioEmitter_SetPitch(AudioEmitter* emitter, float pitch);
void AudioEmitter_SetListenerMask(AudioEmitter* emitter, uint32_t mask);
// Records the bus in the emitter and re-routes its playing voices to it.
void AudioEmitter_SetBus(AudioEmitter* emitter, AudioMixBus* bus);
void Emitter_AddVoice(AudioEmitter* emitter, AudioVoice* voice);
void Emitter_RemoveVoice(AudioEmitter* emitter, AudioVoice* voice);
// Once a tick: positions and velocities to the sources of the voices that
// still sound; the others are detached (inactive, off the list).
void Audio_UpdateEmitters();
// Active emitters; the highest index with a record (-1 for none) and the
// table's size.
int32_t Audio_EmitterStats(int32_t* highestIndex, int32_t* tableSize);
// Appends the indexes of the emitter records on the bus (an emitter without a
// bus of its own is on the main bus), in table order. A freed record goes
// back to the main bus and is listed there.
void Audio_EmittersOnBus(const AudioMixBus* bus, const AudioMixBus* mainBus, std::vector<int32_t>* indexes);
// Deletes every record (audio shut-down).
void Audio_FreeEmitters();
