// Collision tests against the tiles of a tilemap: a point, a rectangle, an
// ellipse, a line, or an instance's mask at a trial position. A cell is solid
// when it holds a tile that draws something; when the tileset's sprite
// collides per pixel, the pixels of the tile's image decide.
//
// Each test answers true on its first hit and then, when given a hit list,
// appends one reference to the tilemap, so a tilemap is listed at most once
// per call.
#pragma once

#include <cstdint>

#include "runner/instance/collision/collision_queries_hits.h"

class CInstance;
class CSprite;

// A tilemap layer element as the tests read it.
struct TilemapCollisionMap {
    float x = 0.0f;  // the element's own position; the layer's offsets add to it
    float y = 0.0f;
    float layerX = 0.0f;
    float layerY = 0.0f;
    int32_t width = 0;  // in cells
    int32_t height = 0;
    float animationFrame = 0.0f;
    const uint32_t* tiles = nullptr;  // width * height cells, row by row
    uint32_t tileMask = 0xFFFFFFFF;
    int32_t tilesetIndex = -1;
};

// The tileset record a tilemap draws from.
struct TilesetCollisionInfo {
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t framesPerTile = 1;
    int32_t spriteIndex = -1;
    // Tile index * framesPerTile + frame -> the image drawn (0: nothing).
    const uint32_t* frameTable = nullptr;
    int32_t frameTableLength = 0;
};

// The global tile mask, ANDed with every cell value read.
extern uint32_t g_TileMask;

// --- what the rooms and drawing subsystems provide --------------------------------

// The room layer fills these at start-up; unset, no tilemap is found.
struct TilemapCollisionHooks {
    bool (*findMap)(int32_t elementId, TilemapCollisionMap* out) = nullptr;
    const TilesetCollisionInfo* (*findTileset)(int32_t tilesetIndex) = nullptr;
};
extern TilemapCollisionHooks g_TilemapCollisionHooks;

// The tilemap element with that id in the room layer functions act on; false
// when there is none, it is no tilemap, it has no layer or no tile data.
bool Tilemap_FindCollisionMap(int32_t elementId, TilemapCollisionMap* out);
// The tileset record with that index, or null.
const TilesetCollisionInfo* Tileset_FindCollisionInfo(int32_t tilesetIndex);

// --- the tests ----------------------------------------------------------------------

// Precise whenever the tileset's sprite collides per pixel.
bool Tilemap_PointPlace(float x, float y, int32_t elementId, CollisionHits* hits);
// The corners may come in any order.
bool Tilemap_CollisionRect(float x1, float y1, float x2, float y2, int32_t elementId, CollisionHits* hits,
                           bool precise);
// The ellipse inscribed in the rectangle.
bool Tilemap_CollisionEllipse(float x1, float y1, float x2, float y2, int32_t elementId, CollisionHits* hits,
                              bool precise);
bool Tilemap_CollisionLine(float x1, float y1, float x2, float y2, int32_t elementId, CollisionHits* hits,
                           bool precise);
// The instance's mask moved to (x, y); the instance's position and box are
// put back afterwards, hit or not.
bool Tilemap_InstancePlace(CInstance* instance, float x, float y, int32_t elementId, CollisionHits* hits, bool precise);

// The tilemap's position (without its layer's offsets) for distance ordering;
// false when the element is no tilemap with tile data.
bool Tilemap_GetPosition(int32_t elementId, float* x, float* y);
