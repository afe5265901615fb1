// Textured quads: an image on a texture page (a whole page, or a trimmed
// image located by a texture-page entry) drawn as quads into the vertex
// batch. Angles in radians, colours 0xBBGGRR, alpha 0 to 1. Each answers
// false when the page or entry is missing or not resident.
#pragma once

#include <cstdint>

struct TexturePageEntry;

bool GR_Texture_Draw(int32_t page, float xOrigin, float yOrigin, float x, float y, float xscale, float yscale,
                     float angle, uint32_t colour, float alpha);
bool GR_TPE_Draw(const TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xscale,
                 float yscale, float angle, uint32_t colour, float alpha);
bool GR_Texture_DrawPart(int32_t page, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t colour, float alpha);
bool GR_TPE_DrawPart(const TexturePageEntry* entry, float left, float top, float width, float height, float x,
                     float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
bool GR_Texture_DrawGeneral(int32_t page, float left, float top, float width, float height, float x, float y,
                            float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                            uint32_t c4, float alpha);
bool GR_TPE_DrawGeneral(const TexturePageEntry* entry, float left, float top, float width, float height, float x,
                        float y, float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                        uint32_t c4, float alpha);
bool GR_TPE_DrawPos(const TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4, uint32_t colour, float alpha);
bool GR_Texture_DrawSimple(int32_t page, float x, float y);
bool GR_TPE_DrawSimple(const TexturePageEntry* entry, float x, float y);
bool GR_Texture_DrawTiled(int32_t page, float xOrigin, float yOrigin, float x, float y, float xscale, float yscale,
                          bool tileX, bool tileY, float regionLeft, float regionTop, float regionWidth,
                          float regionHeight, uint32_t colour, float alpha);
bool GR_TPE_DrawTiled(const TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xscale,
                      float yscale, bool tileX, bool tileY, float regionLeft, float regionTop, float regionWidth,
                      float regionHeight, uint32_t colour, float alpha);
