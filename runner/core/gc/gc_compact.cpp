// Ageing after a collection: remembered sets and young objects move one
// generation up, and the registry slots of the collected generations are
// packed so that the next young collection scans a small window.
#include <algorithm>
#include <cstring>

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_registry.h"

namespace {

// A young collection also compacts once its window is this much wider than
// the number of registered objects.
constexpr float kWindowSpreadLimit = 2.0f;
constexpr int32_t kPrefetchObjects = 16;

bool CompactionDue(int32_t g)
{
    if (g > 1) return true;
    const GCGeneration& collected = g_GCGenerations[g];
    const int32_t count = g_ObjectRegistry.count;
    if (count <= 0 || collected.m_highestIndex < collected.m_lowestIndex) return false;
    const int32_t width = collected.m_highestIndex - collected.m_lowestIndex + 1;
    return static_cast<float>(width) > kWindowSpreadLimit * static_cast<float>(count);
}

// The end of the run of occupied slots from low on whose objects are old
// enough not to be promoted: the walk would leave each of them where it is.
int32_t SettledRunEnd(const ObjectRegistry& registry, int32_t low, int32_t high, int32_t youngestSettled)
{
    const uint8_t* generations = registry.generations;
    // A byte below youngestSettled, and the empty mark, wrap above the span.
    const auto span = static_cast<uint8_t>(GC_NUM_GENERATIONS - 1 - youngestSettled);
    const auto unsettled = [&](int32_t slot) {
        return static_cast<uint8_t>(generations[slot] - youngestSettled) > span;
    };
    constexpr int32_t kBlock = 64;
    int32_t slot = low;
    while (slot + kBlock <= high + 1) {
        bool any = false;
        for (int32_t k = 0; k < kBlock; ++k) any |= unsettled(slot + k);
        if (any) break;
        slot += kBlock;
    }
    while (slot <= high && !unsettled(slot)) ++slot;
    return slot;
}

// The windows of the generations found in the settled run [low, end), from
// the registry's generation bytes, as the walk would have widened them.
void IncludeSettledRun(const ObjectRegistry& registry, int32_t low, int32_t end, int32_t youngestSettled)
{
    if (end <= low) return;
    const uint8_t* run = registry.generations + low;
    const auto length = static_cast<size_t>(end - low);
    for (int32_t j = youngestSettled; j < GC_NUM_GENERATIONS; ++j) {
        const void* first = std::memchr(run, j, length);
        if (first == nullptr) continue;
        const void* last = memrchr(run, j, length);
        GCGeneration_IncludeIndex(&g_GCGenerations[j], low + static_cast<int32_t>(static_cast<const uint8_t*>(first) - run));
        GCGeneration_IncludeIndex(&g_GCGenerations[j], low + static_cast<int32_t>(static_cast<const uint8_t*>(last) - run));
    }
}

// The first occupied slot from slot on, or high + 1; empty slots are passed
// over eight generation bytes at a time.
int32_t NextOccupied(const uint8_t* generations, int32_t slot, int32_t high)
{
    constexpr uint64_t kEightEmpty = ~uint64_t{0};
    static_assert(kRegistryEmptySlot == 0xff, "eight empty slots read as all ones");
    while (slot + 8 <= high + 1) {
        uint64_t eight = 0;
        std::memcpy(&eight, generations + slot, sizeof eight);
        if (eight != kEightEmpty) break;
        slot += 8;
    }
    while (slot <= high && generations[slot] == kRegistryEmptySlot) ++slot;
    return std::min(slot, high + 1);
}

}  // namespace

// Matches the promotion of the compaction: objects of generation j below
// g - 1 become j + 1, and what remembered them goes with them.
void GC_AgeRememberedSets(int32_t g)
{
    for (int32_t j = g - 2; j >= 0; --j) {
        ObjectPointerSet* younger = g_GCGenerations[j].m_pRemembered;
        ObjectPointerSet* older = g_GCGenerations[j + 1].m_pRemembered;
        younger->ForEach([older](void* key, void* value) { older->Insert(key, value); });
        younger->Clear();
    }
}

void GC_CompactIfDue(int32_t g)
{
    if (!CompactionDue(g)) return;

    // The current windows, not the collection's: they also hold the objects
    // made while the collection was marking.
    int32_t low = 0x7fffffff;
    int32_t high = -1;
    for (int32_t j = 0; j <= g; ++j) {
        GCGeneration& generation = g_GCGenerations[j];
        low = std::min(low, generation.m_lowestIndex);
        high = std::max(high, generation.m_highestIndex);
        generation.m_lowestIndex = 0x7fffffff;
        generation.m_highestIndex = -1;
    }
    if (high < low) return;

    ObjectRegistry& registry = g_ObjectRegistry;
    uint8_t* generations = registry.generations;
    const int32_t youngestSettled = std::max(g - 1, 0);
    const int32_t settled = SettledRunEnd(registry, low, high, youngestSettled);
    IncludeSettledRun(registry, low, settled, youngestSettled);

    // Every object from here on is read once, far apart in memory: the ones
    // a few objects ahead are asked for early so that the walk does not wait
    // on each.
    int32_t ahead = settled;
    for (int32_t i = 0; i < kPrefetchObjects && ahead <= high; ++i) {
        ahead = NextOccupied(generations, ahead, high);
        if (ahead <= high) __builtin_prefetch(registry.slots[ahead++]);
    }
    int32_t place = settled;
    for (int32_t slot = NextOccupied(generations, settled, high); slot <= high;
         slot = NextOccupied(generations, slot + 1, high)) {
        ahead = NextOccupied(generations, ahead, high);
        if (ahead <= high) __builtin_prefetch(registry.slots[ahead++]);
        OVObjectBase* object = registry.slots[slot];
        if (object->m_generation < g - 1) ++object->m_generation;
        if (slot != place) {
            registry.slots[place] = object;
            registry.slots[slot] = nullptr;
            generations[slot] = kRegistryEmptySlot;
            object->m_registryIndex = place;
        }
        generations[place] = static_cast<uint8_t>(object->m_generation);
        GCGeneration_IncludeIndex(&g_GCGenerations[object->m_generation], place);
        ++place;
    }
    ObjectRegistry_ClearFreeIndices(&registry);
    if (registry.searchHint >= low) registry.searchHint = place;
}
