#include "runner/collections/ds_map_pool.h"

#include <cstddef>
#include <cstdint>

#include "runner/collections/ds_map.h"
#include "runner/collections/ds_registry.h"

namespace {

constexpr int32_t kDefaultBuckets = 256;
// Enough for the events of a busy step; more would only hold memory.
constexpr size_t kKeptMaps = 128;

// A plain array: it outlives static destruction, so kept maps stay reachable
// to the end rather than showing as leaks at exit.
CDS_Map* g_Kept[kKeptMaps];
size_t g_KeptCount = 0;

}  // namespace

CDS_Map* DsMapPool_Take()
{
    {
        DsLockScope lock;
        if (g_KeptCount > 0) return g_Kept[--g_KeptCount];
    }
    return new CDS_Map(kDefaultBuckets);
}

void DsMapPool_Recycle(CDS_Map* map)
{
    if (map == nullptr) return;
    DsLockScope lock;
    map->Clear();
    if (map->BucketCount() != kDefaultBuckets || g_KeptCount >= kKeptMaps) {
        delete map;
        return;
    }
    // A fresh map's state: no destruction chain has visited it.
    map->m_visitMark = 0;
    g_Kept[g_KeptCount++] = map;
}

void DsMapPool_Drain()
{
    DsLockScope lock;
    while (g_KeptCount > 0) delete g_Kept[--g_KeptCount];
}
