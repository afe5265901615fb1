// What the sprite's box and mask code needs from elsewhere.
#pragma once

#include <cstdint>

class CBitmap32;
class CSprite;

// A new bitmap of the untrimmed frame read back from its texture page, or
// null (not a bitmap sprite, a frame out of range, no page to read).
CBitmap32* Sprite_GenerateBitmapDataForFrame(const CSprite* sprite, int32_t frame);

// Draws the frame by its nine slices into the target size (x, y, width, height).
void Sprite_DrawNineSlice(const CSprite* sprite, float x, float y, float width, float height, float angle,
                          uint32_t colour, float alpha, int32_t frame, bool originUsed);
