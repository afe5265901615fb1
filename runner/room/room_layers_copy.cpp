// A live room's layers, copied from its asset at room start. Names that lie
// in the game data are shared, not copied; tilemaps get live cell arrays.
#include <cstring>

#include "runner/gamedata/game_data.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_element_hooks.h"
#include "runner/room/layer/layer_remove.h"
#include "runner/room/layer/layer_runtime.h"
#include "runner/room/layer/layer_scripts.h"
#include "runner/room/room.h"
#include "runner/room/room_record.h"

namespace {

// Fills a live room with layers and elements of its own, drawn from the layer pools, and leaves
// the asset as it was. Room_CopyLayers empties the live room, then takes one new layer for each
// asset layer: LayerCopy_Settings fills it, LayerCopy_Element copies each element by type, and the
// layer joins the room last. A null from LayerCopy_Element means that the element is skipped, not
// that the copy failed.
const char* LayerCopy_Name(const char* name)
{
    if (name == nullptr || GameData_Contains(name)) return name;
    const size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    return copy;
}

// Copies the fields after the header; the header's links stay the new record's own.
template <typename Element>
Element* LayerCopy_Fields(const CLayerElementBase* from)
{
    auto* to = static_cast<Element*>(LayerPool_TakeElement(from->type));
    // The assignment below overwrites the whole record, header included, so the header is saved
    // first and put back after. Without that the copy would carry the asset's list links. Pointers
    // among the other fields are copied as they are.
    const CLayerElementBase header = *to;
    *to = *static_cast<const Element*>(from);
    static_cast<CLayerElementBase&>(*to) = header;
    return to;
}

CLayerElementBase* LayerCopy_TileList(const CLayerTileListElement* from)
{
    // With neither a source nor a block there is nothing to show, so the element is dropped.
    if (from->tileSource == nullptr && from->firstBlock == nullptr) return nullptr;
    auto* to = static_cast<CLayerTileListElement*>(LayerPool_TakeElement(LAYER_ELEMENT_TILE_LIST));
    to->tileCount = from->tileCount;
    if (from->tileSource != nullptr) {
        // The tile records get an array of their own, so the live list does not share the asset's.
        to->tileSource = new LayerTileSource();
        to->tileSource->count = from->tileSource->count;
        to->tileSource->tiles = new RoomTileRecord[static_cast<size_t>(from->tileSource->count)];
        for (int32_t i = 0; i < from->tileSource->count; ++i) to->tileSource->tiles[i] = from->tileSource->tiles[i];
    }
    for (const TileBlock* block = from->firstBlock; block != nullptr; block = block->next) {
        TileBlock* copy = LayerPool_TakeTileBlock();
        std::memcpy(copy->slots, block->slots, sizeof copy->slots);
        copy->used = block->used;
        // Blocks are appended in the asset's order. For A then B, A becomes firstBlock, then B
        // gets A as prev and A's next becomes B.
        copy->prev = to->lastBlock;
        (to->lastBlock != nullptr ? to->lastBlock->next : to->firstBlock) = copy;
        to->lastBlock = copy;
        ++to->blockCount;
        // Set only when a block was copied; a list with just a tile source keeps the pool's value.
        to->runtimeData = true;
    }
    return to;
}

// The copy comes back unattached and without id or name: Room_CopyLayers sets those and attaches
// it.
CLayerElementBase* LayerCopy_Element(const CLayerElementBase* from)
{
    switch (from->type) {
    case LAYER_ELEMENT_BACKGROUND: {
        const auto* background = static_cast<const CLayerBackgroundElement*>(from);
        if (background->background == nullptr) return nullptr;
        auto* to = static_cast<CLayerBackgroundElement*>(LayerPool_TakeElement(LAYER_ELEMENT_BACKGROUND));
        to->background = new CLayerBackgroundData(*background->background);
        return to;
    }
    case LAYER_ELEMENT_INSTANCE: {
        auto* to = static_cast<CLayerInstanceElement*>(LayerPool_TakeElement(LAYER_ELEMENT_INSTANCE));
        // Only the id is kept; CRoom::AddInstance looks up an instance's layer by it.
        to->inst_id = static_cast<const CLayerInstanceElement*>(from)->inst_id;
        return to;
    }
    case LAYER_ELEMENT_TILE_LIST: return LayerCopy_TileList(static_cast<const CLayerTileListElement*>(from));
    case LAYER_ELEMENT_SPRITE: {
        auto* to = LayerCopy_Fields<CLayerSpriteElement>(from);
        // Playback starts from the copied frame, whatever head position the asset held.
        to->headPosition = to->image_index;
        to->headDirection = 1.0f;
        return to;
    }
    case LAYER_ELEMENT_TILEMAP: {
        // The map's place, size and frame; its mask starts afresh.
        const auto* map = static_cast<const CLayerTilemapElement*>(from);
        // Fields are set one by one because LayerCopy_Fields would also bring the asset's tiles
        // pointer and packedBytes, which describe packed cells inside the game data.
        auto* to = static_cast<CLayerTilemapElement*>(LayerPool_TakeElement(LAYER_ELEMENT_TILEMAP));
        to->tileset_index = map->tileset_index;
        to->x = map->x;
        to->y = map->y;
        to->width = map->width;
        to->height = map->height;
        to->frame = map->frame;
        to->tiles = Tilemap_LiveCells(map);
        return to;
    }
    case LAYER_ELEMENT_PARTICLES: return LayerCopy_Fields<CLayerParticleElement>(from);
    case LAYER_ELEMENT_TILE: return LayerCopy_Fields<CLayerTileElement>(from);
    case LAYER_ELEMENT_SEQUENCE: {
        auto* to = LayerCopy_Fields<CLayerSequenceElement>(from);
        to->changedMask = 0;
        return to;
    }
    default: return nullptr;
    }
}

// Order matters here: the id and the effect must be set before the effect test, which reads
// to->effect and lists to->id.
void LayerCopy_Settings(CRoom* live, CLayer* to, const CLayer* from)
{
    to->id = from->id;
    to->depth = from->depth;
    to->xoffset = from->xoffset;
    to->yoffset = from->yoffset;
    to->hspeed = from->hspeed;
    to->vspeed = from->vspeed;
    to->visible = from->visible;
    Layer_SetBeginScript(to, &from->beginScript);
    Layer_SetEndScript(to, &from->endScript);
    to->effectEnabled = from->effectEnabled;
    to->effectToBeEnabled = from->effectToBeEnabled;
    Layer_SetEffect(to, &from->effect);
    to->shaderID = from->shaderID;
    if (LayerEffect_IsEffect(&to->effect)) live->AddEffectLayerId(to->id);
    to->effectInfo = LayerEffectInfo_Copy(from->effectInfo);
    Layer_EnsureScriptInstance(to);
    to->name = LayerCopy_Name(from->name);
}

}  // namespace

void Room_CopyLayers(CRoom* live, const CRoom* asset)
{
    if (live == nullptr || asset == nullptr) return;
    Layer_InitPools();
    Room_ClearLayers(live);
    // Must precede the loop, which refills this list; otherwise ids of the former layers would
    // stay in it.
    live->ClearEffectLayerIds();
    for (const CLayer* from = asset->m_Layers.first; from != nullptr; from = from->next) {
        CLayer* to = LayerPool_TakeLayer();
        LayerCopy_Settings(live, to, from);
        for (const CLayerElementBase* element = from->firstElement; element != nullptr; element = element->next) {
            CLayerElementBase* copy = LayerCopy_Element(element);
            if (copy == nullptr) continue;
            // Elements keep their asset ids, and the name pointer is shared.
            copy->id = element->id;
            copy->name = element->name;
            Room_AttachElement(live, to, copy, false);
        }
        // Appending is enough: the loader inserted the asset's layers by depth, and this walk
        // keeps their order.
        Room_AppendLayer(live, to);
    }
}
