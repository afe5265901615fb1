// Whole pages and parts of pages as quads: surfaces and images without a
// texture-page entry.
#include "runner/gfx/batcher/textured_quads.h"

#include <cmath>

#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/batcher/batcher_internal.h"
#include "runner/gfx/batcher/textured_quads_internal.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"

namespace {

// The top byte of the given colour is dropped and replaced by the alpha: 0xFFFFFF at 0.5 becomes
// 0x7FFFFFFF, as 127.5 is cut to 127.
uint32_t TexturedQuad_Tint(uint32_t colour, float alpha)
{
    return (colour & 0xFFFFFFu) | TexturedQuad_TruncatedAlpha(alpha) << 24;
}

// Null when the page could not be loaded; the callers then draw nothing and return false.
TexturePage* TexturedQuad_ResidentPage(int32_t page)
{
    if (!GR_Texture_EnsureLoaded(page, false, false, false, true)) return nullptr;
    return GR_Texture_Get(page);
}

// An upright quad into the batch; inline so that GR_TPE_DrawRect writes it
// in place.
inline void TexturedQuad_WriteRect(Texture* texture, float left, float top, float right, float bottom, float ul,
                                   float vt, float ur, float vb, const uint32_t colours[4])
{
    // Area's sum for these corners is twice (right - left) x (bottom - top),
    // halved: that product is the area exactly.
    const float area = std::fabs((right - left) * (bottom - top));
    // The colours may be the draw state's shared words, so they are read
    // before the batch is asked for room.
    const uint32_t c0 = colours[0], c1 = colours[1], c2 = colours[2], c3 = colours[3];
    // A refused request returns before it touches the batch, so handing the same area to
    // AllocQuads does not count it twice.
    void* memory = Batcher_ContinueQuad(texture, VERTEX_FORMAT_TEXTURED, area);
    if (memory == nullptr) memory = Graphics::AllocQuads(texture, VERTEX_FORMAT_TEXTURED, 1, area);
    auto* v = static_cast<VertexTextured*>(memory);
    const float z = TexturedQuad_Depth();
    // Corners run top left, top right, bottom right, bottom left, as in TexturedQuad_Place, and
    // the four colours follow that order.
    v[0] = VertexTextured{ul, vt, c0, left, top, z};
    v[1] = VertexTextured{ur, vt, c1, right, top, z};
    v[2] = VertexTextured{ur, vb, c2, right, bottom, z};
    v[3] = VertexTextured{ul, vb, c3, left, bottom, z};
}

}  // namespace

float TexturedQuad_Depth() { return g_GR_Depth; }

bool g_TexturedQuadCornerIds = false;

bool TexturedQuad_CornerIdsOn() { return g_TexturedQuadCornerIds; }

uint32_t TexturedQuad_TruncatedAlpha(float alpha)
{
    const float scaled = alpha * 255.0f;
    // Written as a negated test so that a NaN also gives 0 and does not reach the cast, where it
    // would be undefined.
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

// Unlike the truncating version this rounds to nearest, with ties to even in the default rounding
// mode: 0.5 gives 127.5 and so 128, not 127. A NaN or negative alpha becomes 0, and one above 1
// becomes 255.
uint32_t TexturedQuad_RoundedAlpha(float alpha)
{
    float scaled = alpha * 255.0f;
    if (!(scaled > 0.0f)) scaled = 0.0f;
    if (scaled > 255.0f) scaled = 255.0f;
    return static_cast<uint32_t>(std::nearbyint(scaled));
}

// l, t, r and b are offsets from (x, y), which is also the point the quad turns about. The angle
// is in radians; a quarter turn takes the offset (10, 0) to (0, -10), towards smaller y.
QuadCorners TexturedQuad_Place(float x, float y, float l, float t, float r, float b, float angle, float threshold)
{
    QuadCorners corners;
    const float dx[4] = {l, r, r, l};
    const float dy[4] = {t, t, b, b};
    // Below the threshold the angle is ignored, which saves the sine and cosine and keeps the
    // edges exactly upright.
    if (std::fabs(angle) < threshold) {
        for (int i = 0; i < 4; ++i) {
            corners.x[i] = x + dx[i];
            corners.y[i] = y + dy[i];
        }
        return corners;
    }
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        corners.x[i] = x + c * dx[i] + s * dy[i];
        corners.y[i] = y - s * dx[i] + c * dy[i];
    }
    return corners;
}

// Half the cross product of the two diagonals, so the corners must be in order around the quad. A
// 10 x 4 rectangle has diagonals (10, 4) and (-10, 4): 40 + 40 = 80, halved to 40. fabs makes
// mirrored quads count the same.
float TexturedQuad_Area(const float x[4], const float y[4])
{
    return 0.5f * std::fabs((x[2] - x[0]) * (y[3] - y[1]) - (x[3] - x[1]) * (y[2] - y[0]));
}

// Takes texture coordinates in texels and corners already placed. The colours are read after
// AllocQuads, so the caller must pass words that this call cannot change.
void TexturedQuad_Emit(TexturePage* page, const QuadCorners& corners, float u0, float v0, float u1, float v1,
                       const uint32_t colours[4])
{
    auto* v = static_cast<VertexTextured*>(
        Graphics::AllocQuads(page->texture, VERTEX_FORMAT_TEXTURED, 1, TexturedQuad_Area(corners.x, corners.y)));
    const float z = TexturedQuad_Depth();
    // Texels become fractions of the texture: with a texelWidth of 0.125, texel 8 is 1.0.
    const float us[4] = {u0 * page->texelWidth, u1 * page->texelWidth, u1 * page->texelWidth, u0 * page->texelWidth};
    const float vs[4] = {v0 * page->texelHeight, v0 * page->texelHeight, v1 * page->texelHeight,
                         v1 * page->texelHeight};
    for (int i = 0; i < 4; ++i) v[i] = VertexTextured{us[i], vs[i], colours[i], corners.x[i], corners.y[i], z};
}

void TexturedQuad_EmitRect(TexturePage* page, float left, float top, float right, float bottom, float u0, float v0,
                           float u1, float v1, const uint32_t colours[4])
{
    TexturedQuad_WriteRect(page->texture, left, top, right, bottom, u0 * page->texelWidth, v0 * page->texelHeight,
                           u1 * page->texelWidth, v1 * page->texelHeight, colours);
}

// The entry's texture coordinates are used as they are. With xAnchor 4, cropWidth 16, xScale 2 and
// x = 100 the quad runs from 92 to 124. A negative scale swaps the edges and so mirrors the
// picture.
void GR_TPE_DrawRect(const TexturedEntryRects& rects, float x, float y, float xScale, float yScale,
                     const uint32_t colours[4])
{
    const float left = -xScale * rects.xAnchor;
    const float top = -yScale * rects.yAnchor;
    const float right = left + rects.cropWidth * xScale;
    const float bottom = top + rects.cropHeight * yScale;
    TexturedQuad_WriteRect(rects.texture, x + left, y + top, x + right, y + bottom, rects.ul, rects.vt, rects.ur,
                           rects.vb, colours);
}

bool GR_Texture_Draw(int32_t pageId, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                     float angle, uint32_t colour, float alpha)
{
    TexturePage* page = TexturedQuad_ResidentPage(pageId);
    if (page == nullptr) return false;
    // A page without a size is given 8 x 8, with 0.125 as the matching 1/8 per texel. This is
    // stored in the page, so later draws see it too.
    if (page->width == 0 || page->height == 0) {
        page->width = page->height = 8;
        page->textureWidth = page->textureHeight = 8;
        page->texelWidth = page->texelHeight = 0.125f;
    }
    // The origin is scaled along with the page, so that it lands on (x, y) and the rotation turns
    // about it.
    const float left = -xScale * xOrigin;
    const float top = -yScale * yOrigin;
    const QuadCorners corners =
        TexturedQuad_Place(x, y, left, top, left + page->width * xScale, top + page->height * yScale, angle, 0.001f);
    const uint32_t tint = TexturedQuad_Tint(colour, alpha);
    const uint32_t colours[4] = {tint, tint, tint, tint};
    TexturedQuad_Emit(page, corners, 0.0f, 0.0f, page->width, page->height, colours);
    return true;
}

// left and top only choose the texels; the part's top left corner is placed at (x, y) and is the
// point it turns about. A width of 32 at xScale 2 covers 64 units but still 32 texels.
bool GR_Texture_DrawPart(int32_t pageId, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float angle, uint32_t colour, float alpha)
{
    TexturePage* page = TexturedQuad_ResidentPage(pageId);
    if (page == nullptr) return false;
    const QuadCorners corners = TexturedQuad_Place(x, y, 0.0f, 0.0f, width * xScale, height * yScale, angle, 0.001f);
    const uint32_t tint = TexturedQuad_Tint(colour, alpha);
    const uint32_t colours[4] = {tint, tint, tint, tint};
    TexturedQuad_Emit(page, corners, left, top, left + width, top + height, colours);
    return true;
}

bool GR_Texture_DrawGeneral(int32_t pageId, float left, float top, float width, float height, float x, float y,
                            float xScale, float yScale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha)
{
    TexturePage* page = TexturedQuad_ResidentPage(pageId);
    if (page == nullptr) return false;
    // The threshold is a tenth of that in the other rotated draws, so smaller angles still turn
    // the quad.
    const QuadCorners corners = TexturedQuad_Place(x, y, 0.0f, 0.0f, width * xScale, height * yScale, angle, 0.0001f);
    const uint32_t colours[4] = {TexturedQuad_Tint(colour1, alpha), TexturedQuad_Tint(colour2, alpha),
                                 TexturedQuad_Tint(colour3, alpha), TexturedQuad_Tint(colour4, alpha)};
    TexturedQuad_Emit(page, corners, left, top, left + width, top + height, colours);
    return true;
}

bool GR_Texture_DrawSimple(int32_t pageId, float x, float y)
{
    TexturePage* page = TexturedQuad_ResidentPage(pageId);
    if (page == nullptr) return false;
    // Angle 0 against a threshold of 1 takes the unrotated path.
    const QuadCorners corners = TexturedQuad_Place(x, y, 0.0f, 0.0f, page->width, page->height, 0.0f, 1.0f);
    const uint32_t* quad = GR_GetQuadColours(0xFFFFFFu, GR_Draw_GetAlpha());
    // Copied because the words may be the draw state's shared ones, and TexturedQuad_Emit asks for
    // room in the batch before it reads them.
    const uint32_t colours[4] = {quad[0], quad[1], quad[2], quad[3]};
    TexturedQuad_Emit(page, corners, 0.0f, 0.0f, page->width, page->height, colours);
    return true;
}

// Takes finished corners, and texture coordinates that are not scaled by the texel size; each
// colour carries its own alpha. The corners must go around the quad for the area to be right. A
// missing page does not stop the draw: the quad goes out with no texture and the result is still
// true.
bool GR_Texture_DrawQuad(int32_t textureId, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                         float y4, float tu0, float tv0, float tu1, float tv1, uint32_t c1, uint32_t c2, uint32_t c3,
                         uint32_t c4)
{
    TexturePage* page = GR_Texture_GetPage(textureId);
    const float xs[4] = {x1, x2, x3, x4};
    const float ys[4] = {y1, y2, y3, y4};
    auto* v = static_cast<VertexTextured*>(Graphics::AllocQuads(page != nullptr ? page->texture : nullptr,
                                                                VERTEX_FORMAT_TEXTURED, 1, TexturedQuad_Area(xs, ys)));
    const float z = TexturedQuad_Depth();
    v[0] = VertexTextured{tu0, tv0, c1, x1, y1, z};
    v[1] = VertexTextured{tu1, tv0, c2, x2, y2, z};
    v[2] = VertexTextured{tu1, tv1, c3, x3, y3, z};
    v[3] = VertexTextured{tu0, tv1, c4, x4, y4, z};
    return true;
}
