// The sequence manager: the sequence table and the sequence-instance table,
// whose every object is a permanent root; the evaluation path stack and the
// path keys copied from it; and the subsystem's shutdown.
#pragma once

#include <cstdint>

class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
class OVObjectBase;
class TrackEvalNode;
struct CLayerSequenceElement;

class SequenceManager {
public:
    // Null for a number outside the table or a free slot.
    static CSequence* GetSequence(int32_t index);
    static CSequenceInstance* GetInstance(int32_t index);
    // Places the object in the first free slot (the table doubles from 1 when
    // full), numbers it and roots it; null when it could not be placed.
    static CSequence* AddSequence(CSequence* sequence);
    static CSequenceInstance* AddInstance(CSequenceInstance* instance);
    // A new empty sequence, placed.
    static CSequence* CreateSequence();
    // Frees the object's slot (when it has one) and unroots it.
    static void RemoveSequence(CSequence* sequence);
    // sequence_destroy's removal: the collector frees the sequence once
    // nothing refers to it.
    static void DestroySequence(CSequence* sequence) { RemoveSequence(sequence); }
    // The object is in one of the sequence table's slots.
    static bool ContainsSequence(const OVObjectBase* object);
    // The first sequence in slot order with exactly that name; null for none.
    static CSequence* FindSequenceByName(const char* name);
    static void RemoveInstance(CSequenceInstance* instance);
    // Unroots every sequence and instance and empties both tables.
    static void FreeAll();

    // Playback (sequence_playback.cpp). A new instance placed in the table
    // and rooted; null when it could not be placed.
    static CSequenceInstance* CreateInstance();
    // Lets go of what the instance made or drives (its owned instances are
    // destroyed, the others released; voices stopped, emitters and particle
    // systems freed), frees its slot and unroots it.
    static void DestroyInstance(CSequenceInstance* instance);
    // The step of one element's instance: started on its first update (also
    // while paused), the head advanced and wrapped, the tracks evaluated and
    // the keyed events crossed queued. From drawing, it only acts when game
    // code changed the element since the last update.
    static void UpdateInstance(CLayerSequenceElement* element, bool fromDrawing);
    // Evaluates a list of tracks and their sub-tracks into the node chain
    // that starts in the slot (sequence_evaluate.cpp); the matrix holds its
    // value on entry again when it returns.
    static void EvaluateTrackList(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                                  TrackEvalNode** slot, OVObjectBase* owner, float matrix[16],
                                  CSequenceBaseTrack* parentTrack, CSequenceBaseTrack* firstTrack, float head,
                                  float previousHead, float headDirection, bool force);

    static CSequence** s_sequences;
    static CSequenceInstance** s_instances;
    static int32_t s_sequenceCount;
    static int32_t s_sequenceLength;
    static int32_t s_instanceCount;
    static int32_t s_instanceLength;
};

// The chain of objects from the top-level sequence down to where a track walk stands.
struct SequencePath {
    int32_t count = 0;
    int32_t capacity = 0;
    OVObjectBase** entries = nullptr;
};
extern SequencePath g_SequencePath;
void SequencePath_Push(OVObjectBase* object);
void SequencePath_Pop();

// A copy of the path stack used as a map key; the key owns its entries.
struct SequencePathKey {
    int32_t count = 0;
    OVObjectBase** entries = nullptr;

    static void Assign(SequencePathKey* key, const SequencePathKey* source);
    static void Release(SequencePathKey* key);
};
// The path stack as it stands, into the key.
void SequencePathKey_FromPath(SequencePathKey* key);

// The key's hash: over the low 32 bits x of each entry i, h ^= (x << (31 - r))
// | (x >> r) with r = (i + 7) mod 32; the low 31 bits of h.
uint32_t SequencePath_Hash(const SequencePathKey& key);
// The object stands on the path stack (a nested sequence that would nest itself).
bool SequencePath_Contains(const OVObjectBase* object);

struct SequencePathKeyTraits {
    static constexpr bool kLookupByHashAlone = false;
    static uint32_t Hash(const SequencePathKey& key);
    static bool Equal(const SequencePathKey& a, const SequencePathKey& b);
};

// Unroots every sequence, instance and curve and empties their tables.
void Sequence_Shutdown();
