// The glyph cache of a run-time font: a square texture cut into equal cells,
// each holding one rendered glyph, reused in the order they were assigned.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "runner/core/console.h"
#include "runner/draw/font/font.h"
#include "runner/draw/font/font_textures.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/texture/texture.h"

namespace {

// Cells form a doubly linked list, newest assignment at the head, and live in one array. AddGlyph
// renders a glyph, enlarges all cells through Reset if it doesn't fit, takes the tail cell, evicts
// that cell's owner, then draws into the image in memory and uploads the changed area. Cell size
// only grows, and each growth empties the cache, after which glyphs are rendered again as they are
// looked up. Glyphs and cells refer to each other, so whenever a cell is taken away its owner must
// be marked uncached.
void GlyphCacheFill(Texture* image, int32_t left, int32_t top, int32_t width, int32_t height)
{
    for (int32_t y = top; y < top + height; ++y) {
        uint8_t* pixel = image->pixels + (static_cast<size_t>(y) * image->width + left) * 4;
        for (int32_t x = 0; x < width; ++x, pixel += 4) {
            // Colour is white throughout and AddGlyph later changes only alpha, so the blank
            // surroundings of a glyph differ from it in opacity alone.
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = 0;
        }
    }
}

// Coverage of one bitmap pixel as alpha.
uint8_t GlyphCacheAlpha(const FT_Bitmap& bitmap, const uint8_t* row, int32_t x, bool* known)
{
    *known = true;
    switch (bitmap.pixel_mode) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 with mask 0x20.
    case FT_PIXEL_MODE_MONO: return (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V: return row[x];
    case FT_PIXEL_MODE_GRAY2:  // full coverage must come out opaque: 3 levels step by 85
        // Four pixels to a byte, leftmost highest: x = 5 reads byte 1 shifted right by 4.
        return static_cast<uint8_t>(((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85);
    case FT_PIXEL_MODE_GRAY4:  // and 15 levels by 17
        return static_cast<uint8_t>(((row[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17);
    // The caller then leaves the pixel as cleared, that is, transparent.
    default: *known = false; return 0;
    }
}

}  // namespace

void FontGlyphCache::FreeCells()
{
    // The owners are written to, so the glyph records must still exist. Pointers to these cells
    // may remain in cellOfGlyph, but FindGlyph replaces such a pointer before reading it, because
    // its glyph is now uncached.
    for (FontCacheCell* cell = head; cell != nullptr; cell = cell->next)
        if (cell->owner != nullptr) cell->owner->MarkUncached();
    delete[] cellBlock;
    cellBlock = nullptr;
    head = tail = nullptr;
    cellCount = 0;
}

void FontGlyphCache::Reset()
{
    // Quads already queued refer to the old cell positions and must be drawn before those are
    // reused.
    Graphics::Flush();
    FreeCells();
    // No glyph has set a cell size yet, so the cache stays without cells.
    if (cellWidth <= 0 || cellHeight <= 0) return;
    const int32_t stepX = cellWidth + 2 * marginX;
    const int32_t stepY = cellHeight + 2 * marginY;
    // With a 256 by 256 cache and cells of 16 by 20, the steps are 20 and 24, giving 12 columns
    // and 10 rows, 120 cells. A cell too big for the cache still yields one, which AddGlyph's
    // bounds check then reports.
    cellCount = std::max(1, (cacheHeight / stepY) * (cacheWidth / stepX));
    cellBlock = new FontCacheCell[static_cast<size_t>(cellCount)];
    int32_t x = marginX;
    int32_t y = marginY;
    for (int32_t i = 0; i < cellCount; ++i) {
        FontCacheCell* cell = &cellBlock[i];
        cell->x = x;
        cell->y = y;
        cell->prev = tail;
        if (tail != nullptr) tail->next = cell;
        if (head == nullptr) head = cell;
        tail = cell;
        x += stepX;
        // A new row once the next cell's cleared margin would pass the edge:
        // a cell whose area is not inside the cache could hold no glyph.
        if (x + cellWidth + marginX > cacheWidth) {
            x = marginX;
            y += stepY;
        }
    }
}

// Rendering comes before the choice of a cell, because the bitmap's size may cause Reset to
// replace them all.
FontCacheCell* FontGlyphCache::AddGlyph(FontGlyph* glyph, uint32_t frame, bool antialias)
{
    FT_GlyphSlot slot = nullptr;
    bool rendered = false;
    if (face != nullptr && FT_Load_Glyph(face, FT_Get_Char_Index(face, glyph->character), FT_LOAD_DEFAULT) == 0) {
        slot = face->glyph;
        rendered = FT_Render_Glyph(slot, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0;
        // Turns the coverage bitmap just rendered into a distance field. The field reaches beyond
        // the outline by the spread, so the size is measured only afterwards.
        if (rendered && sdf) FT_Render_Glyph(slot, FT_RENDER_MODE_SDF);
    }
    int32_t gap = 0;
    if (rendered) {
        // Empty rows between the top of the line and the glyph: ascender 960 and bearing 704 give
        // 4. A glyph rising above the ascender gets 0 rather than a negative row.
        gap = std::max<int32_t>(
            0, static_cast<int32_t>((face->size->metrics.ascender - slot->metrics.horiBearingY + 63) >> 6));
        const auto width = static_cast<int32_t>(slot->bitmap.width);
        const auto rows = static_cast<int32_t>(slot->bitmap.rows);
        // Each side grows on its own: cells of 10 by 18 meeting a glyph of 12 by 15 become 12 by
        // 18.
        if (cellWidth < width || cellHeight < rows + gap) {
            cellWidth = std::max(cellWidth, width);
            cellHeight = std::max(cellHeight, rows + gap);
            Reset();
        }
    }
    // Before any glyph has sized the cells there is no cell to put a failed one in.
    if (tail == nullptr) return nullptr;

    // The cell assigned longest ago. Looking a glyph up doesn't move its cell, so a glyph in
    // constant use is evicted in its turn too.
    FontCacheCell* cell = tail;
    // A lone cell is both head and tail and needs no relinking.
    if (cell != head) {
        tail = cell->prev;
        tail->next = nullptr;
        cell->prev = nullptr;
        cell->next = head;
        head->prev = cell;
        head = cell;
    }
    if (cell->owner != nullptr) {
        if (cell->lastUsedFrame == frame) Graphics::Flush();  // this frame's quads still sample the old image
        cell->owner->MarkUncached();
    }
    cell->owner = glyph;
    // The position is that of the cell's inside, past the margin.
    glyph->x = static_cast<int16_t>(cell->x);
    glyph->y = static_cast<int16_t>(cell->y);

    const int32_t left = cell->x - marginX;
    const int32_t top = cell->y - marginY;
    const int32_t areaWidth = cellWidth + 2 * marginX;
    const int32_t areaHeight = cellHeight + 2 * marginX;
    if (left < 0 || top < 0 || left + areaWidth > cacheWidth || top + areaHeight > cacheHeight) {
        g_DebugConsole->Output(
            "ERROR: Font cache too small for font glyph - cache size is %dx%d, glyph bounds are %d,%d to %d,%d\n",
            cacheWidth, cacheHeight, left, top, left + areaWidth, top + areaHeight);
        // Left uncached, so the next lookup tries again.
        glyph->MarkUncached();
        return cell;
    }
    GlyphCacheFill(image, left, top, areaWidth, areaHeight);
    // A glyph that failed to render keeps its cell, blank, and the metrics it had.
    if (!rendered) {
        FontTexture_Upload(cacheTexture, left, top, areaWidth, areaHeight);
        return cell;
    }

    const FT_Bitmap& bitmap = slot->bitmap;
    // The rendered bitmap's measures replace those from loading, since rendering, above all as a
    // distance field, can change the size.
    glyph->w = static_cast<int16_t>(bitmap.width);
    glyph->shift = static_cast<int16_t>((slot->metrics.horiAdvance + 63) >> 6);
    glyph->offset = static_cast<int16_t>((slot->metrics.horiBearingX + 63) >> 6);
    glyph->h = static_cast<int16_t>(gap + static_cast<int32_t>(bitmap.rows));
    const int32_t rows = std::min(static_cast<int32_t>(bitmap.rows), cellHeight - gap);
    const int32_t pitch = bitmap.pitch;
    for (int32_t r = 0; r < rows; ++r) {
        // A negative pitch means the bottom row is stored first: of 10 rows, row 0 is then read
        // from index 9.
        const uint8_t* source = pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(r) * pitch
                                           : bitmap.buffer + static_cast<ptrdiff_t>(bitmap.rows - 1 - r) * -pitch;
        uint8_t* target = image->pixels + (static_cast<size_t>(cell->y + gap + r) * image->width + cell->x) * 4;
        for (int32_t x = 0; x < static_cast<int32_t>(bitmap.width); ++x, target += 4) {
            bool known = false;
            const uint8_t alpha = GlyphCacheAlpha(bitmap, source, x, &known);
            if (known) target[3] = alpha;
        }
    }
    // Uploads the margins too, so nothing of the previous glyph is left around the new one.
    FontTexture_Upload(cacheTexture, left, top, areaWidth, areaHeight);
    return cell;
}
