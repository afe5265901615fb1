// Drawing one line with a sprite font: each glyph is a frame of the sprite,
// drawn by the sprite code. Spaces advance without drawing; there is no kerning.
#include <cmath>

#include "runner/assets/sprite.h"
#include "runner/draw/font/font.h"
#include "runner/draw/font/font_draw_internal.h"
#include "runner/draw/font/font_sprite_frames.h"
#include "runner/gfx/draw_colour.h"

namespace {

// Works like the gradient for textured fonts, but returns plain merged colours: alpha is handed to
// the sprite code separately.
struct FontSpriteGradient {
    uint32_t c1, c2, c3, c4;
    float width;

    void Colours(float start, float advance, uint32_t out[4]) const
    {
        // A line that measures 0 wide would divide by zero, so its glyphs all take the colours at
        // the left end.
        const float t0 = width != 0.0f ? start / width : 0.0f;
        const float t1 = width != 0.0f ? (advance + start) / width : 0.0f;
        out[0] = Colour_Merge(c1, c2, t0);
        out[1] = Colour_Merge(c1, c2, t1);
        out[2] = Colour_Merge(c4, c3, t1);
        out[3] = Colour_Merge(c4, c3, t0);
    }
};

}  // namespace

void CFontQW::DrawSpriteLine(float x, float y, const uint32_t* line, uint32_t colour, float alpha)
{
    if (!Sprite_Exists(spriteIndex)) return;
    const float y0 = y - static_cast<float>(ascenderOffset) * yScale;
    float px = x;
    for (; *line != 0; ++line) {
        const FontGlyph* g = FindGlyph(static_cast<int32_t>(*line));
        if (g == nullptr) continue;
        // A sprite font passes the glyph's w as the frame to draw, not as a width. The area test
        // of the textured drawers would therefore be meaningless, and spaces are recognised by
        // their character code 32.
        if (*line != 32)
            FontSprite_Draw(spriteIndex, g->w, px + static_cast<float>(g->offset) * xScale, y0, xScale, yScale, 0.0f,
                            colour, alpha);
        px += static_cast<float>(g->shift) * xScale;
    }
}

// Takes y0 with the vertical shift already made by DrawLineAt, so ascenderOffset does not appear
// here.
void CFontQW::DrawSpriteLineAt(float x, float y0, const uint32_t* line, uint32_t colour, float alpha,
                               float characterSpacing)
{
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (sprite == nullptr) return;
    float px = x + static_cast<float>(sprite->xOrigin) * xScale;
    const float py = y0 + static_cast<float>(sprite->yOrigin) * yScale;
    for (; *line != 0; ++line) {
        const FontGlyph* g = FindGlyph(static_cast<int32_t>(*line));
        if (g == nullptr) continue;
        if (*line != 32)
            FontSprite_Draw(spriteIndex, g->w, px + static_cast<float>(g->offset) * xScale, py, xScale, yScale, 0.0f,
                            colour, alpha);
        // The spacing is not scaled and is added after spaces too, but a character without a glyph
        // is skipped before reaching it.
        px += static_cast<float>(g->shift) * xScale + characterSpacing;
    }
}

void CFontQW::DrawSpriteLineColour(float x, float y, const uint32_t* line, uint32_t c1, uint32_t c2, uint32_t c3,
                                   uint32_t c4, float alpha)
{
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (sprite == nullptr) return;
    const FontSpriteGradient gradient{c1, c2, c3, c4, static_cast<float>(FontDraw_GradientWidth(*this, line))};
    float px = x - static_cast<float>(sprite->xOrigin) * xScale;
    const float py = y - static_cast<float>(ascenderOffset) * yScale - static_cast<float>(sprite->yOrigin) * yScale;
    float gp = 0.0f;
    for (; *line != 0; ++line) {
        const FontGlyph* g = FindGlyph(static_cast<int32_t>(*line));
        if (g == nullptr) continue;
        const float advance = static_cast<float>(g->shift) * xScale;
        if (*line != 32) {
            uint32_t colours[4];
            gradient.Colours(gp, advance, colours);
            FontSprite_DrawGeneral(spriteIndex, g->w, 0.0f, 0.0f, static_cast<float>(sprite->width),
                                   static_cast<float>(sprite->height), px + static_cast<float>(g->offset) * xScale, py,
                                   xScale, yScale, 0.0f, colours, alpha);
        }
        px += advance;
        // Spaces move the gradient as well, because FontDraw_GradientWidth counted their shift.
        gp += advance;
    }
}

void CFontQW::DrawSpriteLineTransformed(float x, float y, const uint32_t* line, float xs, float ys, float angle,
                                        uint32_t colour, float alpha)
{
    if (!Sprite_Exists(spriteIndex)) return;
    // Near-upright lines only need the pen moved in x. The small angle is still handed on to the
    // sprite code unchanged.
    if (std::fabs(angle) < 0.001f) {
        const float py = y - static_cast<float>(ascenderOffset) * ys;
        float px = x;
        for (; *line != 0; ++line) {
            const FontGlyph* g = FindGlyph(static_cast<int32_t>(*line));
            if (g == nullptr) continue;
            if (*line != 32)
                FontSprite_Draw(spriteIndex, g->w, px + static_cast<float>(g->offset) * xs, py, xs, ys, angle, colour,
                                alpha);
            px += static_cast<float>(g->shift) * xs;
        }
        return;
    }
    const float r = angle * 3.1415927f / 180.0f;
    const float sn = std::sin(r);
    const float cs = std::cos(r);
    // The ascender offset is turned with the line, so the start moves across the line's direction:
    // at 90 degrees, an offset of 4 with ys 1 shifts it 4 to the left.
    float px = x - static_cast<float>(ascenderOffset) * sn * ys;
    float py = y - static_cast<float>(ascenderOffset) * cs * ys;
    for (; *line != 0; ++line) {
        const FontGlyph* g = FindGlyph(static_cast<int32_t>(*line));
        if (g == nullptr) continue;
        // The offset is applied along the turned line, in the same direction as the pen's steps
        // below. The position handed to the sprite code is already turned; the angle, still in
        // degrees, only turns the frame itself.
        const auto offset = static_cast<float>(g->offset);
        if (*line != 32)
            FontSprite_Draw(spriteIndex, g->w, px + offset * cs * xs, py - offset * sn * xs, xs, ys, angle, colour,
                            alpha);
        px += static_cast<float>(g->shift) * cs * xs;
        py -= static_cast<float>(g->shift) * sn * xs;
    }
}

void CFontQW::DrawSpriteLineTransformedColour(float x, float y, const uint32_t* line, float xs, float ys, float angle,
                                              uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha)
{
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (sprite == nullptr) return;
    const FontSpriteGradient gradient{c1, c2, c3, c4, static_cast<float>(FontDraw_GradientWidth(*this, line))};
    // There is no separate upright branch: at angle 0 the sine is 0 and the cosine 1, and the same
    // formulas give a level line.
    const float r = angle * 3.1415927f / 180.0f;
    const float sn = std::sin(r);
    const float cs = std::cos(r);
    const auto ox = static_cast<float>(sprite->xOrigin);
    const auto oy = static_cast<float>(sprite->yOrigin);
    // The origin is turned with the line before it is subtracted, as the general draw is again
    // given the frame from (0, 0). At 90 degrees with both scales 1, an origin of (4, 0) moves the
    // start 4 down.
    float px = x - static_cast<float>(ascenderOffset) * sn * ys - (ox * cs * xs + oy * sn * xs);
    float py = y - static_cast<float>(ascenderOffset) * cs * ys - (oy * cs * xs - ox * sn * xs);
    float gp = 0.0f;
    for (; *line != 0; ++line) {
        const FontGlyph* g = FindGlyph(static_cast<int32_t>(*line));
        if (g == nullptr) continue;
        if (*line != 32) {
            // Uses the font's xScale because the gradient width was measured with it, while the
            // pen below moves by xs. Using xs here would make the colours run too fast or too slow
            // on a stretched line.
            const float advance = static_cast<float>(g->shift) * xScale;
            uint32_t colours[4];
            gradient.Colours(gp, advance, colours);
            const auto offset = static_cast<float>(g->offset);
            FontSprite_DrawGeneral(spriteIndex, g->w, 0.0f, 0.0f, static_cast<float>(sprite->width),
                                   static_cast<float>(sprite->height), px + offset * cs * xs, py - offset * sn * xs, xs,
                                   ys, angle, colours, alpha);
            gp += advance;
        }
        // Runs for spaces as well, so they leave their gap without a frame being drawn.
        px += static_cast<float>(g->shift) * cs * xs;
        py -= static_cast<float>(g->shift) * sn * xs;
    }
}
