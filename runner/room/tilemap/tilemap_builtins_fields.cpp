// The tilemap built-ins that read and set one field of the element: size,
// position, tileset, frame and masks.
#include "runner/assets/background.h"
#include "runner/core/error/error.h"
#include "runner/instance/collision/collision_queries_tilemap.h"
#include "runner/room/layer.h"
#include "runner/room/tilemap/tilemap_builtins.h"
#include "runner/script/argument_getters.h"

namespace {

// The element of a getter or setter whose missing element is silent; null
// after a wrong count or when missing.
CLayerTilemapElement* TilemapFields_Element(RValue& result, int32_t argc, const RValue* args, int32_t expected)
{
    // The -1 stands for failure in the getters. The setters never replace it, so they return -1 on
    // success as well.
    RValue_AssignReal(&result, -1.0);
    if (!TilemapBuiltin_CheckCount(argc, expected)) return nullptr;
    // The layer is not required, so fields of an element on no layer can be read and set.
    return TilemapBuiltin_Find(args);
}

// The body of both tile size getters; height picks the side.
void TilemapFields_TileSize(RValue& result, int32_t argc, const RValue* args, const char* name, bool height)
{
    const CLayerTilemapElement* tilemap = TilemapFields_Element(result, argc, args, 1);
    if (tilemap == nullptr) return;
    // The tile size belongs to the tileset, not to the element, so a map whose index names no
    // tileset raises an error and keeps -1.
    const CBackground* tileset = Background_Get(tilemap->tileset_index);
    if (tileset == nullptr) {
        Error_Show("%s() - could not find tileset for this map", name);
        return;
    }
    RValue_AssignReal(&result, height ? tileset->tileHeight : tileset->tileWidth);
}

}  // namespace

void F_TilemapGetTileset(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The index is returned as stored, whether or not it still names a tileset.
    if (const CLayerTilemapElement* tilemap = TilemapFields_Element(result, argc, args, 1))
        RValue_AssignReal(&result, tilemap->tileset_index);
}

void F_TilemapTileset(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The new index is not looked up here; the code that uses it does that and copes with a
    // missing tileset. The cells keep their words and are not checked against the new tile count.
    if (CLayerTilemapElement* tilemap = TilemapFields_Element(result, argc, args, 2))
        tilemap->tileset_index = Arg_GetInt32(args, 1);
}

void F_TilemapGetTileWidth(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    TilemapFields_TileSize(result, argc, args, "tilemap_get_tile_width", false);
}

void F_TilemapGetTileHeight(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    TilemapFields_TileSize(result, argc, args, "tilemap_get_tile_height", true);
}

void F_TilemapGetWidth(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The width counts cells, not pixels: 20 cells of a 16 pixel tileset report 20, though the map
    // spans 320 pixels.
    if (const CLayerTilemapElement* tilemap = TilemapFields_Element(result, argc, args, 1))
        RValue_AssignReal(&result, tilemap->width);
}

void F_TilemapGetHeight(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (const CLayerTilemapElement* tilemap = TilemapFields_Element(result, argc, args, 1))
        RValue_AssignReal(&result, tilemap->height);
}

void F_TilemapSetWidth(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The width must not be written straight to the field, because it decides where each cell
    // lies. Word 23 is column 3 of row 2 at width 10, but would read as column 11 of row 1 at
    // width 12. The height is passed on as it is.
    if (CLayerTilemapElement* tilemap = TilemapFields_Element(result, argc, args, 2))
        Tilemap_Resize(tilemap, Arg_GetInt32(args, 1), tilemap->height);
}

void F_TilemapSetHeight(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The counterpart of the width setter: the current width goes along unchanged, so only the
    // number of rows is asked to differ.
    if (CLayerTilemapElement* tilemap = TilemapFields_Element(result, argc, args, 2))
        Tilemap_Resize(tilemap, tilemap->width, Arg_GetInt32(args, 1));
}

void F_TilemapGetX(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // This is the map's own position. The layer's offset is left out, although the at-pixel
    // lookups add it.
    if (const CLayerTilemapElement* tilemap = TilemapFields_Element(result, argc, args, 1))
        RValue_AssignReal(&result, tilemap->x);
}

void F_TilemapGetY(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (const CLayerTilemapElement* tilemap = TilemapFields_Element(result, argc, args, 1))
        RValue_AssignReal(&result, tilemap->y);
}

void F_TilemapX(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The value is relative to the layer's offset: on a layer offset by 30, a map meant to start
    // at room x 100 needs 70 here.
    if (CLayerTilemapElement* tilemap = TilemapFields_Element(result, argc, args, 2))
        tilemap->x = Arg_GetFloat(args, 1);
}

void F_TilemapY(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (CLayerTilemapElement* tilemap = TilemapFields_Element(result, argc, args, 2))
        tilemap->y = Arg_GetFloat(args, 1);
}

void F_TilemapGetFrame(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const CLayerTilemapElement* tilemap = TilemapFields_Element(result, argc, args, 1);
    if (tilemap == nullptr) {
        // The element is null after a wrong count too, and that has already raised an error.
        // Testing argc keeps the console line for a tilemap that is really missing.
        if (argc == 1) TilemapBuiltin_Console("tilemap_get_frame() - couldn't find specified tilemap\n");
        return;
    }
    // The frame can have a fraction, as the step animation adds parts of a frame to it.
    RValue_AssignReal(&result, tilemap->frame);
}

// Both mask members name tilemap_set_mask when the tilemap is missing.
void F_TilemapGetMask(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const CLayerTilemapElement* tilemap = TilemapFields_Element(result, argc, args, 1);
    if (tilemap == nullptr) {
        if (argc == 1) TilemapBuiltin_Console("tilemap_set_mask() - couldn't find specified tilemap\n");
        return;
    }
    // Only the map's own mask is returned; what drawing sees is this mask combined with the global
    // one.
    RValue_AssignReal(&result, tilemap->data_mask);
}

void F_TilemapSetMask(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CLayerTilemapElement* tilemap = TilemapFields_Element(result, argc, args, 2);
    if (tilemap == nullptr) {
        // A wrong count was reported by the shared check, so only a correct call with no tilemap
        // gets this line.
        if (argc == 2) TilemapBuiltin_Console("tilemap_set_mask() - couldn't find specified tilemap\n");
        return;
    }
    // Setting the mask leaves the stored cells alone: clearing a bit hides it in every cell, and
    // setting it again brings the old values back.
    tilemap->data_mask = Arg_GetUInt32(args, 1);
}

void F_TilemapGetGlobalMask(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The arguments are ignored, so any count is accepted and the getter cannot fail.
    RValue_AssignReal(&result, g_TileMask);
}

void F_TilemapSetGlobalMask(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!TilemapBuiltin_CheckCount(argc, 1)) return;
    // This reaches every tilemap at once, since each map's own mask is ANDed with it; a global
    // mask of 0 makes every effective mask 0.
    g_TileMask = Arg_GetUInt32(args, 0);
}
