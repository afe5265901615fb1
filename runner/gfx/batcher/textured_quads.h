// Textured quads: an image on a texture page, or a texture-page entry (a
// trimmed image packed on a page), turned into quads in the vertex batch.
// Variants: plain (origin, scale, rotation, one tint), part (a rectangle of
// the image), general (part with four corner colours), four free corners,
// simple (unscaled, white) and tiled. Angles are in radians, colours script
// colours (0xBBGGRR), alpha 0..1. Each answers false when the page or entry
// is missing or not resident. Main thread only, inside a frame's drawing.
#pragma once

#include <cmath>
#include <cstdint>

struct Texture;
struct TexturePageEntry;

bool GR_Texture_Draw(int32_t page, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                     float angle, uint32_t colour, float alpha);
bool GR_TPE_Draw(const TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                 float yScale, float angle, uint32_t colour, float alpha);
bool GR_Texture_DrawPart(int32_t page, float left, float top, float width, float height, float x, float y, float xScale,
                         float yScale, float angle, uint32_t colour, float alpha);
// Below this many radians GR_TPE_Draw does not turn the quad.
inline bool GR_TPE_Upright(float angle) { return std::fabs(angle) < 0.001f; }

// One entry's upright quads drawn many times in a row (a room's instances of
// one sprite frame): the page is looked up and the texture corners worked out
// once. Prepared only while the entry's page is resident with a texture of
// its own (not one lent while it loads); false otherwise, and GR_TPE_Draw is
// the road then. Valid while the page and the entry stay as they are.
struct TexturedEntryRects {
    Texture* texture;
    float xAnchor, yAnchor;  // the origin less the entry's offset in the untrimmed image
    float cropWidth, cropHeight;
    float ul, vt, ur, vb;  // the corners on the page, in texture units
};
bool GR_TPE_PrepareRects(const TexturePageEntry* entry, float xOrigin, float yOrigin, TexturedEntryRects* rects);
// The quad GR_TPE_Draw gives the entry at (x, y) when upright, the same to
// the bit; the colours are GR_GetQuadColours' words.
void GR_TPE_DrawRect(const TexturedEntryRects& rects, float x, float y, float xScale, float yScale,
                     const uint32_t colours[4]);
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
// the region is not read (the page form tiles over it). Tiles smaller than
// the target's pixels are drawn only where a pixel shows them.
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
