// What sprite drawing offers beside the CSprite drawing methods (defined in
// runner/draw/sprite_draw.cpp): culling against the view and the nine-slice
// form.
#pragma once

#include <cstdint>

class CSprite;

// x wrapped into [0, y) for y above 0; x itself when it already lies there.
float GR_WrapFloat(float x, float y);
// Set while a plain two-dimensional view for a rectangle is installed: sprite
// draws do not cull then.
extern bool g_GR_NoCulling;

// Whether a circle about the point may reach the view (false: surely not).
bool Sprite_IsVisible(float x, float y, float z, float radius);

// Draws the frame by its nine slices into the target size (x, y, width, height).
void Sprite_DrawNineSlice(const CSprite* sprite, float x, float y, float width, float height, float angle,
                          uint32_t colour, float alpha, int32_t frame, bool originUsed);
