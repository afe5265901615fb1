/*
 * Keeps two slot tables, one of sequences and one of sequence instances, whose objects are
 * collector roots while they hold a slot, and the stack of objects a track walk currently stands
 * in. Place, Remove and Empty do the table work for both tables, so an object's slot number and
 * its m_index are the same. Walks push and pop the path stack in matched pairs. A path key is a
 * separate copy of that stack, hashed from the low address bits of its entries and compared entry
 * by entry. Shutdown empties the tables first, then lets go of the pending data and the curves.
 */
#include "runner/sequence/sequence_manager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_playback.h"

CSequence** SequenceManager::s_sequences = nullptr;
CSequenceInstance** SequenceManager::s_instances = nullptr;
int32_t SequenceManager::s_sequenceCount = 0;
int32_t SequenceManager::s_sequenceLength = 0;
int32_t SequenceManager::s_instanceCount = 0;
int32_t SequenceManager::s_instanceLength = 0;

SequencePath g_SequencePath;

namespace {

template <typename T>
T* Place(T**& table, int32_t& count, int32_t& length, T* object)
{
    if (count == length) {
        const int32_t grown = length == 0 ? 1 : length * 2;
        table = static_cast<T**>(MM_ReAlloc(table, sizeof(T*) * static_cast<uint64_t>(grown)));
        // The scan below takes null for a free slot, so the new tail has to be cleared; growing
        // from 4 to 8 clears slots 4 to 7.
        std::fill(table + length, table + grown, nullptr);
        length = grown;
    }
    // The lowest free slot wins, so a number given up by Remove may soon name another object.
    for (int32_t i = 0; i < length; ++i) {
        if (table[i] != nullptr) continue;
        table[i] = object;
        object->m_index = i;
        ++count;
        GC_AddRoot(object);
        return object;
    }
    // The object was neither numbered nor rooted on this path, so callers must not go on using
    // their pointer after a null result.
    object->Free(false);
    return nullptr;
}

template <typename T>
void Remove(T** table, int32_t& count, int32_t length, T* object)
{
    if (object == nullptr) return;
    for (int32_t i = 0; i < length; ++i) {
        if (table[i] != object) continue;
        // Nothing shifts and the length stays, so the other objects keep their numbers.
        table[i] = nullptr;
        --count;
        break;
    }
    // Runs even when the object held no slot.
    GC_RemoveRoot(object);
}

template <typename T>
void Empty(T**& table, int32_t& count, int32_t& length)
{
    // The roots are dropped while the table still exists, because its slots are what name them.
    for (int32_t i = 0; i < length; ++i)
        if (table[i] != nullptr) GC_RemoveRoot(table[i]);
    MM_Free(table);
    table = nullptr;
    count = 0;
    length = 0;
}

}  // namespace

CSequence* SequenceManager::GetSequence(int32_t index)
{
    // The limit is the table's length, not the count of live objects, since free slots can lie
    // between used ones.
    if (index < 0 || index >= s_sequenceLength) return nullptr;
    return s_sequences[index];
}

CSequenceInstance* SequenceManager::GetInstance(int32_t index)
{
    if (index < 0 || index >= s_instanceLength) return nullptr;
    return s_instances[index];
}

CSequence* SequenceManager::AddSequence(CSequence* sequence)
{
    return Place(s_sequences, s_sequenceCount, s_sequenceLength, sequence);
}

CSequenceInstance* SequenceManager::AddInstance(CSequenceInstance* instance)
{
    return Place(s_instances, s_instanceCount, s_instanceLength, instance);
}

CSequence* SequenceManager::CreateSequence() { return AddSequence(new CSequence()); }

void SequenceManager::RemoveSequence(CSequence* sequence)
{
    Remove(s_sequences, s_sequenceCount, s_sequenceLength, sequence);
}

bool SequenceManager::ContainsSequence(const OVObjectBase* object)
{
    if (object == nullptr) return false;
    for (int32_t i = 0; i < s_sequenceLength; ++i)
        if (s_sequences[i] == object) return true;
    return false;
}

CSequence* SequenceManager::FindSequenceByName(const char* name)
{
    if (name == nullptr) return nullptr;
    for (int32_t i = 0; i < s_sequenceLength; ++i) {
        CSequence* sequence = s_sequences[i];
        if (sequence != nullptr && sequence->m_pName != nullptr && std::strcmp(sequence->m_pName, name) == 0)
            return sequence;
    }
    return nullptr;
}

void SequenceManager::RemoveInstance(CSequenceInstance* instance)
{
    Remove(s_instances, s_instanceCount, s_instanceLength, instance);
}

void SequenceManager::FreeAll()
{
    Empty(s_sequences, s_sequenceCount, s_sequenceLength);
    Empty(s_instances, s_instanceCount, s_instanceLength);
}

void SequencePath_Push(OVObjectBase* object)
{
    SequencePath& path = g_SequencePath;
    if (path.count == path.capacity) {
        const int32_t grown = path.capacity == 0 ? 1 : path.capacity * 2;
        path.entries =
            static_cast<OVObjectBase**>(MM_ReAlloc(path.entries, sizeof(OVObjectBase*) * static_cast<uint64_t>(grown)));
        path.capacity = grown;
    }
    path.entries[path.count++] = object;
}

void SequencePath_Pop()
{
    // The buffer keeps its capacity for later pushes.
    if (g_SequencePath.count > 0) --g_SequencePath.count;
}

void SequencePathKey::Assign(SequencePathKey* key, const SequencePathKey* source)
{
    // Without this test the entries would be freed before they are copied.
    if (key == source) return;
    MM_Free(key->entries);
    key->entries = nullptr;
    key->count = source->count;
    if (source->count <= 0) return;
    const uint64_t bytes = sizeof(OVObjectBase*) * static_cast<uint64_t>(source->count);
    key->entries = static_cast<OVObjectBase**>(MM_Alloc(bytes));
    std::memcpy(key->entries, source->entries, bytes);
}

void SequencePathKey::Release(SequencePathKey* key)
{
    MM_Free(key->entries);
    key->entries = nullptr;
    key->count = 0;
}

void SequencePathKey_FromPath(SequencePathKey* key)
{
    // The view only borrows the stack's buffer, so it must not be released; Assign makes the copy
    // the key owns.
    const SequencePathKey view{g_SequencePath.count, g_SequencePath.entries};
    SequencePathKey::Assign(key, &view);
}

uint32_t SequencePath_Hash(const SequencePathKey& key)
{
    uint32_t hash = 0;
    for (int32_t i = 0; i < key.count; ++i) {
        const auto low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key.entries[i]));
        // r stays within 0 to 31, which keeps both shifts defined. Entry 0 has r = 7, so a low
        // word of 0x100 gives 0x100 << 24, which falls out of 32 bits, or-ed with 0x100 >> 7,
        // hence 2.
        const uint32_t r = static_cast<uint32_t>(i + 7) % 32u;
        // A shift by 31 - r, not 32 - r: the halves overlap by one bit.
        hash ^= (low << (31u - r)) | (low >> r);
    }
    return hash & 0x7fffffffu;
}

uint32_t SequencePathKeyTraits::Hash(const SequencePathKey& key)
{
    // The map takes a stored 0 for a free slot.
    const uint32_t hash = SequencePath_Hash(key);
    // A path hashing to 0 shares the value 1 with paths that truly hash to 1, and Equal tells them
    // apart.
    return hash == 0 ? 1u : hash;
}

bool SequencePath_Contains(const OVObjectBase* object)
{
    for (int32_t i = 0; i < g_SequencePath.count; ++i)
        if (g_SequencePath.entries[i] == object) return true;
    return false;
}

bool SequencePathKeyTraits::Equal(const SequencePathKey& a, const SequencePathKey& b)
{
    if (a.count != b.count) return false;
    for (int32_t i = 0; i < a.count; ++i)
        if (a.entries[i] != b.entries[i]) return false;
    return true;
}

void Sequence_Shutdown()
{
    SequenceManager::FreeAll();
    SequencePending_Free();
    AnimCurve_FreeAll();
}
