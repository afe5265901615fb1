// Shared by the textured-quad files: one quad written into the batch.
#pragma once

#include <cstdint>

struct TexturePage;

// The z every vertex takes.
float TexturedQuad_Depth();
// Quads carry their corner number in the low bits of red and blue.
bool TexturedQuad_CornerIdsOn();

struct QuadCorners {
    float x[4];  // top-left, top-right, bottom-right, bottom-left
    float y[4];
};

// The local rectangle (l, t)-(r, b) around the anchor, rotated by angle
// unless it is within the threshold.
QuadCorners TexturedQuad_Place(float x, float y, float l, float t, float r, float b, float angle, float threshold);
// The area of a quad with corners in order round it.
float TexturedQuad_Area(const float x[4], const float y[4]);
// One quad of the textured format on the page (corners 0-1-2 and 2-3-0);
// u0..u1 and v0..v1 are in page pixels.
void TexturedQuad_Emit(TexturePage* page, const QuadCorners& corners, float u0, float v0, float u1, float v1,
                       const uint32_t colours[4]);
// The same for an upright rectangle, left < right or not: the corners and
// area Place and Emit give it, without the corner arrays, for the many
// unturned sprites a frame draws.
void TexturedQuad_EmitRect(TexturePage* page, float left, float top, float right, float bottom, float u0, float v0,
                           float u1, float v1, const uint32_t colours[4]);
