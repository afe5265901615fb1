// The instance's bounding box (i_bbox: left, top, right, bottom in room
// coordinates), valid while flag 0x8 is clear, and the collision shape it
// stands for. The collision sprite is the mask sprite when mask_index is 0
// or more, else the instance's sprite; its collision kind refines the box by
// a rotated rectangle, a per-pixel mask or a skeleton.
#pragma once

#include <cstdint>

#include "runner/assets/sprite.h"

class CInstance;
class CSkeletonInstance;
class CSprite;

// g_OptionIntegerBoundingBoxes, the whole-pixel box option, lives with the
// sprite records (runner/assets/sprite.h).

// The collision sprite; null when the index in use names no sprite.
CSprite* Instance_GetCollisionSprite(const CInstance* instance);

// Recomputes the box and clears flag 0x8; with updateIndex the instance's
// entry in the collision index moves from the old box to the new one.
void Instance_ComputeBoundingBox(CInstance* instance, bool updateIndex);
// Recomputes the box when it is out of date, or when the instance collides
// by a skeleton whose pose changed.
void Instance_RefreshBoundingBox(CInstance* instance, bool updateIndex);

// Keeps a mask skeleton instance exactly while the mask sprite collides by
// its skeleton; answers it or null.
CSkeletonInstance* Instance_UpdateMaskSkeleton(CInstance* instance);
// The skeleton that gives the collision shape, or null.
CSkeletonInstance* Instance_GetCollisionSkeleton(CInstance* instance);
// Whether the collision sprite collides by its skeleton.
bool Instance_UsesSkeletonMask(CInstance* instance);
// The frame collision tests use: 0 for a mask that collides by skeleton,
// else image_index, plus the frames the animation wrapped since they were
// last taken when takeWrapped (which takes them).
float Instance_GetMaskImageIndex(CInstance* instance, bool takeWrapped);

// The collision rectangle turned by image_angle: four corners (x, y), top
// left, top right, bottom right, bottom left of the unturned rectangle.
// The instance must have a collision sprite.
void Instance_GetRotatedBox(const CInstance* instance, float corners[8]);
