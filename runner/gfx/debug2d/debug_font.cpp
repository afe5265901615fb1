// The debug font's glyph table: seven rows of glyphs laid side by side in the
// 256 x 128 image, each glyph as wide as it advances. A few glyphs sit apart
// from their neighbours, where the resource pack's image has always kept them.
#include <array>
#include <cstddef>
#include <cstdint>

#include "runner/gfx/debug2d/debug_2d.h"

namespace {

constexpr int32_t kFirst = 32;
constexpr int32_t kLast = 136;

// Advances, codes 32 to 136.
constexpr uint8_t kWidths[kLast - kFirst + 1] = {
    7,  7,  9,  12, 11, 14, 13, 5,  7,  7,  9,  11, 6,  8,  6,  8,   // space to /
    11, 9,  11, 11, 11, 11, 11, 10, 11, 11, 6,  6,  11, 11, 11, 10,  // 0 to ?
    14, 11, 11, 11, 11, 10, 10, 11, 11, 6,  9,  10, 9,  14, 11, 11,  // @ to O
    11, 11, 11, 11, 10, 11, 11, 15, 11, 11, 10, 7,  8,  7,  11, 10,  // P to _
    6,  10, 10, 9,  10, 10, 7,  10, 10, 5,  6,  9,  5,  15, 10, 10,  // ` to o
    10, 10, 8,  9,  7,  10, 10, 14, 10, 10, 9,  7,  5,  7,  11, 13,  // p to 127
    13, 13, 13, 13, 13, 13, 13, 13, 13,                              // 128 to 136
};
constexpr uint8_t kRowY[] = {2, 17, 32, 48, 65, 81, 104};

// Glyphs placed apart: the row after them goes on from their right edge.
struct Placed {
    int32_t code;
    uint8_t x, y;
};
constexpr Placed kPlaced[] = {{'W', 81, 48}, {'m', 129, 65}, {136, 134, 103}};

constexpr std::array<DebugGlyph, kLast - kFirst + 1> MakeTable()
{
    std::array<DebugGlyph, kLast - kFirst + 1> table{};
    for (int32_t row = 0; row < 7; ++row) {
        int32_t x = 0;
        for (int32_t i = row * 16; i < (row + 1) * 16 && i < kLast - kFirst + 1; ++i) {
            const uint8_t width = kWidths[i];
            const uint8_t height = (row == 3 && i == 87 - kFirst) ? 15 : (row == 4 ? 14 : 13);
            uint8_t y = kRowY[row];
            for (const Placed& placed : kPlaced) {
                if (placed.code - kFirst != i) continue;
                x = placed.x;
                y = placed.y;
            }
            table[static_cast<size_t>(i)] = {static_cast<uint8_t>(x), y, width, height};
            x += width;
        }
    }
    // Space draws nothing: only its advance counts.
    table[0] = {255, 2, 7, 13};
    table[1] = {7, 2, 7, 13};
    return table;
}

constexpr std::array<DebugGlyph, kLast - kFirst + 1> kGlyphs = MakeTable();
static_assert(kGlyphs['A' - kFirst].x == 14 && kGlyphs['A' - kFirst].width == 11);
static_assert(kGlyphs['O' - kFirst].width + kGlyphs['K' - kFirst].width == 21);
// Every row still fits the image.
static_assert(kGlyphs['_' - kFirst].x + kGlyphs['_' - kFirst].width <= 256);
static_assert(kGlyphs['o' - kFirst].x + kGlyphs['o' - kFirst].width <= 256);

}  // namespace

const DebugGlyph* DebugFont_Glyph(int32_t code)
{
    if (code < kFirst || code > kLast) return nullptr;
    return &kGlyphs[static_cast<size_t>(code - kFirst)];
}
