// Drawing one line of text in one colour: a quad per visible glyph for fonts
// with glyph images, a sprite frame per glyph for sprite fonts.
#include <cmath>

#include "runner/draw/font/font.h"
#include "runner/draw/font/font_draw_internal.h"
#include "runner/gfx/draw_state.h"

namespace {

// In degrees: it is compared with the angle before the conversion to radians.
constexpr float kFontLineRotationThreshold = 0.001f;

// The walk every textured line drawer shares: lookup, kerning, then the
// glyph's own step. Draw(glyph, pen) answers false to end the line.
template <typename Draw>
void FontLineWalk(CFontQW& font, const uint32_t* line, float scale, float* pen, Draw draw)
{
    // The pen belongs to the caller, which sets its start. A missing glyph neither moves it nor
    // takes part in kerning.
    const FontGlyph* preceding = nullptr;
    for (; *line != 0; ++line) {
        const FontGlyph* glyph = font.FindGlyph(static_cast<int32_t>(*line));
        if (glyph == nullptr) {
            preceding = nullptr;
            continue;
        }
        // Kerning moves the pen before the glyph is drawn, so draw sees the final place. After a
        // glyph of shift 10, a pair amount of -2 at scale 2 puts the next glyph at 16 instead of
        // 20.
        if (preceding != nullptr && glyph->kerningCount > 0) {
            if (const FontKerningPair* pair = font.FindKerning(preceding->character, glyph); pair != nullptr)
                *pen += static_cast<float>(pair->amount) * scale;
        }
        preceding = glyph;
        // The area test comes first, so draw is not called for an empty glyph such as one of width
        // 0, yet the pen still advances past it.
        if (glyph->w * glyph->h > 0 && !draw(*glyph, *pen)) return;
        *pen += static_cast<float>(glyph->shift) * scale;
    }
}

// The quad colours of the draw state, copied: the next call overwrites them.
void FontLineColours(uint32_t colour, float alpha, uint32_t colours[4])
{
    const uint32_t* quad = GR_GetQuadColours(colour, alpha);
    for (int corner = 0; corner < 4; ++corner) colours[corner] = quad[corner];
}

// Fonts that are not SDF get 0, so the drawers can subtract the spread without a branch of their
// own.
float FontLineSpread(const CFontQW& font) { return font.IsSDF() ? static_cast<float>(font.sdfSpread) : 0.0f; }

}  // namespace

void CFontQW::DrawLine(float x, float y, const uint32_t* line, uint32_t colour, float alpha)
{
    if (line == nullptr) return;
    if (spriteIndex >= 0) {
        DrawSpriteLine(x, y, line, colour, alpha);
        return;
    }
    FontQuadSource source;
    // Kept as a flag instead of returning at once, since the walk below must run either way. When
    // it is false, source may be only partly filled and the lambda returns before using it.
    const bool drawable = FontDraw_Source(*this, &source);
    uint32_t colours[4];
    FontLineColours(colour, alpha, colours);
    const float s = FontLineSpread(*this);
    const float y0 = y - static_cast<float>(ascenderOffset) * yScale;
    float px = x;
    FontLineWalk(*this, line, xScale, &px, [&](const FontGlyph& g, float pen) {
        if (!drawable) return true;  // glyphs are still looked up, so a run-time font caches them
        // Offset and spread scale with the font, but the border step stays one pixel: offset 4,
        // spread 0, xScale 2 and pen 10 give 17.
        const float left = (static_cast<float>(g.offset) - s) * xScale + pen - 1.0f;
        const float top = y0 - 1.0f - s;
        return FontDraw_GlyphQuad(source, g,
                                  FontDraw_Rect(left, top, left + static_cast<float>(g.w + 2) * xScale,
                                                top + static_cast<float>(g.h + 2) * yScale),
                                  colours);
    });
}

void CFontQW::DrawLineAt(float x, float y, const uint32_t* line, uint32_t colour, float alpha, float characterSpacing,
                         float wordSpacing)
{
    if (line == nullptr) return;
    // Shifts y by the scaled rest of the line height. With lineHeight 20, ascender 15,
    // ascenderOffset 1 and yScale 2 the line moves down by 8. The sprite path receives the shifted
    // y0, so it must not apply ascenderOffset again.
    const float y0 = y + static_cast<float>(lineHeight - ascender - ascenderOffset) * yScale;
    if (spriteIndex >= 0) {
        DrawSpriteLineAt(x, y0, line, colour, alpha, characterSpacing);
        return;
    }
    FontQuadSource source;
    if (!FontDraw_Source(*this, &source)) return;
    uint32_t colours[4];
    FontLineColours(colour, alpha, colours);
    const float s = FontLineSpread(*this);
    float px = x;
    const FontGlyph* preceding = nullptr;
    // FontLineWalk does not fit here: spacing is added per character, even for one that has no
    // glyph, and the walk skips those entirely.
    for (; *line != 0; ++line) {
        const uint32_t c = *line;
        const FontGlyph* g = FindGlyph(static_cast<int32_t>(c));
        if (g != nullptr) {
            if (preceding != nullptr && g->kerningCount > 0) {
                if (const FontKerningPair* pair = FindKerning(preceding->character, g); pair != nullptr)
                    px += static_cast<float>(pair->amount) * xScale;
            }
            if (g->w * g->h > 0) {
                const float left = (static_cast<float>(g->offset) - s) * xScale + px - 1.0f;
                const float top = y0 - 1.0f - s;
                if (!FontDraw_GlyphQuad(source, *g,
                                        FontDraw_Rect(left, top, left + static_cast<float>(g->w + 2) * xScale,
                                                      top + static_cast<float>(g->h + 2) * yScale),
                                        colours))
                    return;
            }
            px += static_cast<float>(g->shift) * xScale;
        }
        // Stores null for a missing glyph, which is what stops kerning across the gap.
        preceding = g;
        // Added unscaled after each character, the last one included. A space gets both spacings:
        // shift 8 at xScale 1 with characterSpacing 1 and wordSpacing 4 moves the pen by 13.
        px += characterSpacing;
        if (c == 32) px += wordSpacing;
    }
}

void CFontQW::DrawLineTransformed(float x, float y, const uint32_t* line, float xs, float ys, float angle,
                                  uint32_t colour, float alpha)
{
    if (line == nullptr) return;
    if (spriteIndex >= 0) {
        DrawSpriteLineTransformed(x, y, line, xs, ys, angle, colour, alpha);
        return;
    }
    FontQuadSource source;
    if (!FontDraw_Source(*this, &source)) return;
    uint32_t colours[4];
    FontLineColours(colour, alpha, colours);
    const float s = FontLineSpread(*this);
    // Near-upright lines are placed without sine and cosine. The passed xs and ys take the place
    // of the font's own scales in both branches.
    if (std::fabs(angle) < kFontLineRotationThreshold) {
        const float y0 = y - static_cast<float>(ascenderOffset) * ys;
        float px = x;
        FontLineWalk(*this, line, xs, &px, [&](const FontGlyph& g, float pen) {
            // Here the border is scaled along with the offset, unlike in DrawLine: offset 4,
            // spread 0, xs 2 and pen 10 give 16, because the whole image including its border is
            // stretched by xs.
            const float left = (static_cast<float>(g.offset) - 1.0f - s) * xs + pen;
            const float top = y0 - (s + 1.0f) * ys;
            return FontDraw_GlyphQuad(source, g,
                                      FontDraw_Rect(left, top, left + static_cast<float>(g.w + 2) * xs,
                                                    top + static_cast<float>(g.h + 2) * ys),
                                      colours);
        });
        return;
    }
    const float r = angle * 3.1415927f / 180.0f;
    const float sn = std::sin(r);
    const float cs = std::cos(r);
    const float e = s + 1.0f;
    const float startX = x - static_cast<float>(ascenderOffset) * sn * ys;
    const float startY = y - static_cast<float>(ascenderOffset) * cs * ys;
    // The pen runs along the turned line: d pixels along it are (d cos, -d sin).
    float along = 0.0f;
    // The walk only knows a distance along the line, kerning included, and the lambda turns it
    // into a point. At 30 degrees a distance of 10 lies about 8.66 to the right and 5 up.
    FontLineWalk(*this, line, xs, &along, [&](const FontGlyph& g, float pen) {
        const float px = startX + pen * cs;
        const float py = startY - pen * sn;
        const float dx = static_cast<float>(g.offset) - e;
        // The top-left corner lies dx along the line and e above it, border and spread included.
        // Both steps are turned with the line, so the image keeps its place relative to the pen at
        // any angle.
        const float tlX = px + dx * cs * xs - e * sn * ys;
        const float tlY = py - dx * sn * xs - e * cs * ys;
        return FontDraw_GlyphQuad(
            source, g,
            FontDraw_Turned(tlX, tlY, static_cast<float>(g.w + 2) * xs, static_cast<float>(g.h + 2) * ys, sn, cs),
            colours);
    });
}
