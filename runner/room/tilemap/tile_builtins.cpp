// The tile data built-ins: reading and changing the index and the mirror,
// flip and rotate bits of a tile value.
#include "runner/room/tilemap/tilemap_builtins.h"
#include "runner/script/argument_getters.h"

namespace {

// The tile is handled unsigned so that masking works on plain bits: an argument of -1 becomes a
// value with all 32 bits set.
uint32_t TileBuiltin_Tile(const RValue* args) { return static_cast<uint32_t>(Arg_GetInt32(args, 0)); }

// The new value as a signed integer: a value with bit 31 comes back negative.
void TileBuiltin_Return(RValue& result, uint32_t tile) { RValue_AssignReal(&result, static_cast<int32_t>(tile)); }

// The shared body of the mirror, flip and rotate getters. The result is set to -1 before the count
// check, so a miscounted call is distinguishable from the 0 or 1 of a real answer.
void TileBuiltin_Get(RValue& result, int32_t argc, const RValue* args, const char* name, uint32_t bit)
{
    RValue_AssignReal(&result, -1.0);
    if (!TilemapBuiltin_CheckCount(argc, 1, name)) return;
    RValue_AssignReal(&result, (TileBuiltin_Tile(args) & bit) != 0 ? 1.0 : 0.0);
}

// Returns a changed copy of the tile value; neither the argument nor a tilemap is written. The
// second argument must be above 0.5 to set the bit, so exactly 0.5, negative values and NaN clear
// it. With tile 5 and bit 4, setting gives 5 and clearing gives 1.
void TileBuiltin_SetBit(RValue& result, int32_t argc, const RValue* args, uint32_t bit)
{
    RValue_AssignReal(&result, -1.0);
    if (!TilemapBuiltin_CheckCount(argc, 2)) return;
    const uint32_t tile = TileBuiltin_Tile(args);
    TileBuiltin_Return(result, Arg_GetFloat(args, 1) > 0.5f ? tile | bit : tile & ~bit);
}

}  // namespace

// Only the index bits decide: a tile with index 0 counts as empty even when its mirror, flip or
// rotate bit is set.
void F_TileGetEmpty(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!TilemapBuiltin_CheckCount(argc, 1, "tilemap_tile_get_empty")) return;
    RValue_AssignReal(&result, (TileBuiltin_Tile(args) & kTileIndexMask) == 0 ? 1.0 : 0.0);
}

void F_TileGetIndex(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!TilemapBuiltin_CheckCount(argc, 1, "tilemap_tile_get_index")) return;
    RValue_AssignReal(&result, TileBuiltin_Tile(args) & kTileIndexMask);
}

void F_TileGetMirror(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    TileBuiltin_Get(result, argc, args, "tilemap_tile_get_mirror", kTileMirrorBit);
}

void F_TileGetFlip(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    TileBuiltin_Get(result, argc, args, "tilemap_tile_get_flip", kTileFlipBit);
}

void F_TileGetRotate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    TileBuiltin_Get(result, argc, args, "tilemap_tile_get_rotate", kTileRotateBit);
}

// Masks the tile instead of returning 0, so the bits in kTileKeptOnIndexChange survive emptying.
void F_TileSetEmpty(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!TilemapBuiltin_CheckCount(argc, 1)) return;
    TileBuiltin_Return(result, TileBuiltin_Tile(args) & kTileKeptOnIndexChange);
}

// The old tile is masked before the new index is OR-ed in, as leftover index bits would mix with
// it: 1 OR 2 would give 3.
void F_TileSetIndex(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!TilemapBuiltin_CheckCount(argc, 2)) return;
    // The index is OR-ed in whole: an index past 19 bits sets the bits above.
    const uint32_t tile = TileBuiltin_Tile(args);
    TileBuiltin_Return(result, (tile & kTileKeptOnIndexChange) | static_cast<uint32_t>(Arg_GetInt32(args, 1)));
}

void F_TileSetMirror(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    TileBuiltin_SetBit(result, argc, args, kTileMirrorBit);
}

void F_TileSetFlip(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    TileBuiltin_SetBit(result, argc, args, kTileFlipBit);
}

// Changes only the rotate bit, so mirror and flip can be set before or after it with the same
// outcome.
void F_TileSetRotate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    TileBuiltin_SetBit(result, argc, args, kTileRotateBit);
}
