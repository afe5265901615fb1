// Replaced by nine-slice data and drawing (W2.16): until then the frame is
// stretched whole over the target, turned about the origin when it is used.
#include "runner/assets/sprite.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/gfx/batcher/textured_quads.h"

void Sprite_DrawNineSlice(const CSprite* sprite, float x, float y, float width, float height, float angle,
                          uint32_t colour, float alpha, int32_t frame, bool originUsed)
{
    if (sprite->width <= 0 || sprite->height <= 0) return;
    const float xscale = width / static_cast<float>(sprite->width),
                yscale = height / static_cast<float>(sprite->height);
    const float ox = originUsed ? static_cast<float>(sprite->xOrigin) : 0.0f;
    const float oy = originUsed ? static_cast<float>(sprite->yOrigin) : 0.0f;
    GR_TPE_Draw(sprite->GetFrameEntry(frame), ox, oy, x, y, xscale, yscale, angle * 3.1415927f / 180.0f, colour, alpha);
}
