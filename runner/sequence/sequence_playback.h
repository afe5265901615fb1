// Sequence playback: the head of an instance moved by the playback mode, the
// element's matrix, the objects an instance makes when it starts, the keyed
// events a step crosses, and the services above the sequences (sound,
// particle systems) that the shell connects.
#pragma once

#include <cstdint>

#include "runner/core/memory/memory_manager.h"

class CKeyframeBase;
class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
class OVObjectBase;
struct CLayerSequenceElement;

// Sound and particle-system services the sequences reach through the shell,
// which fills these at start-up. Unset: no emitter is made, none exists and
// nothing is stopped or freed.
struct SequenceServiceHooks {
    int32_t (*emitterCreate)() = nullptr;
    bool (*emitterExists)(int32_t emitter) = nullptr;
    void (*emitterFree)(int32_t emitter) = nullptr;
    void (*stopSound)(int32_t voice) = nullptr;
    // Returns every emitter of the emitter's bus to the main bus.
    void (*clearEmitterBus)(int32_t emitter) = nullptr;
    void (*destroyParticleSystem)(int32_t system) = nullptr;
    // A particle track's step: the system takes the world matrix; when the
    // head wrapped, every enabled burst emitter whose delay, drawn anew, is
    // over bursts again; then the system advances one update.
    void (*stepParticleSystem)(int32_t system, const float world[16], bool wrapped) = nullptr;
    // The row of an audio effect's (or, with bus, an audio bus's) parameter
    // table: its default and whether it takes whole numbers; false outside it.
    bool (*effectParameterRow)(OVObjectBase* effect, bool bus, int32_t index, float* defaultValue,
                               bool* integer) = nullptr;
};
extern SequenceServiceHooks g_SequenceServiceHooks;

// Fills the layer elements' sequence hooks: sequence elements make and free
// their instances, and the room's sequences get their room events.
void Sequence_InstallLayerHooks();
// Fills the sprite elements' hooks for sprites whose frames are a sequence
// (called by Sequence_InstallLayerHooks).
void Sequence_InstallSpriteHooks();

// Applies the playback mode to a moved head: play once stops at an end (and
// finishes when moving out past it), loop wraps, ping-pong folds back and
// sets the direction to exactly +1 or -1. A length of 0 or less wraps
// nothing. finished is cleared first; wrapped is only ever set.
void Sequence_WrapHeadPosition(const CSequence* sequence, float* head, float* direction, bool* finished,
                               bool* wrapped);

// The element's matrix: the identity when nothing is transformed, else
// T(-origin) x S(scale) x Rz(angle) x T(layer offset + position).
void Sequence_ElementMatrix(const CLayerSequenceElement* element, const CSequence* sequence, float out[16]);

// The instance tracks' instances, made when the instance starts (filter -1)
// or replaced by an override (filter: the object to replace, -3 every one;
// replacement: an object index below 10000 or an instance id). Layer id -1
// makes them at depth 0 in the current room.
void SequenceInstance_BindInstanceTracks(CSequenceInstance* instance, CSequenceBaseTrack* track, int32_t filter,
                                         int32_t replacement, int32_t layerId);
// One emitter per audio key channel of the tracks, their nested sequences and sub-tracks.
void SequenceInstance_PrepareAudioEmitters(CSequenceInstance* instance, CSequenceBaseTrack* track);
// Every instance the instance drives loses its link to it and its in-sequence
// flag; it stays sequence-controlled.
void SequenceInstance_ReleaseDrivenInstances(CSequenceInstance* instance);

// The keyed events a room update queues: message keys with their element,
// moment keys with their instance. Emptied at the start of every room update.
struct SequenceMessageEntry {
    CKeyframeBase* key;
    int32_t elementId;
};
struct SequenceMomentEntry {
    CKeyframeBase* key;
    CSequenceInstance* instance;
};
template <typename Entry>
struct SequencePendingList {
    Entry* entries = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
// Appends, the capacity doubling from 1 when full: a steady number of
// entries a frame allocates nothing once the list has grown.
template <typename Entry>
void SequencePending_Append(SequencePendingList<Entry>& list, const Entry& entry)
{
    if (list.count == list.capacity) {
        const int32_t grown = list.capacity == 0 ? 1 : list.capacity * 2;
        list.entries = static_cast<Entry*>(MM_ReAlloc(list.entries, sizeof(Entry) * static_cast<uint64_t>(grown)));
        list.capacity = grown;
    }
    list.entries[list.count++] = entry;
}
extern SequencePendingList<SequenceMessageEntry> g_SequenceMessages;
extern SequencePendingList<SequenceMomentEntry> g_SequenceMoments;
void SequencePending_Free();
