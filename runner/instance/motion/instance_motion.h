// Instance properties that depend on one another, and motion. Setters keep
// the two forms of motion (speed and direction, hspeed and vspeed) in step,
// mark the bounding box out of date for the collision index, and skip all
// follow-up work when the value is unchanged. Motion and image fields are
// 32-bit floats and all arithmetic on them is single precision; angles are
// degrees counter-clockwise with y pointing down (90 is up).
#pragma once

#include <cstdint>

class CInstance;
class CInstanceWorld;
class CSkeletonInstance;
class CSprite;
class OVObjectBase;

// Pi as the motion arithmetic uses it.
constexpr float MOTION_PI = 3.1415927f;

// A computed speed or direction within 0.0001 of an integer becomes that integer.
float Motion_Snap(float value);

// Motion.
// Marks the box out of date unless nothing changed; with a skeleton it always
// does (and makes the skeleton instance of a skeleton sprite).
void Instance_SetPosition(CInstance* instance, float x, float y);
void Instance_SetHSpeed(CInstance* instance, float hspeed);
void Instance_SetVSpeed(CInstance* instance, float vspeed);
void Instance_SetSpeed(CInstance* instance, float speed);
// Stored in [0, 360); recomputes the components even when unchanged.
void Instance_SetDirection(CInstance* instance, float direction);
// Direction and speed from hspeed and vspeed.
void Instance_ComputeSpeedDirection(CInstance* instance);
// hspeed and vspeed from speed and direction.
void Instance_ComputeHVSpeed(CInstance* instance);
// motion_add: adds a motion to the current one.
void Instance_AddMotion(CInstance* instance, float direction, float speed);
// One step of friction (a negative friction speeds up) and gravity.
void Instance_ApplyFrictionGravity(CInstance* instance);

// Paths. Starts following the path from its start (speed 0 or more) or its
// end, or stops following any path (a negative index). Relative: the path
// starts where the instance stands; absolute: the instance is moved onto it.
void Instance_StartPath(CInstance* instance, int32_t pathIndex, float speed, float scale, float orientation,
                        bool relative, int32_t endAction);
// One step along the path; true when the end was reached with a path speed other than 0.
bool Instance_UpdatePath(CInstance* instance);

enum PathEndAction : int32_t {
    PATH_END_STOP = 0,
    PATH_END_RESTART = 1,
    PATH_END_CONTINUE = 2,
    PATH_END_REVERSE = 3,
};

// The motion phase of a step, in a room without a physics world: friction
// and gravity, the path step (with End Of Path for instances that existed
// before the phase), then the move by hspeed and vspeed, for every instance
// of the active list.
void Instance_HandleMovement(CInstanceWorld* room);

// Image.
// Change of sprite; nothing when it is the current one.
void Instance_SetSpriteIndex(CInstance* instance, int32_t spriteIndex);
void Instance_SetMaskIndex(CInstance* instance, int32_t maskIndex);
void Instance_SetImageXScale(CInstance* instance, float scale);
void Instance_SetImageYScale(CInstance* instance, float scale);
void Instance_SetImageAngle(CInstance* instance, float angle);
// Flag 0x4000 exactly when scales are 1, angle 0, alpha 1 and blend 0xFFFFFF.
void Instance_UpdateSimpleDrawFlag(CInstance* instance);
// image_index; for a skeleton sprite rescaled first when its animation's
// frame count changed. 0 for an object that is not an instance.
float Instance_GetImageIndex(OVObjectBase* object);
// The sprite's frame count (for a skeleton sprite, the current animation's);
// 0 without a sprite.
float Instance_GetImageNumber(CInstance* instance);
// The frame count of the sprite (not null) as the instance animates it.
float Instance_FrameCount(CInstance* instance, const CSprite* sprite);
// The skeleton instance, made when the sprite is a skeleton sprite; null when none.
CSkeletonInstance* Instance_GetSkeleton(CInstance* instance);
// Gives skeleton records their way to instances' sprites and events.
void Instance_InstallSkeletonHooks();
// False without a skeleton instance; frees one whose sprite is no longer a
// skeleton sprite.
bool Instance_ValidateSkeleton(CInstance* instance);
// What a walk animating the room's instances one after another looks up
// once rather than for each: the last sprite asked for and the game's speed.
// Anything run between two instances (an event, a sequence) may change
// either, so the walk forgets them then.
struct SpriteAnimationWalk {
    int32_t spriteIndex = -1;
    const CSprite* sprite = nullptr;
    bool spriteKnown = false;
    float fps = 0.0f;
    bool fpsKnown = false;

    void Forget()
    {
        spriteKnown = false;
        fpsKnown = false;
    }
};
// One step of the sprite animation by image_speed; Animation End when the
// index wraps past either end.
void Run_UpdateSpriteAnimation(CInstance* instance, SpriteAnimationWalk* walk);
// The step for a sprite whose frames are its own sequence: the sequences
// fill it; unset, such a sprite animates by its frame count.
extern void (*g_InstanceSequenceAnimation)(CInstance* instance, const CSprite* sprite);
// Where an instance's head starts in a sprite's own sequence: the position of
// the first key of its frames track; false when the sprite has no such keys.
// The sequences fill it.
extern bool (*g_SpriteSequenceFirstKey)(const CSprite* sprite, float* position);

// Other fields.
// The depth of an instance; the layer system's default depth for any other object.
float Instance_GetDepth(OVObjectBase* object);
// Alarms 0 to 11; any other number reads -1 and is ignored on write.
int32_t Instance_GetAlarm(const CInstance* instance, int32_t alarm);
void Instance_SetAlarm(CInstance* instance, int32_t alarm, int32_t value);

// The path and timeline record, created by the first write. Only the two
// positions are clamped, to [0, 1].
void Instance_SetPathIndex(CInstance* instance, int32_t pathIndex);
void Instance_SetPathPosition(CInstance* instance, float position);
void Instance_SetPathPositionPrevious(CInstance* instance, float position);
void Instance_SetPathSpeed(CInstance* instance, float speed);
void Instance_SetPathScale(CInstance* instance, float scale);
void Instance_SetPathOrientation(CInstance* instance, float orientation);
void Instance_SetPathEndAction(CInstance* instance, int32_t endAction);
void Instance_SetPathXStart(CInstance* instance, float x);
void Instance_SetPathYStart(CInstance* instance, float y);
void Instance_SetTimelineIndex(CInstance* instance, int32_t timelineIndex);
void Instance_SetTimelinePrevPosition(CInstance* instance, float position);
void Instance_SetTimelinePosition(CInstance* instance, float position);
void Instance_SetTimelineSpeed(CInstance* instance, float speed);
