// Stands in for reading a frame back from its texture page until pages can
// be read back to the CPU: no frame yields a bitmap, so an automatic box of a
// sprite without bitmaps keeps the full frame.
#include "runner/draw/sprite_masks.h"

CBitmap32* Sprite_GenerateBitmapDataForFrame(const CSprite* /*sprite*/, int32_t /*frame*/) { return nullptr; }
