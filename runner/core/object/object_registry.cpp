/*
 * Hands out table indexes to objects and takes them back, keeping slots, generation bytes and the
 * object count in step. Adding pops the stack of free indexes first, then searches linearly from a
 * hint, and grows the table when neither serves. Removal may push an index inside the collector's
 * window, because the window is checked when an index is handed out.
 */
#include "runner/core/object/object_registry.h"

#include <algorithm>

#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"

ObjectRegistry g_ObjectRegistry;

namespace {

void PushFreeIndex(ObjectRegistry* registry, int32_t index)
{
    if (registry->freeIndexCount == registry->freeIndexCapacity) {
        const int32_t grown = registry->freeIndexCapacity == 0 ? 16 : registry->freeIndexCapacity * 2;
        registry->freeIndices =
            static_cast<int32_t*>(MM_ReAlloc(registry->freeIndices, sizeof(int32_t) * static_cast<uint64_t>(grown)));
        registry->freeIndexCapacity = grown;
    }
    registry->freeIndices[registry->freeIndexCount++] = index;
}

bool InsideWindow(int32_t index)
{
    return g_GCWindowHigh > g_GCWindowLow && index >= g_GCWindowLow && index < g_GCWindowHigh;
}

void GrowTo(ObjectRegistry* registry, int32_t capacity)
{
    const int32_t oldCapacity = registry->capacity;
    registry->slots = static_cast<OVObjectBase**>(
        MM_ReAlloc(registry->slots, sizeof(OVObjectBase*) * static_cast<uint64_t>(capacity)));
    std::fill(registry->slots + oldCapacity, registry->slots + capacity, nullptr);
    registry->generations = static_cast<uint8_t*>(MM_ReAlloc(registry->generations, static_cast<uint64_t>(capacity)));
    std::fill(registry->generations + oldCapacity, registry->generations + capacity, kRegistryEmptySlot);
    registry->capacity = capacity;
    // Highest first, so that the lowest new index is on top of the stack.
    for (int32_t index = capacity - 1; index >= oldCapacity; --index) PushFreeIndex(registry, index);
}

void Grow(ObjectRegistry* registry, int32_t reserve)
{
    const int32_t oldCapacity = registry->capacity;
    // From 100 slots with a reserve of 50 this gives 225. From 0 or 1 slots with no reserve the
    // formula yields no growth, hence the fixed step of 16.
    int32_t capacity = (oldCapacity + reserve) * 3 / 2;
    if (capacity <= oldCapacity) capacity = oldCapacity + 16;
    GrowTo(registry, capacity);
}

// The first empty slot of [from, to), or -1.
int32_t FirstEmpty(const ObjectRegistry* registry, int32_t from, int32_t to)
{
    for (int32_t index = std::max(from, 0); index < to; ++index)
        if (registry->slots[index] == nullptr) return index;
    return -1;
}

int32_t SearchEmptySlot(const ObjectRegistry* registry)
{
    // With no window both bounds equal the capacity, so the search runs from the hint to the end,
    // then from the start. With 100 slots, window 20 to 50 and hint 60, the ranges tried are 60 to
    // 100, 0 to 20 and 50 to 60.
    const bool windowSet = g_GCWindowHigh > g_GCWindowLow;
    const int32_t low = windowSet ? g_GCWindowLow : registry->capacity;
    const int32_t high = windowSet ? g_GCWindowHigh : registry->capacity;
    const int32_t hint = registry->searchHint;
    int32_t found = FirstEmpty(registry, hint, std::min(registry->capacity, low));
    if (found < 0) found = FirstEmpty(registry, std::max(hint, high), registry->capacity);
    if (found < 0) found = FirstEmpty(registry, 0, low);
    if (found < 0) found = FirstEmpty(registry, high, std::min(hint, registry->capacity));
    return found;
}

}  // namespace

int32_t ObjectRegistry_Add(ObjectRegistry* registry, OVObjectBase* object)
{
    const int32_t reserve = g_GCWindowHigh > g_GCWindowLow ? g_GCWindowHigh - g_GCWindowLow : 0;
    // Objects inside the window are counted too, so the test assumes the worst: 100 slots with a
    // window of 30 grow at 70 objects, when every slot outside may be taken.
    if (registry->count >= registry->capacity - reserve) Grow(registry, reserve);

    int32_t index = -1;
    while (registry->freeIndexCount > 0) {
        const int32_t candidate = registry->freeIndices[--registry->freeIndexCount];
        // A rejected entry is dropped, not pushed back; if its slot is empty, the linear search
        // can still find it once the window has moved.
        if (candidate < registry->capacity && !InsideWindow(candidate) && registry->slots[candidate] == nullptr) {
            index = candidate;
            break;
        }
    }
    if (index < 0) index = SearchEmptySlot(registry);
    if (index < 0) {
        // Every slot outside the window is taken: make room and take the first new one.
        Grow(registry, reserve);
        return ObjectRegistry_Add(registry, object);
    }

    registry->slots[index] = object;
    registry->generations[index] = static_cast<uint8_t>(object->m_generation);
    ++registry->count;
    registry->searchHint = index;
    return index;
}

void ObjectRegistry_Remove(ObjectRegistry* registry, int32_t index)
{
    // A repeated removal finds a null slot and stops here, so the index is not pushed twice nor
    // the count lowered twice.
    if (index < 0 || index >= registry->capacity || registry->slots[index] == nullptr) return;
    registry->slots[index] = nullptr;
    registry->generations[index] = kRegistryEmptySlot;
    PushFreeIndex(registry, index);
    registry->searchHint = std::min(registry->searchHint, index);
    --registry->count;
}

void ObjectRegistry_Reserve(ObjectRegistry* registry, int32_t capacity)
{
    if (registry->capacity < capacity) GrowTo(registry, capacity);
}

// The buffer is kept for reuse; until new indexes are pushed, additions rely on the search.
void ObjectRegistry_ClearFreeIndices(ObjectRegistry* registry) { registry->freeIndexCount = 0; }
