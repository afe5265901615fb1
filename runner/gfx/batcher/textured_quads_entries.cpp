// Texture-page entries as quads: trimmed images packed on a page, placed
// inside their untrimmed image (sprite frames, backgrounds, glyphs).
#include <cmath>

#include "runner/gfx/batcher/textured_quads.h"
#include "runner/gfx/batcher/textured_quads_internal.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"

namespace {

// A null entry gives a null page, so the one test in each draw covers both a missing entry and a
// page that cannot be had.
TexturePage* TexturedEntry_Page(const TexturePageEntry* entry)
{
    return entry != nullptr ? GR_Texture_Get(entry->texture) : nullptr;
}

// Entries lie in the loaded game data or in the sprites' own records, both
// writable; a zero crop is repaired once, in place.
void TexturedEntry_RepairCrop(const TexturePageEntry* entry)
{
    auto* writable = const_cast<TexturePageEntry*>(entry);
    // A crop of 1 keeps such an entry drawable. Left at zero, its quad in GR_TPE_Draw would have
    // no area and TexturedEntry_ClipPart would find nothing left of it. Functions that read the
    // crop call this first.
    if (writable->cropWidth == 0) writable->cropWidth = 1;
    if (writable->cropHeight == 0) writable->cropHeight = 1;
}

// Gives the caller its own four words, so the quad does not depend on the storage
// GR_GetQuadColours points at.
void TexturedEntry_Copy(const uint32_t* quad, uint32_t colours[4])
{
    for (int i = 0; i < 4; ++i) colours[i] = quad[i];
}

// The part of the untrimmed image that lies on the trimmed one: its start
// on the trimmed image and its size, with the anchor moved by what was cut
// off at the left and top. False when nothing of it is left.
struct EntryPart {
    float start, vstart, width, height, x, y;
};

// Cuts at the left and top first, then at the right and bottom, in unscaled image units. With
// xOffset 10, cropWidth 20 and a part of left 4, width 30: d is 6, start 0 and the width 24, which
// the crop then limits to 20; at angle 0 the anchor moves right by 6 * xScale.
bool TexturedEntry_ClipPart(const TexturePageEntry& entry, float left, float top, float width, float height, float x,
                            float y, float xScale, float yScale, float angle, EntryPart* part)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    part->x = x;
    part->y = y;
    if (entry.xOffset > left) {
        const float d = entry.xOffset - left;
        part->start = 0.0f;
        width -= d;
        // The image's own x axis points along (cos, -sin) on the screen and its y axis along (sin,
        // cos), as y grows downward. The cut strip has to be walked along those axes, or a turned
        // part would slide off its place; at a quarter turn a cut at the left moves the anchor
        // straight up.
        part->x += d * c * xScale;
        part->y -= d * s * xScale;
    } else {
        part->start = left - entry.xOffset;
    }
    if (entry.yOffset > top) {
        const float e = entry.yOffset - top;
        part->vstart = 0.0f;
        height -= e;
        part->x += e * s * yScale;
        part->y += e * c * yScale;
    } else {
        part->vstart = top - entry.yOffset;
    }
    // Cutting at the right or bottom leaves the anchor alone, since the part's start does not
    // move. A part starting past the crop comes out negative here (start 25 on a crop of 20 gives
    // -5), and the return below rejects it.
    if (part->start + width > entry.cropWidth) width = entry.cropWidth - part->start;
    if (part->vstart + height > entry.cropHeight) height = entry.cropHeight - part->vstart;
    part->width = width;
    part->height = height;
    return width > 0.0f && height > 0.0f;
}

}  // namespace

bool GR_TPE_Draw(const TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                 float yScale, float angle, uint32_t colour, float alpha)
{
    TexturePage* page = TexturedEntry_Page(entry);
    if (page == nullptr) return false;
    TexturedEntry_RepairCrop(entry);
    // The trimmed rectangle relative to the anchor, already scaled. Origin 16, offset 4 and scale
    // 2 give left -24, and a crop of 10 puts right at -4. At scale -2 the same numbers give 24 and
    // 4: left passes right while the texture corners stay put, which mirrors the image.
    const float left = -xScale * (xOrigin - entry->xOffset);
    const float top = -yScale * (yOrigin - entry->yOffset);
    const float right = left + entry->cropWidth * xScale;
    const float bottom = top + entry->cropHeight * yScale;
    const uint32_t* colours = GR_GetQuadColours(colour, alpha);
    // The size on the page (w, h) is kept apart from the drawn size (the crop), so an image stored
    // on the page at another size still fills its crop.
    const auto u0 = static_cast<float>(entry->x), v0 = static_cast<float>(entry->y);
    const auto u1 = static_cast<float>(entry->x + entry->w), v1 = static_cast<float>(entry->y + entry->h);
    // Place's threshold: below it the quad is not turned.
    if (GR_TPE_Upright(angle)) {
        TexturedQuad_EmitRect(page, x + left, y + top, x + right, y + bottom, u0, v0, u1, v1, colours);
        return true;
    }
    const QuadCorners corners = TexturedQuad_Place(x, y, left, top, right, bottom, angle, 0.001f);
    uint32_t copied[4];
    TexturedEntry_Copy(colours, copied);
    TexturedQuad_Emit(page, corners, u0, v0, u1, v1, copied);
    return true;
}

bool GR_TPE_PrepareRects(const TexturePageEntry* entry, float xOrigin, float yOrigin, TexturedEntryRects* rects)
{
    // A resident page of its own is what GR_Texture_Get hands back without
    // asking the loader anything; any other page is left to GR_TPE_Draw.
    const TexturePage* page = entry != nullptr ? GR_Texture_GetPage(entry->texture) : nullptr;
    // On false, rects is left unwritten, so it must not be used then.
    if (page == nullptr || page->texture == nullptr || page->borrowed != 0) return false;
    TexturedEntry_RepairCrop(entry);
    rects->texture = page->texture;
    // Stored unscaled, so one preparation serves draws of differing scale: the scale is applied to
    // the anchor and crop for each quad.
    rects->xAnchor = xOrigin - entry->xOffset;
    rects->yAnchor = yOrigin - entry->yOffset;
    rects->cropWidth = entry->cropWidth;
    rects->cropHeight = entry->cropHeight;
    // Turned into texture units here because rects carries the texture but not the page that knows
    // the texel size.
    rects->ul = static_cast<float>(entry->x) * page->texelWidth;
    rects->vt = static_cast<float>(entry->y) * page->texelHeight;
    rects->ur = static_cast<float>(entry->x + entry->w) * page->texelWidth;
    rects->vb = static_cast<float>(entry->y + entry->h) * page->texelHeight;
    return true;
}

bool GR_TPE_DrawPart(const TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                     float xScale, float yScale, float angle, uint32_t colour, float alpha)
{
    TexturePage* page = TexturedEntry_Page(entry);
    if (page == nullptr) return false;
    TexturedEntry_RepairCrop(entry);
    EntryPart part{};
    // A part lying wholly in the trimmed-off border still answers true: false is kept for a
    // missing page or entry.
    if (!TexturedEntry_ClipPart(*entry, left, top, width, height, x, y, xScale, yScale, angle, &part)) return true;
    // The local rectangle starts at 0, 0 because a part has no origin and the clip has already
    // moved the anchor to its first kept corner.
    const QuadCorners corners =
        TexturedQuad_Place(part.x, part.y, 0.0f, 0.0f, part.width * xScale, part.height * yScale, angle, 0.001f);
    // Page pixels for each crop pixel. With w 50 and a crop of 100 the factor is 0.5, so a part
    // starting at 20 and 40 wide reads 20 page pixels from entry->x + 10.
    const float fx = static_cast<float>(entry->w) / entry->cropWidth;
    const float fy = static_cast<float>(entry->h) / entry->cropHeight;
    const float u0 = entry->x + part.start * fx;
    const float v0 = entry->y + part.vstart * fy;
    uint32_t colours[4];
    TexturedEntry_Copy(GR_GetQuadColours(colour, alpha), colours);
    TexturedQuad_Emit(page, corners, u0, v0, u0 + part.width * fx, v0 + part.height * fy, colours);
    return true;
}

bool GR_TPE_DrawGeneral(const TexturePageEntry* entry, float left, float top, float width, float height, float x,
                        float y, float xScale, float yScale, float angle, uint32_t colour1, uint32_t colour2,
                        uint32_t colour3, uint32_t colour4, float alpha)
{
    TexturePage* page = TexturedEntry_Page(entry);
    if (page == nullptr) return false;
    TexturedEntry_RepairCrop(entry);
    EntryPart part{};
    if (!TexturedEntry_ClipPart(*entry, left, top, width, height, x, y, xScale, yScale, angle, &part)) return true;
    // The threshold is ten times finer than in GR_TPE_DrawPart: an angle of 0.0005 turns the quad
    // here and not there.
    const QuadCorners corners =
        TexturedQuad_Place(part.x, part.y, 0.0f, 0.0f, part.width * xScale, part.height * yScale, angle, 0.0001f);
    // One rounded alpha byte goes to all four corners; whatever the script colours hold above
    // their low 24 bits is masked off.
    const uint32_t alphaByte = TexturedQuad_RoundedAlpha(alpha) << 24;
    uint32_t colours[4] = {(colour1 & 0xFFFFFFu) | alphaByte, (colour2 & 0xFFFFFFu) | alphaByte,
                           (colour3 & 0xFFFFFFu) | alphaByte, (colour4 & 0xFFFFFFu) | alphaByte};
    // The corner number goes into the low bits of red and blue that each
    // corner sets; only the first corner clears them.
    if (TexturedQuad_CornerIdsOn()) {
        colours[0] &= ~0x10001u;
        colours[1] |= 0x1u;
        colours[2] |= 0x10000u;
        colours[3] |= 0x10001u;
    }
    const float u0 = entry->x + part.start;
    const float v0 = entry->y + part.vstart;
    TexturedQuad_Emit(page, corners, u0, v0, u0 + part.width, v0 + part.height, colours);
    return true;
}

bool GR_TPE_DrawPos(const TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                    float y4, uint32_t colour, float alpha)
{
    TexturePage* page = TexturedEntry_Page(entry);
    if (page == nullptr) return false;
    // The arguments come as x, y pairs in corner order, while QuadCorners holds all x before all
    // y.
    const QuadCorners corners{{x1, x2, x3, x4}, {y1, y2, y3, y4}};
    uint32_t colours[4];
    TexturedEntry_Copy(GR_GetQuadColours(colour, alpha), colours);
    // The whole stored image is stretched over the four corners. Neither crop nor offset is read,
    // so the crop needs no repair here.
    TexturedQuad_Emit(page, corners, entry->x, entry->y, entry->x + entry->w, entry->y + entry->h, colours);
    return true;
}

bool GR_TPE_DrawSimple(const TexturePageEntry* entry, float x, float y)
{
    TexturePage* page = TexturedEntry_Page(entry);
    if (page == nullptr) return false;
    TexturedEntry_RepairCrop(entry);
    // The position is the top-left of the untrimmed image, so the offset alone finds the trimmed
    // one; no origin, scale or angle takes part.
    const float left = x + entry->xOffset;
    const float top = y + entry->yOffset;
    TexturedQuad_EmitRect(page, left, top, left + entry->cropWidth, top + entry->cropHeight, entry->x, entry->y,
                          entry->x + entry->w, entry->y + entry->h, GR_GetQuadColours(0xFFFFFFu, GR_Draw_GetAlpha()));
    return true;
}
