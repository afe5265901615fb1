// The maps of asynchronous events, built from key-value pairs.
#include <cstdarg>

#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_map_pool.h"
#include "runner/collections/ds_registry.h"

namespace {

// Producers run on any thread: the map is filled outside the lock, which is
// taken only to give it a slot.
int32_t InstallEventMap(CDS_Map* map)
{
    DsLockScope lock;
    const int32_t id = DsSlotTable_Reserve(&g_DsMaps);
    g_DsMaps.slots[id] = map;
    return id;
}

}  // namespace

int32_t DsMap_CreateFromPairArray(const DsMapPair* pairs, int32_t n)
{
    CDS_Map* map = DsMapPool_Take();
    for (int32_t i = 0; i < n; ++i) map->AddPair(pairs[i].key, pairs[i].number, pairs[i].text);
    return InstallEventMap(map);
}

int32_t DsMap_CreateFromPairs(int32_t n, ...)
{
    CDS_Map* map = DsMapPool_Take();
    va_list triples;
    va_start(triples, n);
    for (int32_t i = 0; i < n; ++i) {
        const char* key = va_arg(triples, const char*);
        const double number = va_arg(triples, double);
        const char* text = va_arg(triples, const char*);
        map->AddPair(key, number, text);
    }
    va_end(triples);
    return InstallEventMap(map);
}

int32_t DsMap_CreateFromValues(const RValue* keys, const RValue* values, int32_t n)
{
    CDS_Map* map = DsMapPool_Take();
    for (int32_t i = 0; i < n; ++i) map->Add(&keys[i], &values[i]);
    return InstallEventMap(map);
}
