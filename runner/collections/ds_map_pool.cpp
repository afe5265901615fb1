#include "runner/collections/ds_map_pool.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runner/collections/ds_map.h"
#include "runner/collections/ds_registry.h"

namespace {

constexpr int32_t kDefaultBuckets = 256;
// Enough for the events of a busy step; more would only hold memory.
constexpr size_t kKeptMaps = 128;

std::vector<CDS_Map*>& Kept()
{
    static std::vector<CDS_Map*> kept;
    return kept;
}

}  // namespace

CDS_Map* DsMapPool_Take()
{
    {
        DsLockScope lock;
        auto& kept = Kept();
        if (!kept.empty()) {
            CDS_Map* map = kept.back();
            kept.pop_back();
            return map;
        }
    }
    return new CDS_Map(kDefaultBuckets);
}

void DsMapPool_Recycle(CDS_Map* map)
{
    if (map == nullptr) return;
    DsLockScope lock;
    map->Clear();
    auto& kept = Kept();
    if (map->BucketCount() != kDefaultBuckets || kept.size() >= kKeptMaps) {
        delete map;
        return;
    }
    // A fresh map's state: no destruction chain has visited it.
    map->m_visitMark = 0;
    kept.push_back(map);
}

void DsMapPool_Drain()
{
    DsLockScope lock;
    auto& kept = Kept();
    for (CDS_Map* map : kept) delete map;
    kept.clear();
    kept.shrink_to_fit();
}
