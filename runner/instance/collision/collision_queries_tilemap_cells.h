// The cell walks of the tilemap tests over a tilemap already found: the
// tests of collision_queries_tilemap.h look the tilemap up, then run these.
#pragma once

#include <cstdint>

#include "runner/instance/collision/collision_queries_tilemap.h"

class CSprite;

// Four corners p0..p3: the top-left, top-right, bottom-right and
// bottom-left of a cell, or the points of the tile image they map to.
struct TileQuad {
    float x[4];
    float y[4];
};

struct TilemapCollisionSetup {
    TilemapCollisionMap map;
    TilesetCollisionInfo tileset;
    const CSprite* sprite = nullptr;  // the tileset's sprite, with frames
    const uint8_t* mask = nullptr;    // its collision mask of frame 0; may be null
    float originX = 0.0f;             // the map's x plus its layer's x offset
    float originY = 0.0f;
    bool precise = false;  // the sprite collides per pixel
};

// The common start of every test: the tilemap, its tileset (a missing one is
// reported naming the routine) and the tileset's sprite. False when any is
// missing.
bool Tilemap_Setup(int32_t elementId, const char* routineName, TilemapCollisionSetup* setup);

// The image a cell draws (0: nothing) and the cell's value after the masks.
uint32_t TilemapCells_DrawnTile(const TilemapCollisionSetup& setup, int32_t column, int32_t row, uint32_t* cellValue);
// Where the drawn tile's pixels lie in the tileset's sprite, turned as the
// cell value's mirror, flip and rotate bits say.
TileQuad Tilemap_TileCorners(const TilemapCollisionSetup& setup, uint32_t drawnTile, uint32_t cellValue);

bool TilemapCells_Point(const TilemapCollisionSetup& setup, float x, float y);
bool TilemapCells_Rect(const TilemapCollisionSetup& setup, float x1, float y1, float x2, float y2, bool precise);
bool TilemapCells_Ellipse(const TilemapCollisionSetup& setup, float x1, float y1, float x2, float y2, bool precise);
bool TilemapCells_Line(const TilemapCollisionSetup& setup, float x1, float y1, float x2, float y2, bool precise);
// The instance's box and mask as they stand (already moved to the trial position).
bool TilemapCells_Instance(const TilemapCollisionSetup& setup, CInstance* instance, const CSprite* maskSprite,
                           bool precise);

// --- the per-pixel tests of the sprite subsystem ------------------------------------

// Whether the mask has its pixel (px, py) set.
bool Mask_TestPixel(const CSprite* sprite, const uint8_t* mask, int32_t px, int32_t py);
// The tileset sprite's collision mask of frame 0, or null.
const uint8_t* SpriteMask_Get(const CSprite* sprite);
// Shapes against one tile's image: cell is the cell's rectangle in the room,
// tile the corners of the image in the tileset's mask (stride: sprite width).
bool PreciseCollision_RectTile(const CSprite* sprite, const uint8_t* mask, const TileQuad& cell, const TileQuad& tile,
                               float x1, float y1, float x2, float y2, int32_t stride);
bool PreciseCollision_EllipseTile(const CSprite* sprite, const uint8_t* mask, const TileQuad& cell,
                                  const TileQuad& tile, float x1, float y1, float x2, float y2, int32_t stride);
bool PreciseCollision_LineTile(const CSprite* sprite, const uint8_t* mask, const TileQuad& cell, const TileQuad& tile,
                               float x1, float y1, float x2, float y2, int32_t stride);
// A shape against a cell's rectangle when no mask decides: the ellipse by
// whole room pixels (bounds x1, y1, x2, y2), the line (x1 <= x2) by stepping.
bool Collision_RectEllipse(const TileQuad& cell, float x1, float y1, float x2, float y2);
bool Collision_RectLine(const TileQuad& cell, float x1, float y1, float x2, float y2);
bool PreciseCollision_InstanceTile(const CInstance* instance, const CSprite* maskSprite, const TileQuad& cell,
                                   const TileQuad& tile, const uint8_t* tilesetMask, int32_t spriteWidth);
