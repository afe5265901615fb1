// Sprite drawing: a sprite record's frames (runner/assets/sprite.h) put on
// the screen in each form the built-ins need, culled against the view.
#pragma once

#include <cstdint>

class CInstance;
class CSprite;

// x wrapped into [0, y) for y above 0; x itself when it already lies there.
float GR_WrapFloat(float x, float y);
// Set while a plain two-dimensional view for a rectangle is installed: sprite
// draws do not cull then.
extern bool g_GR_NoCulling;

// The frame an instance's image index shows: truncated, then wrapped into
// the count (a value that is no number shows frame 0).
int32_t Sprite_InstanceFrame(float imageIndex, int32_t count);

// Whether a circle about the point may reach the view (false: surely not).
bool Sprite_IsVisible(float x, float y, float z, float radius);

// Draws the frame by its nine slices into the target size (x, y, width, height).
void Sprite_DrawNineSlice(const CSprite* sprite, float x, float y, float width, float height, float angle,
                          uint32_t colour, float alpha, int32_t frame, bool originUsed);
// The vertices of the last tiled nine-slice built; forgetting it makes the
// next tiled draw build again.
int32_t NineSlice_CachedVertexCount();
void NineSlice_ResetCache();

// The forms; angles in degrees, colours 0xBBGGRR, alpha 0 to 1.
void Sprite_Draw(const CSprite* sprite, float frame, float x, float y, float xscale, float yscale, float angle,
                 uint32_t colour, float alpha);
void Sprite_DrawSimple(const CSprite* sprite, float frame, float x, float y);
void Sprite_DrawForInstance(const CSprite* sprite, CInstance* instance);
void Sprite_DrawForInstanceSimple(const CSprite* sprite, CInstance* instance);
void Sprite_DrawStretched(const CSprite* sprite, int32_t frame, float x, float y, float w, float h, uint32_t colour,
                          float alpha);
void Sprite_DrawPart(const CSprite* sprite, int32_t frame, float left, float top, float w, float h, float x, float y,
                     float xscale, float yscale, uint32_t colour, float alpha);
void Sprite_DrawGeneral(const CSprite* sprite, int32_t frame, float left, float top, float w, float h, float x, float y,
                        float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                        float alpha);
void Sprite_DrawPos(const CSprite* sprite, int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4, uint32_t colour, float alpha);
void Sprite_DrawTiled(const CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, bool tileX,
                      bool tileY, float regionLeft, float regionTop, float regionWidth, float regionHeight,
                      uint32_t colour, float alpha);
