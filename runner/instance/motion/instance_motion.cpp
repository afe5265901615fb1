// The two forms of motion kept in step, friction and gravity, and position.
#include "runner/instance/motion/instance_motion.h"

#include <cmath>

#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/instance.h"

namespace {

// Keeps speed and direction consistent with hspeed and vspeed: when one pair is written, the other
// is recomputed from it, and the bounding box and collision tree are marked out of date. The
// setters, friction and gravity end in one of two conversions, Instance_ComputeSpeedDirection or
// Instance_ComputeHVSpeed. Code that writes these fields directly must call the matching
// conversion afterwards.
void MarkMoved(CInstance* instance)
{
    instance->m_Instflags |= INSTANCE_BBOX_DIRTY;
    CollisionTree_MarkDirty(instance);
}

float Radians(float degrees) { return degrees * MOTION_PI / 180.0f; }

}  // namespace

float Motion_Snap(float value)
{
    const float nearest = std::round(value);
    // Adding 0 turns a snapped -0 into 0.
    if (std::fabs(value - nearest) < 0.0001f) return nearest + 0.0f;
    return value;
}

void Instance_ComputeSpeedDirection(CInstance* instance)
{
    const float hspeed = instance->i_hspeed;
    const float vspeed = instance->i_vspeed;
    float direction;
    if (hspeed != 0.0f) {
        const float angle = std::atan2(vspeed, hspeed) * 180.0f / MOTION_PI;
        // With y pointing down atan2 measures clockwise, so the angle is negated: (1, 1) gives 45
        // and becomes 315, (1, -1) gives -45 and becomes 45.
        direction = angle <= 0.0f ? 0.0f - angle : 360.0f - angle;
    } else {
        direction = vspeed > 0.0f ? 270.0f : vspeed < 0.0f ? 90.0f : 0.0f;
    }
    // Snapping can give 360, as from 359.99995, which fmod turns into 0.
    instance->i_direction = std::fmod(Motion_Snap(direction), 360.0f);
    instance->i_speed = Motion_Snap(std::sqrt(hspeed * hspeed + vspeed * vspeed));
    MarkMoved(instance);
}

void Instance_ComputeHVSpeed(CInstance* instance)
{
    const float radians = Radians(instance->i_direction);
    // Snapping clears the float residue of cos and sin: direction 90 at speed 4 gives hspeed 0 and
    // not a tiny fraction.
    instance->i_hspeed = Motion_Snap(std::cos(radians) * instance->i_speed);
    instance->i_vspeed = Motion_Snap(std::sin(radians) * -instance->i_speed);
    MarkMoved(instance);
}

void Instance_SetHSpeed(CInstance* instance, float hspeed)
{
    if (hspeed == instance->i_hspeed) return;
    instance->i_hspeed = hspeed;
    Instance_ComputeSpeedDirection(instance);
}

void Instance_SetVSpeed(CInstance* instance, float vspeed)
{
    if (vspeed == instance->i_vspeed) return;
    instance->i_vspeed = vspeed;
    Instance_ComputeSpeedDirection(instance);
}

void Instance_SetSpeed(CInstance* instance, float speed)
{
    if (speed == instance->i_speed) return;
    instance->i_speed = speed;
    // This leaves i_direction alone, so an instance set to speed 0 resumes its old heading when it
    // gets a speed again.
    Instance_ComputeHVSpeed(instance);
}

void Instance_SetDirection(CInstance* instance, float direction)
{
    float wrapped = std::fmod(direction, 360.0f);
    // fmod keeps the sign of its argument, so -90 stays -90 until 360 is added to give 270.
    if (wrapped < 0.0f) wrapped += 360.0f;
    instance->i_direction = wrapped;
    Instance_ComputeHVSpeed(instance);
}

void Instance_AddMotion(CInstance* instance, float direction, float speed)
{
    const float radians = Radians(direction);
    instance->i_hspeed += std::cos(radians) * speed;
    instance->i_vspeed -= std::sin(radians) * speed;
    Instance_ComputeSpeedDirection(instance);
}

void Instance_ApplyFrictionGravity(CInstance* instance)
{
    const float friction = instance->i_friction;
    if (friction != 0.0f) {
        const float speed = instance->i_speed;
        // Works towards 0 from either sign: with friction 0.25, 1 becomes 0.75 and -1 becomes
        // -0.75, while 0.1 would pass 0 and so stops.
        const float slowed = speed > 0.0f ? speed - friction : speed + friction;
        bool changed = false;
        if ((speed > 0.0f && slowed < 0.0f) || (speed < 0.0f && slowed > 0.0f)) {
            // Friction stops the instance; it never turns it round.
            instance->i_speed = 0.0f;
            changed = true;
        } else if (speed != 0.0f && slowed != speed) {
            instance->i_speed = slowed;
            changed = true;
        }
        if (changed) Instance_ComputeHVSpeed(instance);
    }

    const float gravity = instance->i_gravity;
    if (gravity != 0.0f) {
        const float radians = Radians(instance->i_gravitydir);
        // Gravity adds to components that friction has already reduced, so swapping the two blocks
        // would change the result.
        instance->i_hspeed += std::cos(radians) * gravity;
        instance->i_vspeed -= std::sin(radians) * gravity;
        Instance_ComputeSpeedDirection(instance);
    }
}

// The skeleton lookup stands last in the test, so it runs only when both coordinates are
// unchanged.
void Instance_SetPosition(CInstance* instance, float x, float y)
{
    // A skeleton's pose follows the position, so its box is renewed even
    // when the instance stands still.
    if (x == instance->i_x && y == instance->i_y && Instance_GetSkeleton(instance) == nullptr) return;
    instance->i_x = x;
    instance->i_y = y;
    MarkMoved(instance);
}
