// Tiled pages and entries: a page's tiles each go out as a fan of their own;
// an entry's tiles cover the view in triangle lists of up to the batcher's
// maximum request.
#include <algorithm>
#include <cmath>

#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/batcher/textured_quads.h"
#include "runner/gfx/batcher/textured_quads_internal.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gfx_hooks.h"
#include "runner/gfx/gr_view.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"

namespace {

// The most tiles one tiled entry draw puts out: a 1024 x 1024 grid, a
// screen of tiles a few pixels wide.
constexpr double kTiledEntryMaxTiles = 1024.0 * 1024.0;

// The first tile position at or before the region's start, stepping by the
// integer tile size from the rounded anchor.
int32_t TiledPage_FirstStep(float anchor, int32_t step, float regionStart)
{
    int32_t position = static_cast<int32_t>(std::nearbyint(anchor));
    const int32_t remainder = position % step;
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
    const auto stepX = static_cast<int32_t>(tileWidth);
    const auto stepY = static_cast<int32_t>(tileHeight);
    if (stepX < 1 || stepY < 1) return false;
    const uint32_t tint = (colour & 0xFFFFFFu) | TexturedQuad_RoundedAlpha(alpha) << 24;
    const float ox = -xScale * xOrigin;
    const float oy = -yScale * yOrigin;
    const float z = TexturedQuad_Depth();
    const float u1 = page->width * page->texelWidth;
    const float v1 = page->height * page->texelHeight;
    const int32_t firstX =
        tileAcross ? TiledPage_FirstStep(x, stepX, regionLeft) : static_cast<int32_t>(std::nearbyint(x));
    const int32_t firstY =
        tileDown ? TiledPage_FirstStep(y, stepY, regionTop) : static_cast<int32_t>(std::nearbyint(y));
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
    if (GfxHooks_PerspectiveCamera() || (!tileAcross && !tileDown)) {
        GR_TPE_Draw(entry, xOrigin, yOrigin, x, y, xScale, yScale, 0.0f, colour, alpha);
        return true;
    }
    const float pitchX = entry->originalWidth * std::fabs(xScale);
    const float pitchY = entry->originalHeight * std::fabs(yScale);
    if (!(pitchX > 0.0f) || !(pitchY > 0.0f)) return false;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    TexturedQuad_ViewExtents(&left, &top, &right, &bottom);
    double columnCount = 1.0;
    double rowCount = 1.0;
    float startX = x;
    float startY = y;
    if (tileAcross) {
        columnCount = std::trunc((right - left + pitchX - 1.0f) / pitchX + 2.0f);
        startX = std::fmod(x - left, pitchX) + left - pitchX;
    }
    if (tileDown) {
        rowCount = std::trunc((bottom - top + pitchY - 1.0f) / pitchY + 2.0f);
        startY = std::fmod(y - top, pitchY) + top - pitchY;
    }
    if (!(columnCount > 0.0) || !(rowCount > 0.0)) return true;
    // Tiles scaled down to almost nothing would cover the view in trillions;
    // such a draw is refused like a page's tiles of less than a pixel.
    if (columnCount * rowCount > kTiledEntryMaxTiles) return false;
    const auto columns = static_cast<int32_t>(columnCount);
    const auto rows = static_cast<int32_t>(rowCount);
    const uint32_t* quad = GR_GetQuadColours(colour, alpha);
    const uint32_t colours[4] = {quad[0], quad[1], quad[2], quad[3]};
    const float u0 = entry->x * page->texelWidth;
    const float v0 = entry->y * page->texelHeight;
    const float u1 = (entry->x + entry->w) * page->texelWidth;
    const float v1 = (entry->y + entry->h) * page->texelHeight;
    const float z = TexturedQuad_Depth();
    const int32_t maxVerts = Graphics::GetMaxVerts() / 6 * 6;
    int64_t remaining = static_cast<int64_t>(columns) * rows * 6;
    int32_t tile = 0;
    while (remaining > 0) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(remaining, maxVerts));
        auto* v = static_cast<VertexTextured*>(
            Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, page->texture, VERTEX_FORMAT_TEXTURED, count));
        for (int32_t i = 0; i < count; i += 6, ++tile) {
            const float columnX = startX + static_cast<float>(tile % columns) * pitchX;
            const float rowY = startY + static_cast<float>(tile / columns) * pitchY;
            const float x0 = columnX + entry->xOffset * std::fabs(xScale);
            const float x1 = x0 + entry->cropWidth * xScale;
            const float y0 = rowY + entry->yOffset * std::fabs(yScale);
            const float y1 = y0 + entry->cropHeight * yScale;
            v[i + 0] = VertexTextured{u0, v1, colours[0], x0, y1, z};
            v[i + 1] = VertexTextured{u0, v0, colours[1], x0, y0, z};
            v[i + 2] = VertexTextured{u1, v0, colours[2], x1, y0, z};
            v[i + 3] = v[i + 2];
            v[i + 4] = VertexTextured{u1, v1, colours[3], x1, y1, z};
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
