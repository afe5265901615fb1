// Stands in for the tilemap layer elements and tilesets until rooms have
// layers: no element id names a tilemap, so every tilemap test finds nothing.
#include "runner/instance/collision_queries_tilemap.h"

uint32_t g_TileMask = 0x7FFFFFFF;

bool Tilemap_FindCollisionMap(int32_t /*elementId*/, TilemapCollisionMap* /*out*/) { return false; }

const TilesetCollisionInfo* Tileset_FindCollisionInfo(int32_t /*tilesetIndex*/) { return nullptr; }
