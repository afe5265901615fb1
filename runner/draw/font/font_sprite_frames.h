// Sprites as a sprite font reads and draws them (font_sprite_frames.cpp).
#pragma once

#include <cstdint>

// A sprite as a sprite font reads it.
struct FontSpriteFrameBounds {
    float left;
    float right;
};
const char* FontSprite_GetName(int32_t sprite);
int32_t FontSprite_GetFrameCount(int32_t sprite);
// False when the sprite has no frame entries or its first is missing.
bool FontSprite_HasFrameEntries(int32_t sprite);
// The frame's opaque horizontal extent; false when the frame has none.
bool FontSprite_GetFrameBounds(int32_t sprite, int32_t frame, FontSpriteFrameBounds* bounds);
// A frame of the sprite with its origin at (x, y); angles in degrees.
void FontSprite_Draw(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                     uint32_t colour, float alpha);
// A rectangle of the frame with its top-left at (x, y), the corners in the
// colours top-left, top-right, bottom-right, bottom-left.
void FontSprite_DrawGeneral(int32_t sprite, int32_t frame, float left, float top, float width, float height, float x,
                            float y, float xscale, float yscale, float angle, const uint32_t colours[4], float alpha);
