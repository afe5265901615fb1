// CSprite: a sprite asset as instances see it: frames of one size with an
// origin, a bounding box and a collision kind, and the sprite table that
// finds it by index. Frames, textures, masks and drawing build on this.
#pragma once

#include <cstdint>

enum SpriteKind : int32_t {
    SPRITE_KIND_BITMAP = 0,
    SPRITE_KIND_VECTOR = 1,
    SPRITE_KIND_SKELETON = 2,
};

enum SpriteCollisionKind : int32_t {
    SPRITE_COLLISION_BOX = 0,
    SPRITE_COLLISION_PRECISE = 1,  // per-pixel masks
    SPRITE_COLLISION_ROTATED_BOX = 2,
    SPRITE_COLLISION_SKELETON = 3,  // the skeleton's bounding boxes
};

// Where a frame's mask (or a skeleton) stands for a collision test.
struct SpritePlacement {
    float frame;       // whole frames for masks; skeletons take the fraction too
    const float* box;  // the instance's bounding box: left, top, right, bottom
    float x;
    float y;
    float xscale;
    float yscale;
    float angle;  // degrees, counter-clockwise
};

class CSprite {
public:
    // Per-pixel tests of the frame's mask placed as given; each true on contact.
    bool PreciseCollisionPoint(const SpritePlacement& at, float px, float py) const;
    bool PreciseCollisionRect(const SpritePlacement& at, float x1, float y1, float x2, float y2) const;
    // The ellipse inscribed in the rectangle.
    bool PreciseCollisionEllipse(const SpritePlacement& at, float x1, float y1, float x2, float y2) const;
    bool PreciseCollisionLine(const SpritePlacement& at, float x1, float y1, float x2, float y2) const;
    // Two placed masks; the Int form works in whole pixels.
    bool PreciseCollisionPair(const SpritePlacement& at, const CSprite* other, const SpritePlacement& otherAt) const;
    bool PreciseCollisionPairInt(const SpritePlacement& at, const CSprite* other,
                                 const SpritePlacement& otherAt) const;

    float bboxLeft = 0.0f;  // bounding box in frame pixels, right and bottom inclusive
    float bboxTop = 0.0f;
    float bboxRight = 0.0f;
    float bboxBottom = 0.0f;
    int32_t frameCount = 0;  // 0x7fffffff for a skeleton sprite
    int32_t width = 1;
    int32_t height = 1;
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    int32_t index = 0;  // its own slot in the sprite table
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;  // 0: frames per second; 1: frames per game frame
    int32_t kind = SPRITE_KIND_BITMAP;
    int32_t collisionKind = SPRITE_COLLISION_PRECISE;
};

// The sprite in the slot; null for an index outside the table or an empty slot.
CSprite* Sprite_Get(int32_t index);
bool Sprite_Exists(int32_t index);
// Appends the sprite to the table, which owns it from now on; answers its index.
int32_t Sprite_Add(CSprite* sprite);
// Deletes the sprite in the slot and leaves the slot empty; indexes are never reused.
void Sprite_Delete(int32_t index);
int32_t Sprite_Count();
// Deletes every sprite and empties the table.
void Sprite_FreeAll();
