// Tilemap cells: unpacking a room asset's packed cells into a live array, and
// resizing a tilemap.
#include <algorithm>
#include <cstring>

#include "runner/core/console.h"
#include "runner/gamedata/game_data.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_runtime.h"

namespace {

// Words follow one-byte packet headers and so may be unaligned; memcpy reads them without an
// aligned access, in the machine's byte order.
uint32_t LayerTilemap_Word(const uint8_t* at)
{
    uint32_t word = 0;
    std::memcpy(&word, at, 4);
    return word;
}

}  // namespace

// For example, 0x82 and the word 7 give three cells of 7, then 0x02 and the words 1 and 2 give two
// more: 14 packed bytes describe 5 cells.
int64_t Tilemap_Unpack(const uint8_t* packed, uint32_t packedBytes, uint32_t* cells, int64_t cellCount)
{
    int64_t written = 0;
    uint32_t at = 0;
    // The packets end with the cells or with the packed bytes, whichever comes
    // first: a corrupt stream never reads or writes outside either.
    bool truncated = false;
    while (!truncated && written < cellCount && at < packedBytes) {
        const uint8_t packet = packed[at++];
        if ((packet & 0x80) != 0) {
            // The position never passes packedBytes, so this unsigned subtraction cannot wrap.
            if (packedBytes - at < 4) break;
            const uint32_t value = LayerTilemap_Word(packed + at);
            at += 4;
            const int64_t count = (packet & 0x7F) + 1;
            for (int64_t i = 0; i < count && written + i < cellCount; ++i) cells[written + i] = value;
            // Counts the whole run even when it was clipped: a run of 3 into 2 cells writes 2,
            // returns 3 and prints the mismatch. Literal packets count the same way.
            written += count;
        } else {
            for (int32_t i = 0; i < (packet & 0x7F); ++i) {
                if (packedBytes - at < 4) {
                    truncated = true;
                    break;
                }
                if (written < cellCount) cells[written] = LayerTilemap_Word(packed + at);
                ++written;
                at += 4;
            }
        }
    }
    if (written != cellCount)
        g_DebugConsole->Output("size mismatch got %d expected %d - sz=%d\n", static_cast<int32_t>(written),
                               static_cast<int32_t>(cellCount), static_cast<int32_t>(cellCount - written));
    return written;
}

// The array is zeroed and has at least one cell, so cells a short stream does not reach stay 0.
// The caller must delete[] it.
uint32_t* Tilemap_LiveCells(const CLayerTilemapElement* element)
{
    const int64_t count = int64_t{std::max(element->width, 0)} * std::max(element->height, 0);
    auto* cells = new uint32_t[static_cast<size_t>(std::max<int64_t>(count, 1))]();
    if (element->tiles == nullptr || count == 0) return cells;
    if (GameData_Contains(element->tiles))
        Tilemap_Unpack(reinterpret_cast<const uint8_t*>(element->tiles), element->packedBytes, cells, count);
    else
        std::memcpy(cells, element->tiles, static_cast<size_t>(count) * 4);
    return cells;
}

// Unpacks on first use and keeps the result in the element, so later calls return the same array.
// The element owns it; callers must not free it.
uint32_t* Tilemap_Cells(CLayerTilemapElement* element)
{
    if (element->tiles != nullptr && GameData_Contains(element->tiles)) {
        uint32_t* cells = Tilemap_LiveCells(element);
        element->tiles = cells;
        element->packedBytes = 0;
    }
    return element->tiles;
}

// Cells inside the game data are only forgotten, as they were not allocated with new[].
void Tilemap_FreeCells(CLayerTilemapElement* element)
{
    if (!GameData_Contains(element->tiles)) delete[] element->tiles;
    element->tiles = nullptr;
    element->packedBytes = 0;
}

// Keeps the top-left part and zeroes the rest. Going from 4 by 3 to 2 by 5 copies 3 rows of 2
// cells and leaves the last 2 rows 0. Sizes below 1 become 1.
void Tilemap_Resize(CLayerTilemapElement* element, int32_t width, int32_t height)
{
    if (element == nullptr || (width == element->width && height == element->height)) return;
    const int32_t newWidth = std::max(width, 1);
    const int32_t newHeight = std::max(height, 1);
    auto* cells = new uint32_t[static_cast<size_t>(int64_t{newWidth} * newHeight)]();
    // Packed cells of a room asset are unpacked before they are copied.
    uint32_t* old = element->tiles != nullptr ? Tilemap_LiveCells(element) : nullptr;
    if (old != nullptr) {
        const int32_t rows = std::min(newHeight, element->height);
        const int32_t columns = std::min(newWidth, element->width);
        // Copied row by row because the old and new rows have different lengths.
        for (int32_t row = 0; row < rows; ++row)
            std::memcpy(cells + int64_t{row} * newWidth, old + int64_t{row} * element->width,
                        static_cast<size_t>(std::max(columns, 0)) * 4);
        delete[] old;
    }
    // Must follow the copy and precede the new pointer, since it frees the current cells and
    // clears tiles.
    Tilemap_FreeCells(element);
    element->tiles = cells;
    element->width = newWidth;
    element->height = newHeight;
}
