// The tilemap built-ins that work through a layer (create, destroy, exists,
// find the last tilemap) and those that draw on the spot.
#include <algorithm>

#include "runner/assets/background.h"
#include "runner/core/error/error.h"
#include "runner/gfx/batcher/textured_quads.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_element_builtins.h"
#include "runner/room/tilemap/tilemap_builtins.h"
#include "runner/room/tilemap/tilemap_draw.h"
#include "runner/script/argument_getters.h"

namespace {

// A depth forced by the layer system wins and is passed on unclamped. Otherwise the calling
// instance's depth is limited, so -20000 draws at -16000.
float TilemapBuiltinLayer_DrawDepth(CInstance* self)
{
    if (g_LayerForceDrawDepth) return g_LayerForcedDepth;
    return std::clamp(Instance_GetDepth(self), -16000.0f, 16000.0f);
}

}  // namespace

void F_LayerTilemapCreate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Failure still returns a tilemap reference, with id -1, so scripts get the same type of value
    // either way.
    TilemapBuiltin_SetReference(result, -1);
    if (!TilemapBuiltin_CheckCount(argc, 6)) return;
    // The room is kept, because the layer found in it and the new element must belong to the same
    // one.
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerBuiltin_FindLayer(room, &args[0]);
    if (layer == nullptr) {
        Error_Show("layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    const int32_t width = Arg_GetInt32(args, 4);
    const int32_t height = Arg_GetInt32(args, 5);
    // Below 2^62 cells, so the bytes fit 64 bits. New memory comes zeroed; a
    // map too large for memory is the memory manager's to report, before
    // any record is taken.
    const uint64_t cells = width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) : 0;
    // A map of 20 by 15 takes 300 words, or 1200 bytes. A size of zero or less gives no array, and
    // the null pointer is what the cell built-ins test for.
    auto* tiles = cells > 0 ? static_cast<uint32_t*>(::operator new[](static_cast<size_t>(cells * sizeof(uint32_t))))
                            : nullptr;
    // The kind asked for here is what makes the cast to a tilemap element valid.
    auto* tilemap = static_cast<CLayerTilemapElement*>(LayerPool_TakeElement(LAYER_ELEMENT_TILEMAP));
    tilemap->tileset_index = Arg_GetInt32(args, 3);
    tilemap->x = Arg_GetFloat(args, 1);
    tilemap->y = Arg_GetFloat(args, 2);
    // The sizes are stored as given, even negative ones, which the cell bounds check then treats
    // as an empty map.
    tilemap->width = width;
    tilemap->height = height;
    // The element now holds the only lasting pointer to the array.
    tilemap->tiles = tiles;
    // The element is added last, when all its fields are filled in, and the id it gets there
    // replaces the -1 in the result.
    TilemapBuiltin_SetReference(result, LayerBuiltin_AddElement(room, layer, tilemap));
}

void F_LayerTilemapDestroy(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!TilemapBuiltin_CheckCount(argc, 1)) return;
    // Finding the element is left to the shared layer code. The result is -1 whether or not
    // something was destroyed.
    LayerBuiltin_DestroyElement(Layer_GetTargetRoom(), args, 0);
}

void F_LayerTilemapExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, 0.0);
    if (!TilemapBuiltin_CheckCount(argc, 2)) return;
    const CLayer* layer = LayerBuiltin_FindLayer(Layer_GetTargetRoom(), &args[0]);
    if (layer == nullptr) {
        TilemapBuiltin_Console("layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    // Only the named layer is searched, so a tilemap that sits on another layer of the room counts
    // as not existing.
    RValue_AssignReal(&result, LayerBuiltin_LayerHoldsElement(layer, Arg_GetInt32(args, 1), LAYER_ELEMENT_TILEMAP));
}

void F_LayerTilemapGetId(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    TilemapBuiltin_SetReference(result, -1);
    if (!TilemapBuiltin_CheckCount(argc, 1)) return;
    const CLayer* layer = LayerBuiltin_FindLayer(Layer_GetTargetRoom(), &args[0]);
    if (layer == nullptr) {
        TilemapBuiltin_Console("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    // The list is walked from its end, so the last tilemap wins: with tilemap 1, a sprite 2 and
    // tilemap 3 in that order, the answer is 3. A layer without tilemaps leaves the reference at
    // -1 and prints nothing.
    for (const CLayerElementBase* element = layer->lastElement; element != nullptr; element = element->prev)
        if (element->type == LAYER_ELEMENT_TILEMAP) {
            TilemapBuiltin_SetReference(result, element->id);
            return;
        }
}

void F_DrawTile(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!TilemapBuiltin_CheckCount(argc, 5)) return;
    // The first argument is a tileset index, not a tilemap, although the message below speaks of
    // one.
    const int32_t tilesetIndex = Arg_GetInt32(args, 0);
    const CBackground* tileset = Background_Get(tilesetIndex);
    if (tileset == nullptr) {
        TilemapBuiltin_Console("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    const auto tile = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    // No map is involved, so neither the map's mask nor the global one applies. The drawing bits
    // are left out of the check: 0x20000003 is tested as tile 3.
    if (static_cast<int64_t>(tile & kTileIndexMask) >= tileset->tileCount) {
        TilemapBuiltin_Console("draw_tile() - tile index outside tile set count\n");
        return;
    }
    // The frame is read as a whole number, so a fraction in the argument does not reach the
    // drawing.
    const auto frame = static_cast<float>(Arg_GetInt32(args, 2));
    const float x = Arg_GetFloat(args, 3);
    const float y = Arg_GetFloat(args, 4);
    // The word goes on whole, so its mirror, flip and rotate bits are still there for the drawing.
    Tile_Draw(tilesetIndex, tile, frame, x, y, TilemapBuiltinLayer_DrawDepth(self));
}

void F_DrawTilemap(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!TilemapBuiltin_CheckCount(argc, 3)) return;
    CLayerTilemapElement* tilemap = TilemapBuiltin_Find(args);
    if (tilemap == nullptr) {
        TilemapBuiltin_Console("draw_tilemap() - couldn't find specified tilemap\n");
        return;
    }
    // An element can exist without cells, for instance after being created with a width of 0, and
    // is turned away here before drawing.
    if (tilemap->tiles == nullptr) {
        Error_Show("draw_tilemap() - tilemap element corrupted");
        return;
    }
    const float x = Arg_GetFloat(args, 1);
    const float y = Arg_GetFloat(args, 2);
    float rect[4];
    // The extents must be fetched before the draw call, which takes them as its rectangle; the
    // array has no values until then.
    TexturedQuad_ViewExtents(&rect[0], &rect[1], &rect[2], &rect[3]);
    Layer_DrawTilemap(rect, nullptr, tilemap, x, y, TilemapBuiltinLayer_DrawDepth(self));
}
