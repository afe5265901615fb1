// The steps the tilemap, tile and tile-drawing built-ins share: the
// argument count, the tilemap an argument names in the target room, the
// tilemap reference result and the console channel.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class CBackground;
class CInstance;
struct CLayerTilemapElement;

// Tile data words: the index, the three drawing bits and the bits kept as they are.
constexpr uint32_t kTileIndexMask = 0x7FFFF;
constexpr uint32_t kTileMirrorBit = 0x10000000;
constexpr uint32_t kTileFlipBit = 0x20000000;
constexpr uint32_t kTileRotateBit = 0x40000000;
constexpr uint32_t kTileKeptOnIndexChange = 0xFFF80000;

// False, after the runtime error "<name>() - wrong number of arguments"
// (name: the running built-in's when null), when argc is not expected.
bool TilemapBuiltin_CheckCount(int32_t argc, int32_t expected, const char* name = nullptr);
// The tilemap element the first argument names in the target room; null
// when missing, of another kind or, with needLayer, on no layer.
CLayerTilemapElement* TilemapBuiltin_Find(const RValue* args, bool needLayer = false);
// Writes the text on the debug console.
void TilemapBuiltin_Console(const char* text);
// result := a tilemap reference (type "background") to the element id.
void TilemapBuiltin_SetReference(RValue& result, int32_t elementId);
// The cell values the drawing and the index checks see: the map's mask and the global one.
uint32_t Tilemap_EffectiveMask(const CLayerTilemapElement* tilemap);

// The cell of the tilemap under a room point, as the at-pixel built-ins find
// it (the layer's offsets added to the map's position). False when the
// point is outside the map; a map without cells or tileset is reported as a
// runtime error naming `name` (with a newline after it when newline is set).
struct TilemapPixelCell {
    int32_t column;
    int32_t row;
    const CBackground* tileset;
};
bool Tilemap_CellAtPixel(const CLayerTilemapElement* tilemap, float x, float y, const char* name, bool newline,
                         TilemapPixelCell* cell);

// --- the built-ins, which runner/bindings/builtins_graphic.cpp registers ---------

#define TILEMAP_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
// layer_tilemap_*
TILEMAP_BUILTIN(F_LayerTilemapGetId);
TILEMAP_BUILTIN(F_LayerTilemapExists);
TILEMAP_BUILTIN(F_LayerTilemapCreate);
TILEMAP_BUILTIN(F_LayerTilemapDestroy);
// cells
TILEMAP_BUILTIN(F_TilemapGet);
TILEMAP_BUILTIN(F_TilemapSet);
TILEMAP_BUILTIN(F_TilemapClear);
TILEMAP_BUILTIN(F_TilemapGetAtPixel);
TILEMAP_BUILTIN(F_TilemapSetAtPixel);
TILEMAP_BUILTIN(F_TilemapGetCellXAtPixel);
TILEMAP_BUILTIN(F_TilemapGetCellYAtPixel);
// the element's fields
TILEMAP_BUILTIN(F_TilemapGetTileset);
TILEMAP_BUILTIN(F_TilemapTileset);
TILEMAP_BUILTIN(F_TilemapGetTileWidth);
TILEMAP_BUILTIN(F_TilemapGetTileHeight);
TILEMAP_BUILTIN(F_TilemapGetWidth);
TILEMAP_BUILTIN(F_TilemapSetWidth);
TILEMAP_BUILTIN(F_TilemapGetHeight);
TILEMAP_BUILTIN(F_TilemapSetHeight);
TILEMAP_BUILTIN(F_TilemapGetX);
TILEMAP_BUILTIN(F_TilemapX);
TILEMAP_BUILTIN(F_TilemapGetY);
TILEMAP_BUILTIN(F_TilemapY);
TILEMAP_BUILTIN(F_TilemapGetFrame);
TILEMAP_BUILTIN(F_TilemapGetMask);
TILEMAP_BUILTIN(F_TilemapSetMask);
TILEMAP_BUILTIN(F_TilemapGetGlobalMask);
TILEMAP_BUILTIN(F_TilemapSetGlobalMask);
// drawing
TILEMAP_BUILTIN(F_DrawTile);
TILEMAP_BUILTIN(F_DrawTilemap);
// tile data words
TILEMAP_BUILTIN(F_TileSetEmpty);
TILEMAP_BUILTIN(F_TileSetIndex);
TILEMAP_BUILTIN(F_TileSetMirror);
TILEMAP_BUILTIN(F_TileSetFlip);
TILEMAP_BUILTIN(F_TileSetRotate);
TILEMAP_BUILTIN(F_TileGetEmpty);
TILEMAP_BUILTIN(F_TileGetIndex);
TILEMAP_BUILTIN(F_TileGetMirror);
TILEMAP_BUILTIN(F_TileGetFlip);
TILEMAP_BUILTIN(F_TileGetRotate);
#undef TILEMAP_BUILTIN
