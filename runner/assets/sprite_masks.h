// Reading a frame back from its texture page, which the mask code needs for
// run-time sprites.
#pragma once

#include <cstdint>

class CBitmap32;
class CSprite;

// A new bitmap of the untrimmed frame read back from its texture page, or
// null (not a bitmap sprite, a frame out of range, no page to read).
CBitmap32* Sprite_GenerateBitmapDataForFrame(const CSprite* sprite, int32_t frame);
