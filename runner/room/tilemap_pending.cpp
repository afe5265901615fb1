// Stands in for tilesets and tilemap drawing until they are built: no tileset
// exists, so tilemaps draw nothing, never animate, and their built-ins are not
// registered yet.
#include "runner/room/tilemap_services.h"

void Layer_DrawTilemap(const float /*rect*/[4], CLayer* /*layer*/, CLayerTilemapElement* /*element*/, float /*x*/,
                       float /*y*/, float /*depth*/)
{
}

void Tile_Draw(int32_t /*tileset*/, uint32_t /*tileData*/, float /*frame*/, float /*x*/, float /*y*/, float /*depth*/)
{
}

void Tilemap_StepAnimation(CLayerTilemapElement* /*element*/, double /*fps*/) {}

void Tilemap_RegisterBuiltins() {}
