// What the font line drawers share: where a font's glyph images lie, the
// colours of a glyph quad, and writing one quad into the batcher.
#pragma once

#include <cstdint>

class CFontQW;
struct FontGlyph;
struct Texture;

struct FontQuadSource {
    Texture* texture = nullptr;
    float texelWidth = 0.0f;
    float texelHeight = 0.0f;
    int32_t originX = 0;  // the page entry's place on the page
    int32_t originY = 0;
};

// False when the font has no glyph images: neither a page entry nor a texture.
bool FontDraw_Source(const CFontQW& font, FontQuadSource* source);

// colour | alpha byte << 24, the byte truncated from alpha * 255 and clamped.
uint32_t FontDraw_Pack(uint32_t colour, float alpha);
// The byte rounded to nearest (ties to even) instead.
uint32_t FontDraw_PackRounded(uint32_t colour, float alpha);
// Four corners (top-left, top-right, bottom-right, bottom-left) of one colour,
// carrying the corner numbers when the corner-id switch is on.
void FontDraw_CornerColours(uint32_t packed, uint32_t colours[4]);

// Corners in the order top-left, top-right, bottom-right, bottom-left.
struct FontQuadCorners {
    float x[4];
    float y[4];
};
// The glyph image with its one-texel border; false when the batcher had no room.
bool FontDraw_GlyphQuad(const FontQuadSource& source, const FontGlyph& glyph, const FontQuadCorners& corners,
                        const uint32_t colours[4]);
// An upright rectangle.
FontQuadCorners FontDraw_Rect(float left, float top, float right, float bottom);
// A rectangle of width w and height h whose top-left is (x, y), turned by
// the angle about that corner.
FontQuadCorners FontDraw_Turned(float x, float y, float w, float h, float sine, float cosine);

// The integer width the colour gradient of a line spans.
int32_t FontDraw_GradientWidth(CFontQW& font, const uint32_t* line);
