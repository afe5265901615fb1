// ObjectRegistry: the table of every registered collectable object. An
// object's registry index is its slot. While the collector scans a window of
// indexes, no index inside it is handed out.
//
// Beside the slots, one byte a slot holds the generation of the object in it
// (kRegistryEmptySlot for none), so that the collector's compaction can pass
// over long runs of settled old objects without reading each one.
#pragma once

#include <cstdint>

class OVObjectBase;

constexpr uint8_t kRegistryEmptySlot = 0xff;

struct ObjectRegistry {
    OVObjectBase** slots = nullptr;
    uint8_t* generations = nullptr;  // per slot; written with every slot and generation change
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t searchHint = 0;
    int32_t* freeIndices = nullptr;  // a stack
    int32_t freeIndexCount = 0;
    int32_t freeIndexCapacity = 0;
};

extern ObjectRegistry g_ObjectRegistry;

int32_t ObjectRegistry_Add(ObjectRegistry* registry, OVObjectBase* object);
// Clears the object's slot and makes its index free; the object keeps its index field.
void ObjectRegistry_Remove(ObjectRegistry* registry, int32_t index);
// Makes the table at least this many slots; each new slot's index goes on
// the free stack, highest first, so the lowest is handed out first.
void ObjectRegistry_Reserve(ObjectRegistry* registry, int32_t capacity);
// Notes the generation of the object in an occupied slot.
inline void ObjectRegistry_NoteGeneration(ObjectRegistry* registry, int32_t index, int32_t generation)
{
    registry->generations[index] = static_cast<uint8_t>(generation);
}
// Forgets the free-index stack (after compaction has rewritten the slots).
void ObjectRegistry_ClearFreeIndices(ObjectRegistry* registry);
