// Stands in for the sprites' per-pixel masks in the tilemap tests until
// sprites carry them: no sprite has a mask, so a tile is never met pixel by
// pixel.
#include "runner/instance/collision_queries_tilemap_cells.h"

const uint8_t* SpriteMask_Get(const CSprite* /*sprite*/) { return nullptr; }

bool SpriteMask_PixelSet(const CSprite* /*sprite*/, const uint8_t* /*mask*/, int32_t /*px*/, int32_t /*py*/)
{
    return false;
}

bool SpriteMask_RectInTile(const CSprite*, const uint8_t*, const TileQuad&, const TileQuad&, float, float, float,
                           float, int32_t)
{
    return false;
}

bool SpriteMask_EllipseInTile(const CSprite*, const uint8_t*, const TileQuad&, const TileQuad&, float, float, float,
                              float, int32_t)
{
    return false;
}

bool SpriteMask_LineInTile(const CSprite*, const uint8_t*, const TileQuad&, const TileQuad&, float, float, float,
                           float, int32_t)
{
    return false;
}

bool SpriteMask_InstanceInTile(const CInstance*, const CSprite*, const TileQuad&, const TileQuad&, const uint8_t*,
                               int32_t)
{
    return false;
}
