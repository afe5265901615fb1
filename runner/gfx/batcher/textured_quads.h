// Textured quads: an image on a texture page, or a texture-page entry (a
// trimmed image packed on a page), turned into quads in the vertex batch.
// Variants: plain (origin, scale, rotation, one tint), part (a rectangle of
// the image), general (part with four corner colours), four free corners,
// simple (unscaled, white) and tiled. Angles are in radians, colours script
// colours (0xBBGGRR), alpha 0..1. Each answers false when the page or entry
// is missing or not resident. Main thread only, inside a frame's drawing.
#pragma once

#include <cstdint>

struct TexturePageEntry;

bool GR_Texture_Draw(int32_t page, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                     float angle, uint32_t colour, float alpha);
bool GR_TPE_Draw(const TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                 float yScale, float angle, uint32_t colour, float alpha);
bool GR_Texture_DrawPart(int32_t page, float left, float top, float width, float height, float x, float y, float xScale,
                         float yScale, float angle, uint32_t colour, float alpha);
bool GR_TPE_DrawPart(const TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                     float xScale, float yScale, float angle, uint32_t colour, float alpha);
// Colours: top-left, top-right, bottom-right, bottom-left.
bool GR_Texture_DrawGeneral(int32_t page, float left, float top, float width, float height, float x, float y,
                            float xScale, float yScale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha);
bool GR_TPE_DrawGeneral(const TexturePageEntry* entry, float left, float top, float width, float height, float x,
                        float y, float xScale, float yScale, float angle, uint32_t colour1, uint32_t colour2,
                        uint32_t colour3, uint32_t colour4, float alpha);
// The corners top-left, top-right, bottom-right, bottom-left.
bool GR_TPE_DrawPos(const TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                    float y4, uint32_t colour, float alpha);
bool GR_Texture_DrawSimple(int32_t page, float x, float y);
bool GR_TPE_DrawSimple(const TexturePageEntry* entry, float x, float y);
// Tiles cover the region; each tile is a fan of its own.
bool GR_Texture_DrawTiled(int32_t page, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                          bool tileAcross, bool tileDown, float regionLeft, float regionTop, float regionWidth,
                          float regionHeight, uint32_t colour, float alpha);
// Tiles cover the view being drawn, in requests of up to the batcher's maximum;
// the region is not read (the page form tiles over it). False, with nothing
// drawn, when the view would take more than 1024 x 1024 tiles.
bool GR_TPE_DrawTiled(const TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                      float yScale, bool tileAcross, bool tileDown, float regionLeft, float regionTop,
                      float regionWidth, float regionHeight, uint32_t colour, float alpha);

// Quads carry their corner number in the low bits of red and blue
// (shader_enable_corner_id).
extern bool g_TexturedQuadCornerIds;

// The view being drawn: left, top, right, bottom; turned views included.
void TexturedQuad_ViewExtents(float* left, float* top, float* right, float* bottom);

// The alpha byte of the plain tint (truncated) and of the rounded tint
// (nearest, ties to even), both clamped to 0..255.
uint32_t TexturedQuad_TruncatedAlpha(float alpha);
uint32_t TexturedQuad_RoundedAlpha(float alpha);
