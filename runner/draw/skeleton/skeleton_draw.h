// Skeleton sprites as the sprite drawing and the skeleton built-ins reach
// them: an instance's skeleton drawn in its own pose, and the slots under a
// point. The drawing itself is CSkeletonSprite's (runner/assets).
#pragma once

#include <cstdint>

class CInstance;
class CSprite;

// Draws the instance's skeleton sprite with the instance's frame (its pending
// wrapped frames taken and cleared), place, scale, angle, blend and alpha,
// the instance's record advancing; the simple form draws unscaled, unturned
// and white.
void Sprite_DrawSkeletonForInstance(const CSprite* sprite, CInstance* instance, bool simple);
// skeleton_find_slot: the slots of the instance's skeleton (of the sprite)
// under the point, into the list.
void Sprite_FindSkeletonSlots(const CSprite* sprite, CInstance* instance, float px, float py, int32_t list);
