// The sequence manager: the sequence table and the sequence-instance table,
// whose every object is a permanent root; the evaluation path stack and the
// path keys copied from it; and the subsystem's shutdown.
#pragma once

#include <cstdint>

class CSequence;
class CSequenceInstance;
class OVObjectBase;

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
    static void RemoveInstance(CSequenceInstance* instance);
    // Unroots every sequence and instance and empties both tables.
    static void FreeAll();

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

struct SequencePathKeyTraits {
    static constexpr bool kLookupByHashAlone = false;
    static uint32_t Hash(const SequencePathKey& key);
    static bool Equal(const SequencePathKey& a, const SequencePathKey& b);
};

// Unroots every sequence, instance and curve and empties their tables.
void Sequence_Shutdown();
