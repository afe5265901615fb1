// The shared steps of the tilemap built-ins, and the cell under a room point.
#include <cmath>
#include <cstdint>

#include "runner/assets/background.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/instance/collision/collision_queries_tilemap.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_element_builtins.h"
#include "runner/room/tilemap/tilemap_builtins.h"
#include "runner/script/builtin_table.h"

// The caller must return at once on false, since reading further arguments would go past those
// given.
bool TilemapBuiltin_CheckCount(int32_t argc, int32_t expected, const char* name)
{
    if (argc == expected) return true;
    // The name is printed with %s, which must not get a null pointer, so a fallback is needed when
    // no built-in is running.
    if (name == nullptr) name = g_pCurrentBuiltin != nullptr ? g_pCurrentBuiltin->name : "";
    Error_Show("%s() - wrong number of arguments", name);
    return false;
}

CLayerTilemapElement* TilemapBuiltin_Find(const RValue* args, bool needLayer)
{
    // The cast is valid because only elements of the tilemap kind are asked for.
    auto* tilemap = static_cast<CLayerTilemapElement*>(
        LayerBuiltin_FindElement(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_TILEMAP, needLayer));
    // The target room may be an asset whose cells are still packed.
    if (tilemap != nullptr) Tilemap_Cells(tilemap);
    return tilemap;
}

// The text is passed as an argument and not as the format, so a percent sign in it is printed as
// it is.
void TilemapBuiltin_Console(const char* text) { g_DebugConsole->Output("%s", text); }

void TilemapBuiltin_SetReference(RValue& result, int32_t elementId)
{
    // The old value is released first, as the new one overwrites it without regard to what it
    // held.
    RValue_Release(&result);
    RValue_InitRefTyped(&result, REFTYPE_BACKGROUND, elementId);
}

// A bit counts only when both masks have it: 0x7FFFF with 0xFFF leaves 0xFFF.
uint32_t Tilemap_EffectiveMask(const CLayerTilemapElement* tilemap) { return tilemap->data_mask & g_TileMask; }

bool Tilemap_CellAtPixel(const CLayerTilemapElement* tilemap, float x, float y, const char* name, bool newline,
                         TilemapPixelCell* cell)
{
    const char* end = newline ? "\n" : "";
    if (tilemap->tiles == nullptr) {
        Error_Show("%s() - tilemap element corrupted%s", name, end);
        return false;
    }
    const CBackground* tileset = Background_Get(tilemap->tileset_index);
    if (tileset == nullptr) {
        Error_Show("%s() - could not find tileset for this map%s", name, end);
        return false;
    }
    // The map must be on a layer. With the map at 100 and the layer offset by 20, room x 170 is 50
    // pixels into the map, which is column 3 for tiles 16 wide.
    const float rx = x - (tilemap->x + tilemap->layer->xoffset);
    const float ry = y - (tilemap->y + tilemap->layer->yoffset);
    // The product is made in 64 bits, so a wide map of large tiles cannot overflow before it
    // becomes a float.
    const auto spanX = static_cast<float>(int64_t{tileset->tileWidth} * tilemap->width);
    const auto spanY = static_cast<float>(int64_t{tileset->tileHeight} * tilemap->height);
    // A tileset without tile size leaves every point outside, so the
    // divisions below never see a zero.
    if (!(rx >= 0.0f) || rx >= spanX || !(ry >= 0.0f) || ry >= spanY) return false;
    const float stepX = 1.0f / static_cast<float>(tileset->tileWidth);
    const float stepY = 1.0f / static_cast<float>(tileset->tileHeight);
    cell->column = static_cast<int32_t>(std::floor(rx * stepX));
    cell->row = static_cast<int32_t>(std::floor(ry * stepY));
    // Handing the tileset back spares the caller a second lookup.
    cell->tileset = tileset;
    return true;
}
