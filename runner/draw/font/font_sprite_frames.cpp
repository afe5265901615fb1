// The sprite frames a sprite font reads and draws.
#include "runner/draw/font/font_sprite_frames.h"

#include "runner/assets/sprite.h"
#include "runner/assets/vector_sprite.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/gfx/texture/texture_page_entry.h"

const char* FontSprite_GetName(int32_t sprite)
{
    const CSprite* record = Sprite_Get(sprite);
    return record != nullptr ? record->name : nullptr;
}

int32_t FontSprite_GetFrameCount(int32_t sprite)
{
    const CSprite* record = Sprite_Get(sprite);
    return record != nullptr ? record->frameCount : 0;
}

bool FontSprite_HasFrameEntries(int32_t sprite)
{
    const CSprite* record = Sprite_Get(sprite);
    if (record == nullptr) return false;
    // A vector sprite's entries are those its art names, kept with the art.
    if (record->kind == SPRITE_KIND_VECTOR)
        return record->vectorArt != nullptr && !record->vectorArt->entries.empty() &&
               record->vectorArt->entries[0] != nullptr;
    return record->frameCount > 0 && record->frameEntries != nullptr && record->frameEntries[0] != nullptr;
}

bool FontSprite_GetFrameBounds(int32_t sprite, int32_t frame, FontSpriteFrameBounds* bounds)
{
    const CSprite* record = Sprite_Get(sprite);
    if (record == nullptr || frame < 0 || frame >= record->frameCount) return false;
    if (record->kind == SPRITE_KIND_VECTOR) {
        // The bounds the vector frame was stored with.
        if (record->vectorArt == nullptr || static_cast<size_t>(frame) >= record->vectorArt->timeline.frames.size())
            return false;
        const VectorFrame& stored = record->vectorArt->timeline.frames[static_cast<size_t>(frame)];
        bounds->left = stored.bounds[0];
        bounds->right = stored.bounds[1];
        return true;
    }
    if (record->kind != SPRITE_KIND_BITMAP || record->frameEntries == nullptr) return false;
    const TexturePageEntry* entry = record->frameEntries[frame];
    if (entry == nullptr) return false;
    bounds->left = static_cast<float>(entry->xOffset);
    bounds->right = static_cast<float>(entry->xOffset + entry->cropWidth);
    return true;
}

void FontSprite_Draw(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                     uint32_t colour, float alpha)
{
    if (const CSprite* record = Sprite_Get(sprite))
        Sprite_Draw(record, static_cast<float>(frame), x, y, xscale, yscale, angle, colour, alpha);
}

void FontSprite_DrawGeneral(int32_t sprite, int32_t frame, float left, float top, float width, float height, float x,
                            float y, float xscale, float yscale, float angle, const uint32_t colours[4], float alpha)
{
    if (const CSprite* record = Sprite_Get(sprite))
        Sprite_DrawGeneral(record, frame, left, top, width, height, x, y, xscale, yscale, angle, colours[0], colours[1],
                           colours[2], colours[3], alpha);
}
