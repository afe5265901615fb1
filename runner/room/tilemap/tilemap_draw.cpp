// Drawing tilemaps and single tiles. An untrimmed tileset image draws the
// cells inside the view as quads written straight into the vertex batch; a
// trimmed one draws every cell through the part draw, which knows where
// the trimmed pixels lie.
#include "runner/room/tilemap/tilemap_draw.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runner/assets/background.h"
#include "runner/core/value/conversions.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/instance/collision/collision_queries_tilemap.h"
#include "runner/room/layer.h"
#include "runner/room/tilemap/tilemap_builtins.h"

namespace {

// What every cell of one draw shares.
struct TilemapDrawSource {
    const CBackground* tileset;
    TexturePage* page;
    float frame;
    float depth;
    // The image's place on the page and its tile grid there, in page pixels.
    float imageX, imageY;
    float tileU, tileV;      // one tile's size
    float strideU, strideV;  // from one tile to the next, borders included
    float borderU, borderV;
};

// The tileset ready to draw from: tile grid present and its page resident
// (a page not resident is asked for, and the draw skipped this time).
bool TilemapDraw_Prepare(int32_t tilesetIndex, float frame, float depth, TilemapDrawSource* source)
{
    const CBackground* tileset = Background_Get(tilesetIndex);
    if (tileset == nullptr || tileset->tileFrames == nullptr || tileset->framesPerTile <= 0 ||
        tileset->tileColumns <= 0 || tileset->tileWidth <= 0 || tileset->tileHeight <= 0)
        return false;
    const int32_t textureId = tileset->TextureId();
    if (!GR_Texture_EnsureLoaded(textureId, false, false, false, true)) return false;
    TexturePage* page = GR_Texture_Get(textureId);
    if (page == nullptr || page->texture == nullptr) return false;
    const float rx = tileset->RatioX();
    const float ry = tileset->RatioY();
    source->tileset = tileset;
    source->page = page;
    source->frame = frame;
    source->depth = depth;
    source->imageX = tileset->pageEntry != nullptr ? tileset->pageEntry->x : 0.0f;
    source->imageY = tileset->pageEntry != nullptr ? tileset->pageEntry->y : 0.0f;
    source->tileU = static_cast<float>(tileset->tileWidth) * rx;
    source->tileV = static_cast<float>(tileset->tileHeight) * ry;
    source->borderU = static_cast<float>(tileset->tileHSep) * rx;
    source->borderV = static_cast<float>(tileset->tileVSep) * ry;
    source->strideU = source->tileU + 2.0f * source->borderU;
    source->strideV = source->tileV + 2.0f * source->borderV;
    return true;
}

// The tile image a cell value draws; 0 for none.
int32_t TilemapDraw_Image(const TilemapDrawSource& source, uint32_t value)
{
    const auto index = static_cast<int32_t>(value & kTileIndexMask);
    if (index == 0) return 0;
    const int32_t image = source.tileset->FrameTile(index, Real_TruncateToInt32(source.frame));
    return image > 0 ? image : 0;
}

// Six vertices of one tile at (x, y): the mirror and flip bits swap the
// texture's edges, then the rotate bit turns the corners a quarter.
void TilemapDraw_WriteQuad(const TilemapDrawSource& source, VertexTextured* v, int32_t image, uint32_t value, float x,
                           float y)
{
    const CBackground& tileset = *source.tileset;
    const int32_t column = image % tileset.tileColumns;
    const int32_t row = image / tileset.tileColumns;
    float u0 = (source.imageX + static_cast<float>(column) * source.strideU + source.borderU) * source.page->texelWidth;
    float v0 = (source.imageY + static_cast<float>(row) * source.strideV + source.borderV) * source.page->texelHeight;
    float u1 = u0 + source.tileU * source.page->texelWidth;
    float v1 = v0 + source.tileV * source.page->texelHeight;
    if ((value & kTileMirrorBit) != 0) std::swap(u0, u1);
    if ((value & kTileFlipBit) != 0) std::swap(v0, v1);
    // Corners top-left, top-right, bottom-right, bottom-left.
    float us[4] = {u0, u1, u1, u0};
    float vs[4] = {v0, v0, v1, v1};
    if ((value & kTileRotateBit) != 0) {
        std::rotate(us, us + 3, us + 4);
        std::rotate(vs, vs + 3, vs + 4);
    }
    const auto x1 = x + static_cast<float>(tileset.tileWidth);
    const auto y1 = y + static_cast<float>(tileset.tileHeight);
    const float xs[4] = {x, x1, x1, x};
    const float ys[4] = {y, y, y1, y1};
    static constexpr int kTilemapDrawOrder[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        const int corner = kTilemapDrawOrder[i];
        v[i] = VertexTextured{us[corner], vs[corner], 0xFFFFFFFFu, xs[corner], ys[corner], source.depth};
    }
}

// One tile through the tileset's part draw, for a trimmed image. The part
// draw reads the part's distance from the trim's offset and its size in the
// page's pixels but the offset and the trimmed size in the image's, so those
// two are scaled by the page's pixels per cropped pixel (the stored size over
// the cropped size) and the draw scaled back by as much; what of the tile
// lies past the trim's right or bottom edge is cut here. Scaled by the
// untrimmed size, or scaled whole, a trim would shift and shrink the tiles.
void TilemapDraw_Part(const TilemapDrawSource& source, int32_t image, uint32_t value, float x, float y)
{
    const CBackground& tileset = *source.tileset;
    const TexturePageEntry& entry = *tileset.pageEntry;
    const float rx = entry.cropWidth > 0 ? static_cast<float>(entry.w) / static_cast<float>(entry.cropWidth) : 1.0f;
    const float ry = entry.cropHeight > 0 ? static_cast<float>(entry.h) / static_cast<float>(entry.cropHeight) : 1.0f;
    const auto tw = static_cast<float>(tileset.tileWidth);
    const auto th = static_cast<float>(tileset.tileHeight);
    const int32_t column = image % tileset.tileColumns;
    const int32_t row = image / tileset.tileColumns;
    const float left = static_cast<float>(column) * (tw + 2.0f * static_cast<float>(tileset.tileHSep)) +
                       static_cast<float>(tileset.tileHSep);
    const float top = static_cast<float>(row) * (th + 2.0f * static_cast<float>(tileset.tileVSep)) +
                      static_cast<float>(tileset.tileVSep);
    const auto xOffset = static_cast<float>(entry.xOffset);
    const auto yOffset = static_cast<float>(entry.yOffset);
    const float width = std::min(tw, xOffset + static_cast<float>(entry.cropWidth) - left);
    const float height = std::min(th, yOffset + static_cast<float>(entry.cropHeight) - top);
    const float mirror = (value & kTileMirrorBit) != 0 ? 1.0f : 0.0f;
    const float flip = (value & kTileFlipBit) != 0 ? 1.0f : 0.0f;
    const bool rotate = (value & kTileRotateBit) != 0;
    // The quad turns about its anchor, so the anchor moves to the corner
    // that ends up top-left.
    const float dx = rotate ? (1.0f - flip) * th : mirror * tw;
    const float dy = rotate ? mirror * tw : flip * th;
    constexpr uint32_t kWhite = 0xFFFFFF;
    Background_DrawGeneral(&tileset, xOffset + (left - xOffset) * rx, yOffset + (top - yOffset) * ry, width * rx,
                           height * ry, x + dx, y + dy, (1.0f - 2.0f * mirror) / rx, (1.0f - 2.0f * flip) / ry,
                           rotate ? -90.0f : 0.0f, kWhite, kWhite, kWhite, kWhite, 1.0f);
}

// Vertex memory handed out in chunks; what a chunk does not use goes back.
class TilemapQuadWriter {
public:
    TilemapQuadWriter(Texture* texture, int64_t cellsToVisit) : m_texture(texture), m_cellsLeft(cellsToVisit) {}
    ~TilemapQuadWriter()
    {
        if (m_free > 0) Graphics::UnallocVerts(m_free * 6);
    }
    TilemapQuadWriter(const TilemapQuadWriter&) = delete;
    TilemapQuadWriter& operator=(const TilemapQuadWriter&) = delete;

    void Visit() { --m_cellsLeft; }
    // Room for one more tile; the cell being visited counts as still to visit.
    VertexTextured* Next()
    {
        if (m_free == 0) {
            const int64_t most = std::max(Graphics::GetMaxVerts() / 6, 1);
            m_free = static_cast<int32_t>(std::clamp<int64_t>(m_cellsLeft + 1, 1, most));
            m_next = static_cast<VertexTextured*>(
                Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, m_texture, VERTEX_FORMAT_TEXTURED, m_free * 6));
        }
        --m_free;
        VertexTextured* quad = m_next;
        m_next += 6;
        return quad;
    }

private:
    Texture* m_texture;
    int64_t m_cellsLeft;
    int32_t m_free = 0;
    VertexTextured* m_next = nullptr;
};

void TilemapDraw_Batched(const TilemapDrawSource& source, const float rect[4], const CLayerTilemapElement* tilemap,
                         uint32_t mask, float x, float y)
{
    const auto tw = static_cast<float>(source.tileset->tileWidth);
    const auto th = static_cast<float>(source.tileset->tileHeight);
    // The cells the view extents reach; NaN extents reach none.
    const auto firstColumn =
        Real_TruncateToInt32(std::clamp(std::floor((rect[0] - x) / tw), 0.0f, static_cast<float>(tilemap->width)));
    const auto lastColumn =
        Real_TruncateToInt32(std::clamp(std::trunc((rect[2] - x + tw) / tw), 0.0f, static_cast<float>(tilemap->width)));
    const auto firstRow =
        Real_TruncateToInt32(std::clamp(std::floor((rect[1] - y) / th), 0.0f, static_cast<float>(tilemap->height)));
    const auto lastRow = Real_TruncateToInt32(
        std::clamp(std::trunc((rect[3] - y + th) / th), 0.0f, static_cast<float>(tilemap->height)));
    if (firstColumn >= lastColumn || firstRow >= lastRow) return;
    TilemapQuadWriter writer(source.page->texture, int64_t{lastColumn - firstColumn} * (lastRow - firstRow));
    for (int32_t row = firstRow; row < lastRow; ++row) {
        const uint32_t* cells = tilemap->tiles + int64_t{row} * tilemap->width;
        for (int32_t column = firstColumn; column < lastColumn; ++column) {
            writer.Visit();
            const uint32_t value = cells[column] & mask;
            const int32_t image = TilemapDraw_Image(source, value);
            if (image == 0) continue;
            TilemapDraw_WriteQuad(source, writer.Next(), image, value, x + static_cast<float>(column) * tw,
                                  y + static_cast<float>(row) * th);
        }
    }
}

void TilemapDraw_Trimmed(const TilemapDrawSource& source, const CLayerTilemapElement* tilemap, uint32_t mask, float x,
                         float y)
{
    const auto tw = static_cast<float>(source.tileset->tileWidth);
    const auto th = static_cast<float>(source.tileset->tileHeight);
    const float savedDepth = g_GR_Depth;
    g_GR_Depth = source.depth;
    for (int32_t row = 0; row < tilemap->height; ++row)
        for (int32_t column = 0; column < tilemap->width; ++column) {
            const uint32_t value = tilemap->tiles[int64_t{row} * tilemap->width + column] & mask;
            const int32_t image = TilemapDraw_Image(source, value);
            if (image != 0)
                TilemapDraw_Part(source, image, value, x + static_cast<float>(column) * tw,
                                 y + static_cast<float>(row) * th);
        }
    g_GR_Depth = savedDepth;
}

}  // namespace

void Layer_DrawTilemap(const float rect[4], CLayer* /*layer*/, CLayerTilemapElement* element, float x, float y,
                       float depth)
{
    if (element == nullptr || Tilemap_Cells(element) == nullptr || element->width <= 0 || element->height <= 0) return;
    TilemapDrawSource source{};
    if (!TilemapDraw_Prepare(element->tileset_index, element->frame, depth, &source)) return;
    const uint32_t mask = Tilemap_EffectiveMask(element);
    if (source.tileset->Trimmed())
        TilemapDraw_Trimmed(source, element, mask, x, y);
    else
        TilemapDraw_Batched(source, rect, element, mask, x, y);
}

void Tile_Draw(int32_t tileset, uint32_t tileData, float frame, float x, float y, float depth)
{
    TilemapDrawSource source{};
    if (!TilemapDraw_Prepare(tileset, frame, depth, &source)) return;
    const int32_t image = TilemapDraw_Image(source, tileData);
    if (image == 0) return;
    if (source.tileset->Trimmed()) {
        const float savedDepth = g_GR_Depth;
        g_GR_Depth = depth;
        TilemapDraw_Part(source, image, tileData, x, y);
        g_GR_Depth = savedDepth;
        return;
    }
    auto* quad = static_cast<VertexTextured*>(
        Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, source.page->texture, VERTEX_FORMAT_TEXTURED, 6));
    TilemapDraw_WriteQuad(source, quad, image, tileData, x, y);
}
