// The per-step updates of motion and sprite animation.
#include "runner/assets/sprite.h"
#include "runner/core/timing.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_trail.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/object/object_def.h"

namespace {

// False only when the instance's object is known to lack the event; the
// dispatch then would find nothing to run.
bool MayHaveEvent(const CInstance* instance, uint32_t eventBit)
{
    return instance->m_pObject == nullptr || (instance->m_pObject->m_eventBits & eventBit) != 0;
}

}  // namespace

void (*g_InstanceSequenceAnimation)(CInstance* instance, const CSprite* sprite) = nullptr;

void Instance_HandleMovement(CInstanceWorld* room)
{
    // A physics world moves the instances of its room itself.
    if (room == nullptr || room->m_pPhysicsWorld != nullptr) return;
    const uint64_t serial = g_EventSerial++;
    g_ActiveListTrail.Begin();
    for (CInstance* instance = room->m_Active.first; instance != nullptr;) {
        g_ActiveListTrail.Visit(instance);
        CInstance* next = instance->m_pNext;
        if (instance->i_friction != 0.0f || instance->i_gravity != 0.0f) Instance_ApplyFrictionGravity(instance);
        // Instances created during the phase take no part in its events.
        if (instance->pPath != nullptr && Instance_UpdatePath(instance) && instance->m_creationSerial <= serial &&
            MayHaveEvent(instance, OBJECT_EVENT_END_OF_PATH))
            Instance_PerformEvent(instance, instance, EVENT_OTHER, EVENT_OTHER_END_OF_PATH);
        Instance_SetPosition(instance, instance->i_x + instance->i_hspeed, instance->i_y + instance->i_vspeed);
        instance = next;
    }
    g_ActiveListTrail.End();
}

void Run_UpdateSpriteAnimation(CInstance* instance, SpriteAnimationWalk* walk)
{
    if (!walk->spriteKnown || walk->spriteIndex != instance->i_spriteindex) {
        walk->spriteIndex = instance->i_spriteindex;
        walk->sprite = Sprite_Get(walk->spriteIndex);
        walk->spriteKnown = true;
    }
    const CSprite* sprite = walk->sprite;
    if (sprite == nullptr) {
        // Without frames there is no end to reach.
        instance->i_imageindex += instance->i_imagespeed;
        return;
    }
    if (sprite->sequence != nullptr && g_InstanceSequenceAnimation != nullptr) {
        g_InstanceSequenceAnimation(instance, sprite);
        walk->Forget();
        return;
    }
    if (sprite->playbackSpeedType == 1) {
        instance->i_imageindex += instance->i_imagespeed * sprite->playbackSpeed;
    } else {
        if (!walk->fpsKnown) {
            walk->fps = static_cast<float>(GameClock_GetFPS(&g_GameClock));
            walk->fpsKnown = true;
        }
        if (walk->fps <= 0.0f) return;  // real-time mode: no frame rate to animate by
        instance->i_imageindex += (sprite->playbackSpeed / walk->fps) * instance->i_imagespeed;
    }

    const float frames = Instance_FrameCount(instance, sprite);
    if (frames <= 0.0f) return;
    if (instance->i_imageindex >= frames) {
        instance->i_imageindex -= frames;
        instance->i_framesWrapped += frames;
    } else if (instance->i_imageindex < 0.0f) {
        instance->i_imageindex += frames;
        instance->i_framesWrapped -= frames;
    } else {
        return;
    }
    if (MayHaveEvent(instance, OBJECT_EVENT_ANIMATION_END)) {
        Instance_PerformEvent(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
        walk->Forget();
    }
}
