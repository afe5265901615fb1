// CSkeletonInstance: the animation state an instance keeps for a skeleton
// sprite, and for a mask sprite that collides by the skeleton's boxes. The
// instance code poses it, asks it for boxes and collision answers, and
// rescales its frame position when the animation's frame count changes.
#pragma once

#include <cstdint>

#include "runner/assets/sprite.h"

class CSkeletonInstance {
public:
    // Whether it was made from the sprite's skeleton data.
    bool IsForSkeletonOf(const CSprite* sprite) const;
    // The frame count of the current animation of the track: its duration
    // times the frames per second (the sprite's speed, or the game speed).
    float GetTrackFrame(const CSprite* sprite, int32_t track) const;
    // The box of the pose at the placement; false when the skeleton gives none.
    bool ComputeBBox(float box[4], const SpritePlacement& at);
    // Poses it; true when the collision box must be recomputed.
    bool UpdatePose(const SpritePlacement& at, const CSprite* sprite);
    // Each true on contact with the posed skeleton's boxes.
    bool CollisionPoint(const SpritePlacement& at, float px, float py);
    bool CollisionRect(const SpritePlacement& at, float x1, float y1, float x2, float y2);
    bool CollisionEllipse(const SpritePlacement& at, float x1, float y1, float x2, float y2);
    bool CollisionLine(const SpritePlacement& at, float x1, float y1, float x2, float y2);
    bool CollisionSkeleton(const SpritePlacement& at, CSkeletonInstance* other, const SpritePlacement& otherAt);
    bool CollisionSprite(const SpritePlacement& at, const CSprite* sprite, const SpritePlacement& spriteAt);

    // Where the animation stands, in frames.
    float m_framePosition = 0.0f;
};

// A new skeleton instance for the sprite's skeleton data; null when it has none.
CSkeletonInstance* Skeleton_CreateInstance(const CSprite* sprite);
// Skeleton animation state owned by an instance: freed with it, copied with it.
void Skeleton_FreeInstance(CSkeletonInstance* skeleton);
CSkeletonInstance* Skeleton_CopyInstance(const CSkeletonInstance* skeleton);
