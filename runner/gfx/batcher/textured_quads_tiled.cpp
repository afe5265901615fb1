// Tiled pages and entries: a page's tiles each go out as a fan of their own;
// an entry's tiles cover the view in triangle lists of up to the batcher's
// maximum request, as many as the target's pixels can show.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/core/value/conversions.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/batcher/textured_quads.h"
#include "runner/gfx/batcher/textured_quads_internal.h"
#include "runner/gfx/batcher/textured_quads_tiled_spans.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gfx_hooks.h"
#include "runner/gfx/gr_view.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"

namespace {

// The first tile position at or before the region's start, stepping by the
// integer tile size from the rounded anchor.
int32_t TiledPage_FirstStep(float anchor, int32_t step, float regionStart)
{
    // Halves round to the even neighbour in the default rounding mode, so 2.5 becomes 2 and 3.5
    // becomes 4.
    int32_t position = Real_TruncateToInt32(std::nearbyint(anchor));
    const int32_t remainder = position % step;
    // The remainder has the sign of the position, so this lands above -step and at most at 0,
    // keeping the tiles' phase. Anchor 70 with step 32 leaves 6 and gives -26; for a region
    // starting at 100 the loop then walks 6, 38, 70 and stops, as that tile reaches 102.
    position = remainder > 0 ? remainder - step : remainder;
    while (regionStart > static_cast<float>(position + step)) position += step;
    return position;
}

}  // namespace

bool GR_Texture_DrawTiled(int32_t pageId, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                          bool tileAcross, bool tileDown, float regionLeft, float regionTop, float regionWidth,
                          float regionHeight, uint32_t colour, float alpha)
{
    if (!GR_Texture_EnsureLoaded(pageId, false, false, false, true)) return false;
    TexturePage* page = GR_Texture_Get(pageId);
    if (page == nullptr) return false;
    const float tileWidth = page->width * xScale;
    const float tileHeight = page->height * yScale;
    // The step drops the fraction but the quad keeps it: a tile 16.5 wide is laid every 16 units,
    // overlapping the next by half a unit.
    const auto stepX = Real_TruncateToInt32(tileWidth);
    const auto stepY = Real_TruncateToInt32(tileHeight);
    // The loops below move by these steps and would not end with a step of zero. Tiles under one
    // unit and negative scales therefore answer false.
    if (stepX < 1 || stepY < 1) return false;
    const uint32_t tint = (colour & 0xFFFFFFu) | TexturedQuad_RoundedAlpha(alpha) << 24;
    const float ox = -xScale * xOrigin;
    const float oy = -yScale * yOrigin;
    const float z = TexturedQuad_Depth();
    const float u1 = page->width * page->texelWidth;
    const float v1 = page->height * page->texelHeight;
    // An axis that is not tiled has one position, the rounded anchor, still tested against the
    // region's far end: an anchor at or past it draws nothing.
    const int32_t firstX =
        tileAcross ? TiledPage_FirstStep(x, stepX, regionLeft) : Real_TruncateToInt32(std::nearbyint(x));
    const int32_t firstY =
        tileDown ? TiledPage_FirstStep(y, stepY, regionTop) : Real_TruncateToInt32(std::nearbyint(y));
    for (int32_t column = firstX; static_cast<float>(column) < regionLeft + regionWidth; column += stepX) {
        for (int32_t row = firstY; static_cast<float>(row) < regionTop + regionHeight; row += stepY) {
            auto* v = static_cast<VertexTextured*>(
                Graphics::AllocVerts(PRIMITIVE_TRIANGLE_FAN, page->texture, VERTEX_FORMAT_TEXTURED, 4));
            const float left = static_cast<float>(column) + ox;
            const float top = static_cast<float>(row) + oy;
            v[0] = VertexTextured{0.0f, 0.0f, tint, left, top, z};
            v[1] = VertexTextured{u1, 0.0f, tint, left + tileWidth, top, z};
            v[2] = VertexTextured{u1, v1, tint, left + tileWidth, top + tileHeight, z};
            v[3] = VertexTextured{0.0f, v1, tint, left, top + tileHeight, z};
            // Leaves after one row when the tiles do not repeat downward; the outer loop does
            // likewise for columns.
            if (!tileDown) break;
        }
        if (!tileAcross) break;
    }
    return true;
}

bool GR_TPE_DrawTiled(const TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                      float yScale, bool tileAcross, bool tileDown, float /*regionLeft*/, float /*regionTop*/,
                      float /*regionWidth*/, float /*regionHeight*/, uint32_t colour, float alpha)
{
    if (entry == nullptr || std::fabs(xScale) < 0.0001f || std::fabs(yScale) < 0.0001f) return false;
    TexturePage* page = GR_Texture_Get(entry->texture);
    if (page == nullptr) return false;
    // With a perspective camera, or no axis to tile, the entry is drawn once at its position, and
    // the answer is true whatever GR_TPE_Draw returns.
    if (GfxHooks_PerspectiveCamera() || (!tileAcross && !tileDown)) {
        GR_TPE_Draw(entry, xOrigin, yOrigin, x, y, xScale, yScale, 0.0f, colour, alpha);
        return true;
    }
    // The pitch is the untrimmed size, so the trimmed-off border stays as a gap between tiles.
    const float pitchX = entry->originalWidth * std::fabs(xScale);
    const float pitchY = entry->originalHeight * std::fabs(yScale);
    // Written as a negated test so that a NaN pitch is refused as well as zero.
    if (!(pitchX > 0.0f) || !(pitchY > 0.0f)) return false;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    TexturedQuad_ViewExtents(&left, &top, &right, &bottom);
    double columnCount = 1.0;
    double rowCount = 1.0;
    float startX = x;
    float startY = y;
    if (tileAcross) {
        // Two tiles more than the view's rounded-up need, to make up for starting before its edge.
        // A view of 0 to 320 with pitch 32 gives 351 / 32 + 2, cut to 12.
        columnCount = std::trunc((right - left + pitchX - 1.0f) / pitchX + 2.0f);
        // fmod keeps the sign of x - left, so the start lies less than two pitches before the
        // edge. With pitch 32 and a view from 0, x = 10 starts at -22 and x = -10 at -42; 12 tiles
        // from there reach 362 and 342, both past 320.
        startX = std::fmod(x - left, pitchX) + left - pitchX;
    }
    if (tileDown) {
        rowCount = std::trunc((bottom - top + pitchY - 1.0f) / pitchY + 2.0f);
        startY = std::fmod(y - top, pitchY) + top - pitchY;
    }
    if (!(columnCount > 0.0) || !(rowCount > 0.0)) return true;
    const float u0 = entry->x * page->texelWidth;
    const float v0 = entry->y * page->texelHeight;
    const float u1 = (entry->x + entry->w) * page->texelWidth;
    const float v1 = (entry->y + entry->h) * page->texelHeight;
    // Pitch and near take the scale's size only, while the quad's size keeps its sign, so a
    // mirrored tile runs backward from its near edge on the same grid.
    const TiledAxis across{columnCount, startX, pitchX, entry->xOffset * std::fabs(xScale), entry->cropWidth * xScale,
                           u0,          u1};
    const TiledAxis down{rowCount, startY, pitchY, entry->yOffset * std::fabs(yScale), entry->cropHeight * yScale,
                         v0,       v1};
    // Kept from draw to draw: the frame allocates only when a view needs more tiles than before.
    static std::vector<TiledSpan> s_columns;
    static std::vector<TiledSpan> s_rows;
    // Each axis is worked out alone and the tiles are every column paired with every row. Both
    // lists are emptied and refilled on each call, so nothing carries over from the last draw.
    TiledEntry_Spans(0, across, left, right, &s_columns);
    TiledEntry_Spans(1, down, top, bottom, &s_rows);
    const auto columns = static_cast<int64_t>(s_columns.size());
    if (columns == 0 || s_rows.empty()) return true;
    const uint32_t* quad = GR_GetQuadColours(colour, alpha);
    const uint32_t colours[4] = {quad[0], quad[1], quad[2], quad[3]};
    const float z = TexturedQuad_Depth();
    // Rounded down to whole tiles of six vertices, so no tile is split between two requests: a
    // maximum of 1000 gives 996, or 166 tiles. The loop relies on room for at least one tile, as a
    // count of zero would never lower what remains.
    const int32_t maxVerts = Graphics::GetMaxVerts() / 6 * 6;
    int64_t remaining = columns * static_cast<int64_t>(s_rows.size()) * 6;
    int64_t tile = 0;
    while (remaining > 0) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(remaining, maxVerts));
        auto* v = static_cast<VertexTextured*>(
            Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, page->texture, VERTEX_FORMAT_TEXTURED, count));
        for (int32_t i = 0; i < count; i += 6, ++tile) {
            // Tiles are numbered row by row: with 12 columns, tile 29 is column 5 of row 2. The
            // number runs on from one request to the next.
            const TiledSpan& column = s_columns[static_cast<size_t>(tile % columns)];
            const TiledSpan& row = s_rows[static_cast<size_t>(tile / columns)];
            // Two triangles sharing the diagonal from top-right to bottom-left; the fourth and
            // sixth vertices repeat the third and first.
            v[i + 0] = VertexTextured{column.texFrom, row.texTo, colours[0], column.from, row.to, z};
            v[i + 1] = VertexTextured{column.texFrom, row.texFrom, colours[1], column.from, row.from, z};
            v[i + 2] = VertexTextured{column.texTo, row.texFrom, colours[2], column.to, row.from, z};
            v[i + 3] = v[i + 2];
            v[i + 4] = VertexTextured{column.texTo, row.texTo, colours[3], column.to, row.to, z};
            v[i + 5] = v[i + 0];
        }
        remaining -= count;
    }
    return true;
}

// The box the view was last set or derived with, turned views included.
void TexturedQuad_ViewExtents(float* left, float* top, float* right, float* bottom)
{
    *left = g_View.cullLeft;
    *top = g_View.cullTop;
    *right = g_View.cullRight;
    *bottom = g_View.cullBottom;
}
