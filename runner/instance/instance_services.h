// What instances use of subsystems built elsewhere: the collision index
// (declared in collision_tree.h), sprites and skeleton animation, physics
// bodies and the runner shell's pending lists. Skeleton animation and physics
// bodies come later; *_pending.cpp files of this folder stand in for them.
#pragma once

#include <cstdint>

#include "runner/instance/collision_tree.h"

class CInstance;
class CInstanceWorld;
class CSkeletonInstance;

// Change of sprite; nothing when the sprite is the current one.
void Instance_SetSpriteIndex(CInstance* instance, int32_t spriteIndex);

// Skeleton animation state owned by an instance.
void Skeleton_FreeInstance(CSkeletonInstance* skeleton);
CSkeletonInstance* Skeleton_CopyInstance(const CSkeletonInstance* skeleton);

// The instance's body in the room's physics world: made when its object uses
// physics and the room has a world; released destroys the body and frees it.
void Instance_CreatePhysicsBody(CInstance* instance, CInstanceWorld* room);
void Instance_ReleasePhysics(CInstance* instance);

// Takes the instance off the activation-change, depth and relink lists.
void Run_RemoveFromPendingLists(CInstance* instance);
