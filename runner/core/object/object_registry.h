// ObjectRegistry: the table of every registered collectable object. An
// object's registry index is its slot. While the collector scans a window of
// indexes, no index inside it is handed out.
#pragma once

#include <cstdint>

class OVObjectBase;

struct ObjectRegistry {
    OVObjectBase** slots = nullptr;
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
// Forgets the free-index stack (after compaction has rewritten the slots).
void ObjectRegistry_ClearFreeIndices(ObjectRegistry* registry);
