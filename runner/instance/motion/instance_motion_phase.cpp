// The per-step updates of motion and sprite animation.
#include "runner/assets/sprite.h"
#include "runner/core/timing.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/motion/instance_motion.h"

void Instance_HandleMovement(CInstanceWorld* room)
{
    // A physics world moves the instances of its room itself.
    if (room == nullptr || room->m_pPhysicsWorld != nullptr) return;
    const uint64_t serial = g_EventSerial++;
    for (CInstance* instance = room->m_Active.first; instance != nullptr;) {
        CInstance* next = instance->m_pNext;
        Instance_ApplyFrictionGravity(instance);
        // Instances created during the phase take no part in its events.
        if (Instance_UpdatePath(instance) && instance->m_creationSerial <= serial)
            Instance_PerformEvent(instance, instance, EVENT_OTHER, EVENT_OTHER_END_OF_PATH);
        Instance_SetPosition(instance, instance->i_x + instance->i_hspeed, instance->i_y + instance->i_vspeed);
        instance = next;
    }
}

void Run_UpdateSpriteAnimation(CInstance* instance)
{
    const CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    if (sprite == nullptr) {
        // Without frames there is no end to reach.
        instance->i_imageindex += instance->i_imagespeed;
        return;
    }
    if (sprite->playbackSpeedType == 1) {
        instance->i_imageindex += instance->i_imagespeed * sprite->playbackSpeed;
    } else {
        const auto fps = static_cast<float>(GameClock_GetFPS(&g_GameClock));
        if (fps <= 0.0f) return;  // real-time mode: no frame rate to animate by
        instance->i_imageindex += (sprite->playbackSpeed / fps) * instance->i_imagespeed;
    }

    const float frames = Instance_GetImageNumber(instance);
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
    Instance_PerformEvent(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
}
