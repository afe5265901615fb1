// Tilemaps as room drawing, the per-step upkeep and the layer built-ins'
// registration use them: drawing, animation and the tilemap built-ins
// (runner/room/tilemap_*.cpp).
#pragma once

#include <cstdint>

class CLayer;
struct CLayerTilemapElement;

// Draws a tilemap element within the view extents rect (x1, y1, x2, y2) at
// (x, y) and the given depth; the layer's offsets are already in x and y.
// layer is null for the draw_tilemap built-in.
void Layer_DrawTilemap(const float rect[4], CLayer* layer, CLayerTilemapElement* element, float x, float y,
                       float depth);
// One tile of a tileset (a tile data word) at (x, y) and depth, showing the
// given animation frame, as draw_tile does.
void Tile_Draw(int32_t tileset, uint32_t tileData, float frame, float x, float y, float depth);
// Advances a tilemap element's animation frame by one step at fps frames per
// second; a missing tileset, or one with no frames or no frame time, leaves
// the frame unchanged.
void Tilemap_StepAnimation(CLayerTilemapElement* element, double fps);
