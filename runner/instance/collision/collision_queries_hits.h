// The scratch list of a collision query that collects every hit: instances
// found and tilemaps met, in the order the tests met them.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;

struct CollisionHit {
    CInstance* instance;     // null for a tilemap
    int32_t tilemapElement;  // the tilemap's element id when instance is null
};

using CollisionHits = std::vector<CollisionHit>;

inline void CollisionHits_AddTilemap(CollisionHits* hits, int32_t elementId)
{
    if (hits != nullptr) hits->push_back({nullptr, elementId});
}
