// Drawing one line of text with a colour gradient: the four corner colours
// of the line are spread over its glyphs by their place along it.
#include <cmath>

#include "runner/draw/font/font.h"
#include "runner/draw/font/font_draw_internal.h"
#include "runner/gfx/draw_colour.h"

namespace {

// Glyph quads with gradient colours read like the textured-quad routines:
// a font on a page entry gets the rounded alpha and corner ids, a font with
// a texture of its own the truncated alpha and no corner ids.
struct FontGradient {
    // Corners of the whole line: c1 top-left, c2 top-right, c3 bottom-right, c4 bottom-left. That
    // is why the lower edge merges from c4 to c3.
    uint32_t c1, c2, c3, c4;
    float alpha;
    float width;
    bool onEntry;

    // Turns a glyph's stretch of the line into its four corner colours. With width 40, start 10
    // and advance 10, the left corners are taken at 0.25 and the right ones at 0.5. The next glyph
    // starts at 0.5 too, so neighbouring colours meet.
    void Colours(float start, float advance, uint32_t out[4]) const
    {
        // A line whose glyphs all advance by 0 has no extent to spread over.
        const float t0 = width != 0.0f ? start / width : 0.0f;
        const float t1 = width != 0.0f ? (advance + start) / width : 0.0f;
        const uint32_t merged[4] = {Colour_Merge(c1, c2, t0), Colour_Merge(c1, c2, t1), Colour_Merge(c4, c3, t1),
                                    Colour_Merge(c4, c3, t0)};
        for (int corner = 0; corner < 4; ++corner) {
            if (!onEntry) {
                out[corner] = FontDraw_Pack(merged[corner], alpha);
                continue;
            }
            uint32_t ids[4];
            // The call tags four copies of one colour with corner ids, but each corner here has a
            // colour of its own, so only the copy for this corner is kept.
            FontDraw_CornerColours(FontDraw_PackRounded(merged[corner], alpha), ids);
            out[corner] = ids[corner];
        }
    }
};

}  // namespace

void CFontQW::DrawLineColour(float x, float y, const uint32_t* line, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                             float alpha)
{
    if (line == nullptr) return;
    // Sprite fonts branch off before FontDraw_Source, which looks only for a page entry or a
    // texture.
    if (spriteIndex >= 0) {
        DrawSpriteLineColour(x, y, line, c1, c2, c3, c4, alpha);
        return;
    }
    FontQuadSource source;
    if (!FontDraw_Source(*this, &source)) return;
    const FontGradient gradient{
        c1, c2, c3, c4, alpha, static_cast<float>(FontDraw_GradientWidth(*this, line)), pageEntry != nullptr};
    // A font with its own texture draws its quads unscaled, yet the pen, the kerning and the
    // ascender offset below still use xScale and yScale.
    const float sx = pageEntry != nullptr ? xScale : 1.0f;
    const float sy = pageEntry != nullptr ? yScale : 1.0f;
    const float s = IsSDF() ? static_cast<float>(sdfSpread) : 0.0f;
    const float y0 = y - static_cast<float>(ascenderOffset) * yScale;
    float px = x;
    // Two positions run along the line: px places the quads and includes kerning, while gp feeds
    // the gradient and leaves kerning out, as FontDraw_GradientWidth does. Mixing them would shift
    // the colours against the measured width.
    float gp = 0.0f;
    const FontGlyph* preceding = nullptr;
    for (; *line != 0; ++line) {
        const FontGlyph* g = FindGlyph(static_cast<int32_t>(*line));
        if (g == nullptr) {
            // A character without a glyph takes no room and breaks the pair, so the glyph after it
            // is not kerned against the one before it.
            preceding = nullptr;
            continue;
        }
        if (preceding != nullptr && g->kerningCount > 0) {
            // The pairs are stored with the right-hand glyph and looked up by the character to its
            // left.
            if (const FontKerningPair* pair = FindKerning(preceding->character, g); pair != nullptr)
                px += static_cast<float>(pair->amount) * xScale;
        }
        preceding = g;
        const float advance = static_cast<float>(g->shift) * xScale;
        // A glyph without area draws nothing but still moves both positions below.
        if (g->w * g->h > 0) {
            uint32_t colours[4];
            gradient.Colours(gp, advance, colours);
            // Offset, spread and border are not scaled here, unlike in DrawLine: offset 2, spread
            // 0 and pen 10 give 11 at any xScale.
            const float left = static_cast<float>(g->offset) - s - 1.0f + px;
            const float top = y0 - 1.0f - s;
            if (!FontDraw_GlyphQuad(source, *g,
                                    FontDraw_Rect(left, top, left + static_cast<float>(g->w + 2) * sx,
                                                  top + static_cast<float>(g->h + 2) * sy),
                                    colours))
                return;
        }
        px += advance;
        gp += advance;
    }
}

void CFontQW::DrawLineTransformedColour(float x, float y, const uint32_t* line, float xs, float ys, float angle,
                                        uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha)
{
    if (line == nullptr) return;
    if (spriteIndex >= 0) {
        DrawSpriteLineTransformedColour(x, y, line, xs, ys, angle, c1, c2, c3, c4, alpha);
        return;
    }
    FontQuadSource source;
    if (!FontDraw_Source(*this, &source)) return;
    const FontGradient gradient{
        c1, c2, c3, c4, alpha, static_cast<float>(FontDraw_GradientWidth(*this, line)), pageEntry != nullptr};
    // The angle is in degrees and y grows downwards, so a positive angle lifts the far end of the
    // line: at 90 degrees the sine is 1 and the pen moves straight up.
    const float r = angle * 3.1415927f / 180.0f;
    const float sn = std::sin(r);
    const float cs = std::cos(r);
    // The quads themselves are turned only past the textured-quad threshold.
    const bool turned = std::fabs(r) >= 0.0001f;
    const float e = (IsSDF() ? static_cast<float>(sdfSpread) : 0.0f) + 1.0f;
    // The ascender offset is applied across the turned line, not straight up. At 90 degrees, an
    // offset of 4 with ys 1 moves the start 4 to the left and leaves y alone.
    float px = x - static_cast<float>(ascenderOffset) * sn * ys;
    float py = y - static_cast<float>(ascenderOffset) * cs * ys;
    float gp = 0.0f;
    const FontGlyph* preceding = nullptr;
    for (; *line != 0; ++line) {
        const FontGlyph* g = FindGlyph(static_cast<int32_t>(*line));
        if (g == nullptr) {
            preceding = nullptr;
            continue;
        }
        if (preceding != nullptr && g->kerningCount > 0) {
            if (const FontKerningPair* pair = FindKerning(preceding->character, g); pair != nullptr) {
                px += static_cast<float>(pair->amount) * cs * xs;
                py -= static_cast<float>(pair->amount) * sn * xs;
            }
        }
        preceding = g;
        if (g->w * g->h > 0) {
            uint32_t colours[4];
            // The gradient is measured with the font's xScale, because the width was summed with
            // it. The pen moves by xs instead, so stretching the line does not change how the
            // colours spread.
            gradient.Colours(gp, static_cast<float>(g->shift) * xScale, colours);
            const float dx = static_cast<float>(g->offset) - e;
            // Steps from the pen to the quad's top-left corner: dx along the turned line, then e
            // upwards across it. At angle 0 this is px + dx * xs and py - e * ys.
            const float tlX = px + dx * cs * xs - e * sn * ys;
            const float tlY = py - dx * sn * xs - e * cs * ys;
            const FontQuadCorners corners =
                FontDraw_Turned(tlX, tlY, static_cast<float>(g->w + 2) * xs, static_cast<float>(g->h + 2) * ys,
                                turned ? sn : 0.0f, turned ? cs : 1.0f);
            if (!FontDraw_GlyphQuad(source, *g, corners, colours)) return;
        }
        px += static_cast<float>(g->shift) * cs * xs;
        py -= static_cast<float>(g->shift) * sn * xs;
        gp += static_cast<float>(g->shift) * xScale;
    }
}
