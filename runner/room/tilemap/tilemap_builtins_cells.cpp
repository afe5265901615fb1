// The tilemap built-ins that read and write cells, by column and row or
// under a room point.
#include <algorithm>
#include <cstdio>

#include "runner/assets/background.h"
#include "runner/core/error/error.h"
#include "runner/room/layer.h"
#include "runner/room/tilemap/tilemap_builtins.h"
#include "runner/script/argument_getters.h"

namespace {

// Cells lie row by row: in a map 10 wide, column 3 of row 2 is word 2 * 10 + 3 = 23. The row is
// widened to 64 bits first, so the product cannot overflow 32 bits. Nothing is checked here; the
// caller must have cells and a position inside the map.
uint32_t& TilemapCells_At(CLayerTilemapElement* tilemap, int32_t column, int32_t row)
{
    return tilemap->tiles[int64_t{row} * tilemap->width + column];
}

// The upper bounds are exclusive, so a map with a width or height of zero or less holds no cell at
// all.
bool TilemapCells_Inside(const CLayerTilemapElement* tilemap, int32_t column, int32_t row)
{
    return column >= 0 && column < tilemap->width && row >= 0 && row < tilemap->height;
}

// The index a cell would draw, checked against the tileset's tile count.
bool TilemapCells_IndexFits(const CLayerTilemapElement* tilemap, const CBackground* tileset, uint32_t tile)
{
    // Bits that either mask hides cannot fail the check, and the drawing bits are dropped with the
    // rest above the index. With both masks full, 0x10000005 is tested as 5, which fits a tileset
    // of 6 tiles but not one of 5. Comparing in 64 signed bits keeps a negative tile count from
    // turning into a huge unsigned one.
    return static_cast<int64_t>(tile & Tilemap_EffectiveMask(tilemap) & kTileIndexMask) < tileset->tileCount;
}

// The cell under the point, clamped into the map; false when outside or reported.
bool TilemapCells_AtPixel(CLayerTilemapElement* tilemap, const RValue* args, int32_t xArgument, const char* name,
                          bool newline, TilemapPixelCell* cell)
{
    // The y argument must directly follow x; the setter has its tile word in front, so its point
    // starts one argument later than the getter's.
    const float x = Arg_GetFloat(args, xArgument);
    const float y = Arg_GetFloat(args, xArgument + 1);
    if (!Tilemap_CellAtPixel(tilemap, x, y, name, newline, cell)) return false;
    // The lookup compares the point in pixels but finds the cell through a rounded float product,
    // so a point close to the far edge may land one cell too far. The clamp keeps the index within
    // the array; std::clamp itself needs a width and height of at least 1.
    cell->column = std::clamp(cell->column, 0, tilemap->width - 1);
    cell->row = std::clamp(cell->row, 0, tilemap->height - 1);
    return true;
}

}  // namespace

void F_TilemapGet(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Set before the checks, so every early return and a cell outside the map answer -1.
    RValue_AssignReal(&result, -1.0);
    if (!TilemapBuiltin_CheckCount(argc, 3)) return;
    CLayerTilemapElement* tilemap = TilemapBuiltin_Find(args);
    if (tilemap == nullptr) {
        TilemapBuiltin_Console("tilemap_get() - couldn't find specified tilemap\n");
        return;
    }
    if (tilemap->tiles == nullptr) {
        Error_Show("tilemap_get() - tilemap element corrupted");
        return;
    }
    const int32_t column = Arg_GetInt32(args, 1);
    const int32_t row = Arg_GetInt32(args, 2);
    if (TilemapCells_Inside(tilemap, column, row)) RValue_AssignReal(&result, TilemapCells_At(tilemap, column, row));
}

void F_TilemapSet(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignBool(&result, false);
    // The count is tested here with a fixed name, as this message ends in a newline that the
    // shared check does not write.
    if (argc != 4) {
        Error_Show("tilemap_set() - wrong number of arguments\n");
        return;
    }
    CLayerTilemapElement* tilemap = TilemapBuiltin_Find(args);
    if (tilemap == nullptr) {
        TilemapBuiltin_Console("tilemap_set() - couldn't find specified tilemap\n");
        return;
    }
    // A map without cells only gets a console line and false here, while tilemap_get raises a
    // runtime error for it.
    if (tilemap->tiles == nullptr) {
        TilemapBuiltin_Console("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    const auto tile = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    const int32_t column = Arg_GetInt32(args, 2);
    const int32_t row = Arg_GetInt32(args, 3);
    // A cell outside the map is no error: the result stays false and nothing is printed.
    if (!TilemapCells_Inside(tilemap, column, row)) return;
    // Without a tileset there is nothing to check the index against.
    const CBackground* tileset = Background_Get(tilemap->tileset_index);
    if (tileset != nullptr && !TilemapCells_IndexFits(tilemap, tileset, tile)) {
        TilemapBuiltin_Console("tilemap_set() - tile index outside tile set size\n");
        return;
    }
    // The word is stored whole. The masks took part only in the check, so bits they hide now can
    // show again once a mask changes.
    TilemapCells_At(tilemap, column, row) = tile;
    RValue_AssignBool(&result, true);
}

void F_TilemapClear(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!TilemapBuiltin_CheckCount(argc, 2)) return;
    CLayerTilemapElement* tilemap = TilemapBuiltin_Find(args, true);
    // Both sizes are tested on their own, since two negative ones would multiply to a positive
    // count below.
    if (tilemap == nullptr || tilemap->tiles == nullptr || tilemap->width <= 0 || tilemap->height <= 0) return;
    const auto tile = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    // Every cell gets the word as given; the tileset is not consulted, so a map without one can be
    // cleared too.
    std::fill_n(tilemap->tiles, int64_t{tilemap->width} * tilemap->height, tile);
}

void F_TilemapGetAtPixel(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!TilemapBuiltin_CheckCount(argc, 3)) return;
    // The element must be on a layer because the pixel lookup reads the layer's offsets.
    CLayerTilemapElement* tilemap = TilemapBuiltin_Find(args, true);
    if (tilemap == nullptr) {
        TilemapBuiltin_Console("tilemap_get_at_pixel() - couldn't find specified tilemap\n");
        return;
    }
    TilemapPixelCell cell{};
    // A map without cells or tileset is reported inside the lookup, so only the missing element is
    // handled above.
    if (TilemapCells_AtPixel(tilemap, args, 1, "tilemap_get_at_pixel", false, &cell))
        RValue_AssignReal(&result, TilemapCells_At(tilemap, cell.column, cell.row));
}

void F_TilemapSetAtPixel(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignBool(&result, false);
    if (!TilemapBuiltin_CheckCount(argc, 4)) return;
    CLayerTilemapElement* tilemap = TilemapBuiltin_Find(args, true);
    if (tilemap == nullptr) {
        TilemapBuiltin_Console("tilemap_set_at_pixel() - couldn't find specified tilemap\n");
        return;
    }
    const auto tile = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    TilemapPixelCell cell{};
    if (!TilemapCells_AtPixel(tilemap, args, 2, "tilemap_set_at_pixel", true, &cell)) return;
    // The lookup succeeds only with a tileset, so the one it hands back needs no null check,
    // unlike in F_TilemapSet.
    if (!TilemapCells_IndexFits(tilemap, cell.tileset, tile)) {
        TilemapBuiltin_Console("tilemap_set_at_pixel() - tile index outside tile set count\n");
        return;
    }
    TilemapCells_At(tilemap, cell.column, cell.row) = tile;
    RValue_AssignBool(&result, true);
}

namespace {

// The body of both cell position getters; row picks which half of the cell is returned.
void TilemapCells_CellAtPixel(RValue& result, int32_t argc, const RValue* args, const char* name, bool row)
{
    RValue_AssignReal(&result, -1.0);
    if (!TilemapBuiltin_CheckCount(argc, 3)) return;
    CLayerTilemapElement* tilemap = TilemapBuiltin_Find(args, true);
    if (tilemap == nullptr) {
        char line[96];
        // The console helper takes finished text, so the name is put in here; snprintf would cut a
        // longer line to the buffer.
        std::snprintf(line, sizeof line, "%s() - couldn't find specified tilemap\n", name);
        TilemapBuiltin_Console(line);
        return;
    }
    TilemapPixelCell cell{};
    // The cell is not clamped here, as it is only returned and never used to index the array.
    if (Tilemap_CellAtPixel(tilemap, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), name, false, &cell))
        RValue_AssignReal(&result, row ? cell.row : cell.column);
}

}  // namespace

void F_TilemapGetCellXAtPixel(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    TilemapCells_CellAtPixel(result, argc, args, "tilemap_get_cell_x_at_pixel", false);
}

void F_TilemapGetCellYAtPixel(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    TilemapCells_CellAtPixel(result, argc, args, "tilemap_get_cell_y_at_pixel", true);
}
