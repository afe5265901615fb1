// The room's instances drawn one after another with their own sprite, as
// Sprite_DrawForInstance draws each: the sprite, its frame's page and texture
// corners, the tint words and the view's planes are looked up once for the
// run instead of once an instance, which is most of what a small sprite costs
// the runner.
#pragma once

#include <cstdint>

#include "runner/gfx/batcher/textured_quads.h"

class CInstance;
class CSprite;
struct TexturePageEntry;

class SpriteInstanceRun {
public:
    // Draws the instance (culled or not) exactly as Sprite_DrawForInstance
    // would with its sprite and answers true; false, having drawn nothing,
    // when its sprite is not a plain bitmap with entries, its frame's page is
    // not resident, or the profiler marks draws. The caller has made sure the
    // instance is live, visible and drawn with its sprite by the room.
    bool Draw(const CInstance* instance);
    // Anything drawn or run between two instances may change what was looked
    // up: the next instance looks it up again.
    void Forget() { m_sprite = nullptr; }

private:
    bool TakeSprite(int32_t index);
    bool TakeFrame(float imageIndex);
    bool Visible(float x, float y, float z, float radius) const;

    const CSprite* m_sprite = nullptr;
    int32_t m_spriteIndex = -1;
    // The frame: the image index it was found for (bits), its entry and quads.
    uint32_t m_imageIndexBits = 0;
    const TexturePageEntry* m_entry = nullptr;
    TexturedEntryRects m_rects{};
    // The tint words of the last colour and alpha (bits) asked for.
    bool m_coloursValid = false;
    bool m_cornerIds = false;
    uint32_t m_colour = 0;
    uint32_t m_alphaBits = 0;
    uint32_t m_colours[4] = {};
    // The view test's world matrix rows, scale and the six planes by
    // component, two planes of none after them.
    float m_world[12] = {};
    float m_worldScale = 0.0f;
    alignas(16) float m_planes[4][8] = {};
};
