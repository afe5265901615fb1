// What the tilemap collision tests read of tilemap elements and tilesets.
#include "runner/assets/background.h"
#include "runner/instance/collision/collision_queries_tilemap.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/layer.h"

namespace {

bool RoomTilemap_FindCollisionMap(int32_t elementId, TilemapCollisionMap* out)
{
    CLayerElementBase* element = Room_GetElementById(Layer_GetTargetRoom(), elementId);
    if (element == nullptr || element->type != LAYER_ELEMENT_TILEMAP || element->layer == nullptr) return false;
    auto* tilemap = static_cast<CLayerTilemapElement*>(element);
    // The target room may be an asset whose cells are still packed.
    if (Tilemap_Cells(tilemap) == nullptr) return false;
    out->x = tilemap->x;
    out->y = tilemap->y;
    out->layerX = tilemap->layer->xoffset;
    out->layerY = tilemap->layer->yoffset;
    out->width = tilemap->width;
    out->height = tilemap->height;
    out->animationFrame = tilemap->frame;
    out->tiles = tilemap->tiles;
    out->tileMask = tilemap->data_mask;
    out->tilesetIndex = tilemap->tileset_index;
    return true;
}

const TilesetCollisionInfo* RoomTileset_FindCollisionInfo(int32_t tilesetIndex)
{
    // The tests copy the answer at once; one record serves every call.
    static TilesetCollisionInfo info;
    const CBackground* tileset = Background_Get(tilesetIndex);
    if (tileset == nullptr) return nullptr;
    info.tileWidth = tileset->tileWidth;
    info.tileHeight = tileset->tileHeight;
    info.framesPerTile = tileset->framesPerTile;
    info.spriteIndex = tileset->collisionSprite;
    info.frameTable = reinterpret_cast<const uint32_t*>(tileset->tileFrames);
    info.frameTableLength = tileset->tileFrames != nullptr ? tileset->tileCount * tileset->framesPerTile : 0;
    return &info;
}

}  // namespace

void TilemapCollision_FillHooks()
{
    g_TilemapCollisionHooks.findMap = RoomTilemap_FindCollisionMap;
    g_TilemapCollisionHooks.findTileset = RoomTileset_FindCollisionInfo;
}
