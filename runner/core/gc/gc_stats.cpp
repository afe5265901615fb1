// The figures gc_get_stats reports.
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_registry.h"

void GC_GetStats(GCStats* stats)
{
    *stats = GCStats{};
    const int32_t last = g_GCLastGeneration;
    // Without a valid last collection these three figures keep what GCStats{} gave them; the
    // fields after this block are filled either way.
    if (g_GCStatsValid && last >= 0 && last < GC_NUM_GENERATIONS) {
        const GCGeneration& collected = g_GCGenerations[last];
        stats->objectsTouched = collected.m_marked;
        stats->objectsCollected = collected.m_collected;
        stats->traversalTime = collected.m_time;
    }
    stats->collectionTime = GCThread_CollectionTime();
    stats->frame = g_GCCycle;
    stats->generationCollected = last;
    stats->numGenerations = GC_NUM_GENERATIONS;

    const ObjectRegistry& registry = g_ObjectRegistry;
    int32_t seen = 0;
    // Stops at the last registered object: with 3 objects in slots 0, 1 and 5, slot 6 onwards is
    // not read.
    for (int32_t slot = 0; slot < registry.capacity && seen < registry.count; ++slot) {
        const OVObjectBase* object = registry.slots[slot];
        if (object == nullptr) continue;
        ++seen;
        // An object whose generation is out of range counts as seen but is tallied nowhere.
        if (object->m_generation >= 0 && object->m_generation < GC_NUM_GENERATIONS)
            ++stats->objectsInGeneration[object->m_generation];
    }
}
