// Stands in for the sprite frames a sprite font reads, until sprites have
// names and texture-page entries: no sprite has frame entries yet, so every
// sprite font is refused as one whose sprite has none.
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
