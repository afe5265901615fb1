// Stands in for the sprite frames a sprite font reads and draws, until
// sprites have names, texture-page entries and drawing: no sprite has frame
// entries yet, so every sprite font is refused as one whose sprite has none,
// and no frame is drawn.
#include "runner/draw/font_services.h"
#include "runner/draw/sprite.h"

const char* FontSprite_GetName(int32_t /*sprite*/) { return nullptr; }

int32_t FontSprite_GetFrameCount(int32_t sprite)
{
    const CSprite* record = Sprite_Get(sprite);
    return record != nullptr ? record->frameCount : 0;
}

bool FontSprite_HasFrameEntries(int32_t /*sprite*/) { return false; }

bool FontSprite_GetFrameBounds(int32_t /*sprite*/, int32_t /*frame*/, FontSpriteFrameBounds* /*bounds*/) { return false; }

void FontSprite_Draw(int32_t /*sprite*/, int32_t /*frame*/, float /*x*/, float /*y*/, float /*xscale*/,
                     float /*yscale*/, float /*angle*/, uint32_t /*colour*/, float /*alpha*/)
{
}

void FontSprite_DrawGeneral(int32_t /*sprite*/, int32_t /*frame*/, float /*left*/, float /*top*/, float /*width*/,
                            float /*height*/, float /*x*/, float /*y*/, float /*xscale*/, float /*yscale*/,
                            float /*angle*/, const uint32_t* /*colours*/, float /*alpha*/)
{
}
