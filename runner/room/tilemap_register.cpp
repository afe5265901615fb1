// The tilemap, tileset and tile built-ins in their place of the layer
// built-ins' registration order.
#include "runner/draw/background.h"
#include "runner/room/tilemap_builtins.h"
#include "runner/room/tilemap_draw.h"
#include "runner/script/builtin_table.h"

namespace {

// Feeds script built-ins to Builtin_Register from two constant tables, each row pairing a script
// name with its routine and argument count. Tilemap_RegisterBuiltins walks the first table, lets
// Tileset_RegisterBuiltins add its own entries, then walks the second. The tables hold no state,
// so the position of a row is the only thing that decides when its name is registered.
struct TilemapRegisterRow {
    const char* name;
    BuiltinRoutine routine;
    int32_t argumentCount;
};

// Rows registered ahead of the tileset built-ins. A row added here moves every later registration
// down by one, those of the tilesets included.
constexpr TilemapRegisterRow kTilemapRegisterLayerRows[] = {
    {"layer_tilemap_get_id", F_LayerTilemapGetId, 1},
    {"layer_tilemap_exists", F_LayerTilemapExists, 2},
    {"layer_tilemap_create", F_LayerTilemapCreate, 6},
    {"layer_tilemap_destroy", F_LayerTilemapDestroy, 1},
    {"tilemap_get", F_TilemapGet, 3},
    {"tilemap_set", F_TilemapSet, 4},
    {"tilemap_clear", F_TilemapClear, 2},
    {"tilemap_get_at_pixel", F_TilemapGetAtPixel, 3},
    {"tilemap_set_at_pixel", F_TilemapSetAtPixel, 4},
};

// Rows registered once the tileset built-ins are in. Moving a row between the two tables changes
// its place relative to them, even if its contents stay the same.
constexpr TilemapRegisterRow kTilemapRegisterTileRows[] = {
    {"tilemap_get_tileset", F_TilemapGetTileset, 1},
    {"tilemap_tileset", F_TilemapTileset, 2},
    {"tilemap_get_tile_width", F_TilemapGetTileWidth, 1},
    {"tilemap_get_tile_height", F_TilemapGetTileHeight, 1},
    {"tilemap_get_width", F_TilemapGetWidth, 1},
    // The table keeps one argument for the two resizes, which take two.
    {"tilemap_set_width", F_TilemapSetWidth, 1},
    {"tilemap_get_height", F_TilemapGetHeight, 1},
    {"tilemap_set_height", F_TilemapSetHeight, 1},
    {"tilemap_get_x", F_TilemapGetX, 1},
    {"tilemap_x", F_TilemapX, 2},
    {"tilemap_get_y", F_TilemapGetY, 1},
    {"tilemap_y", F_TilemapY, 2},
    {"tilemap_get_cell_x_at_pixel", F_TilemapGetCellXAtPixel, 3},
    {"tilemap_get_cell_y_at_pixel", F_TilemapGetCellYAtPixel, 3},
    {"tilemap_get_frame", F_TilemapGetFrame, 1},
    {"tilemap_get_mask", F_TilemapGetMask, 1},
    {"tilemap_set_mask", F_TilemapSetMask, 2},
    {"tilemap_get_global_mask", F_TilemapGetGlobalMask, 0},
    {"tilemap_set_global_mask", F_TilemapSetGlobalMask, 1},
    {"draw_tile", F_DrawTile, 5},
    {"draw_tilemap", F_DrawTilemap, 3},
    {"tile_set_empty", F_TileSetEmpty, 1},
    {"tile_set_index", F_TileSetIndex, 2},
    {"tile_set_mirror", F_TileSetMirror, 2},
    {"tile_set_flip", F_TileSetFlip, 2},
    {"tile_set_rotate", F_TileSetRotate, 2},
    {"tile_get_empty", F_TileGetEmpty, 1},
    {"tile_get_index", F_TileGetIndex, 1},
    {"tile_get_mirror", F_TileGetMirror, 1},
    {"tile_get_flip", F_TileGetFlip, 1},
    {"tile_get_rotate", F_TileGetRotate, 1},
};

}  // namespace

void Tilemap_RegisterBuiltins()
{
    for (const TilemapRegisterRow& row : kTilemapRegisterLayerRows)
        Builtin_Register(row.name, row.routine, row.argumentCount, true);
    // Has to stay between the two loops: this call is the reason the rows are split over two
    // tables.
    Tileset_RegisterBuiltins();
    for (const TilemapRegisterRow& row : kTilemapRegisterTileRows)
        Builtin_Register(row.name, row.routine, row.argumentCount, true);
}
