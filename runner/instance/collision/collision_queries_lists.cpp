// Handing a query's hits on to the caller's list: as references, in the order
// met or nearest first.
#include <cstdlib>
#include <vector>

#include "runner/core/value/value.h"
#include "runner/instance/collision/collision_queries.h"
#include "runner/instance/collision/collision_queries_tilemap.h"
#include "runner/instance/instance.h"

namespace {

// Turns the hits of one query into references and passes them one by one to the append callback
// together with its context. Without ordering they go straight through in the order met. With
// ordering each reference is first paired with its squared distance from (px, py), and the pairs
// are sorted before the first append. Either way the return value is the number of hits.
struct DistanceEntry {
    RValue reference;
    double squaredDistance;
};

RValue ReferenceOf(const CollisionHit& hit)
{
    RValue reference;
    RValue_InitRefTyped(&reference, hit.instance != nullptr ? REFTYPE_INSTANCE : REFTYPE_BACKGROUND,
                        hit.instance != nullptr ? hit.instance->i_id : hit.tilemapElement);
    reference.flags = 0;
    return reference;
}

// Squares are enough to rank by, so no root is taken: from (10, 10), an instance at (13, 14)
// scores 9 + 16 = 25.
double SquaredDistance(const CollisionHit& hit, float px, float py)
{
    double x = px;
    double y = py;
    if (hit.instance != nullptr) {
        x = hit.instance->i_x;
        y = hit.instance->i_y;
    } else {
        // A tilemap without tile data stands at the order point itself.
        float tx = 0.0f;
        float ty = 0.0f;
        // When this fails, x and y still equal the order point, so the distance is 0 and the
        // tilemap sorts among the nearest.
        if (Tilemap_GetPosition(hit.tilemapElement, &tx, &ty)) {
            x = tx;
            y = ty;
        }
    }
    return (x - px) * (x - px) + (y - py) * (y - py);
}

// Equal distances come out in whatever order the sort leaves them.
int CollisionList_CompareDistance(const void* a, const void* b)
{
    const double difference =
        static_cast<const DistanceEntry*>(a)->squaredDistance - static_cast<const DistanceEntry*>(b)->squaredDistance;
    // Only the sign is returned; casting the difference to int would make 0.25 count as equal.
    if (difference < 0.0) return -1;
    return difference > 0.0 ? 1 : 0;
}

}  // namespace

int32_t CollisionList_Transfer(const CollisionHits& hits, CollisionRefSink append, void* context, float px, float py,
                               bool ordered)
{
    if (!ordered) {
        for (const CollisionHit& hit : hits) {
            const RValue reference = ReferenceOf(hit);
            append(context, &reference);
        }
        return static_cast<int32_t>(hits.size());
    }
    std::vector<DistanceEntry> entries;
    entries.reserve(hits.size());
    for (const CollisionHit& hit : hits) entries.push_back({ReferenceOf(hit), SquaredDistance(hit, px, py)});
    if (!entries.empty())
        std::qsort(entries.data(), entries.size(), sizeof(DistanceEntry), CollisionList_CompareDistance);
    for (const DistanceEntry& entry : entries) append(context, &entry.reference);
    return static_cast<int32_t>(hits.size());
}
