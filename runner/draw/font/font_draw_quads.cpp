// Glyph quads: the one-texel border around each glyph image, its texture
// coordinates on the font's page, and the corner colours.
#include <cmath>

#include "runner/core/value/conversions.h"
#include "runner/draw/font/font.h"
#include "runner/draw/font/font_draw_internal.h"
#include "runner/draw/font/font_textures.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/batcher/textured_quads.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_page_entry.h"

namespace {

uint32_t FontQuadAlphaByte(float scaled)
{
    // Written as a negated test so that NaN also gives 0. Together with the upper bound it keeps
    // the cast within range, which C++ requires for a defined result.
    if (!(scaled > 0.0f)) return 0;
    return scaled > 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

}  // namespace

bool FontDraw_Source(const CFontQW& font, FontQuadSource* source)
{
    // A page entry takes precedence over the font's own texture number, which is used only when
    // there is no entry.
    const int32_t page = font.pageEntry != nullptr ? font.pageEntry->texture : font.texture;
    if (font.pageEntry == nullptr && font.texture < 0) return false;
    source->texture = FontTexture_Get(page);
    // A zero size is refused before the divisions below. The texture has already been stored by
    // then, so source may be used only after a true result.
    if (source->texture == nullptr || source->texture->width == 0 || source->texture->height == 0) return false;
    source->texelWidth = 1.0f / static_cast<float>(source->texture->width);
    source->texelHeight = 1.0f / static_cast<float>(source->texture->height);
    source->originX = font.pageEntry != nullptr ? font.pageEntry->x : 0;
    source->originY = font.pageEntry != nullptr ? font.pageEntry->y : 0;
    return true;
}

uint32_t FontDraw_Pack(uint32_t colour, float alpha)
{
    // Alpha 0.5 scales to 127.5, which is cut to 127 here; FontDraw_PackRounded makes it 128. Any
    // upper byte in colour is dropped.
    return FontQuadAlphaByte(alpha * 255.0f) << 24 | (colour & 0xFFFFFFu);
}

uint32_t FontDraw_PackRounded(uint32_t colour, float alpha)
{
    // fmax returns the other operand when one is NaN, so a NaN alpha ends as 0 here too.
    const float scaled = std::nearbyint(std::fmin(std::fmax(alpha * 255.0f, 0.0f), 255.0f));
    return FontQuadAlphaByte(scaled) << 24 | (colour & 0xFFFFFFu);
}

void FontDraw_CornerColours(uint32_t packed, uint32_t colours[4])
{
    if (!g_TexturedQuadCornerIds) {
        colours[0] = colours[1] = colours[2] = colours[3] = packed;
        return;
    }
    // Bits 0 and 16 carry the corner number, with bit 16 as the higher one: 0 top-left, 1
    // top-right, 2 bottom-right, 3 bottom-left. The alpha byte is untouched, and the two colour
    // channels involved change by at most one step.
    colours[0] = packed & 0xFFFEFFFEu;
    colours[1] = (packed & 0xFFFEFFFFu) | 1u;
    colours[2] = (packed & 0xFFFFFFFEu) | 0x10000u;
    colours[3] = packed | 0x10001u;
}

FontQuadCorners FontDraw_Rect(float left, float top, float right, float bottom)
{
    return FontQuadCorners{{left, right, right, left}, {top, top, bottom, bottom}};
}

FontQuadCorners FontDraw_Turned(float x, float y, float w, float h, float sine, float cosine)
{
    // The right edge runs along (cos, -sin) and the down edge along (sin, cos), as y grows
    // downwards. At 90 degrees with w 10 and h 4, the top-right corner is 10 above (x, y) and the
    // bottom-left 4 to its right.
    const float rightX = x + w * cosine;
    const float rightY = y - w * sine;
    const float downX = h * sine;
    const float downY = h * cosine;
    return FontQuadCorners{{x, rightX, rightX + downX, x + downX}, {y, rightY, rightY + downY, y + downY}};
}

bool FontDraw_GlyphQuad(const FontQuadSource& source, const FontGlyph& glyph, const FontQuadCorners& corners,
                        const uint32_t colours[4])
{
    auto* v = static_cast<VertexTextured*>(
        Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, source.texture, VERTEX_FORMAT_TEXTURED, 6));
    if (v == nullptr) return false;
    // Starts one texel before the glyph: x 5 and w 8 on an origin of 0 cover texels 4 to 14,
    // matching the w + 2 of the drawers' quads.
    const float left = static_cast<float>(source.originX + glyph.x - 1);
    const float top = static_cast<float>(source.originY + glyph.y - 1);
    const float u0 = left * source.texelWidth;
    const float v0 = top * source.texelHeight;
    const float u1 = (left + static_cast<float>(glyph.w + 2)) * source.texelWidth;
    const float v1 = (top + static_cast<float>(glyph.h + 2)) * source.texelHeight;
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    // Two triangles sharing the diagonal from top-left to bottom-right, indexing the four corners.
    static constexpr int kFontQuadOrder[6] = {0, 1, 2, 2, 3, 0};
    const float z = g_GR_Depth;
    for (int i = 0; i < 6; ++i) {
        const int c = kFontQuadOrder[i];
        v[i] = VertexTextured{us[c], vs[c], colours[c], corners.x[c], corners.y[c], z};
    }
    return true;
}

int32_t FontDraw_GradientWidth(CFontQW& font, const uint32_t* line)
{
    int32_t width = 0;
    for (; *line != 0; ++line) {
        const FontGlyph* glyph = font.FindGlyph(static_cast<int32_t>(*line));
        const float shift = glyph != nullptr ? static_cast<float>(glyph->shift) : 0.0f;
        // The sum is truncated after each glyph, not once at the end. Three glyphs of shift 7 at
        // xScale 0.5 give 3, 6 and 9, although they advance 10.5, so the last fraction of a
        // gradient can exceed 1.
        width = Real_TruncateToInt32(shift * font.xScale + static_cast<float>(width));
    }
    return width;
}
