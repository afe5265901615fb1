// The instance's sprite, mask and image settings, and the skeleton instance
// of a skeleton sprite.
#include <cmath>

#include "runner/assets/skeleton_instance.h"
#include "runner/assets/sprite.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"

namespace {

// Applies changes of sprite, mask, scale and angle, and manages the skeleton instance that a
// skeleton sprite needs. A setter returns early on an equal value; otherwise it stores the value
// and marks the box and the collision tree out of date. The skeleton is made on demand by
// Instance_GetSkeleton, held in m_pSkeletonInstance, and freed when the sprite changes or turns
// out not to be a skeleton sprite. For such sprites the frame count comes from the skeleton.
void MarkImageReshaped(CInstance* instance)
{
    instance->m_Instflags |= INSTANCE_BBOX_DIRTY;
    CollisionTree_MarkDirty(instance);
}

void FreeSkeleton(CInstance* instance)
{
    Skeleton_FreeInstance(instance->m_pSkeletonInstance);
    // Cleared because Instance_GetSkeleton makes a new skeleton only when the pointer is null.
    instance->m_pSkeletonInstance = nullptr;
}

bool IsSkeletonSprite(const CSprite* sprite) { return sprite != nullptr && sprite->kind == SPRITE_KIND_SKELETON; }

const CSprite* SkeletonHookSprite(CInstance* instance) { return Sprite_Get(instance->i_spriteindex); }

float SkeletonHookImageSpeed(CInstance* instance) { return instance->i_imagespeed; }

// Animation Update runs as it is; an Animation Event sees its map as
// event_data, which is -1 again once the event is over.
void SkeletonHookPerformOther(CInstance* instance, int32_t subtype, int32_t dataMap)
{
    if (subtype != EVENT_OTHER_ANIMATION_EVENT) {
        Instance_PerformEvent(instance, instance, EVENT_OTHER, subtype);
        return;
    }
    Event_SetCurrentDataMap(dataMap);
    Instance_PerformEvent(instance, instance, EVENT_OTHER, subtype);
    Event_SetCurrentDataMap(-1);
}

void SetImageTransform(CInstance* instance, float* field, float value)
{
    if (value == *field) return;
    *field = value;
    // Runs after the store, since the flag is worked out from the fields themselves.
    Instance_UpdateSimpleDrawFlag(instance);
    MarkImageReshaped(instance);
}

}  // namespace

bool (*g_SpriteSequenceFirstKey)(const CSprite* sprite, float* position) = nullptr;

float Instance_FrameCount(CInstance* instance, const CSprite* sprite)
{
    if (!IsSkeletonSprite(sprite)) return static_cast<float>(sprite->frameCount);
    const CSkeletonInstance* skeleton = Instance_GetSkeleton(instance);
    return skeleton != nullptr ? skeleton->GetTrackFrame(sprite, 0) : 0.0f;
}

void Instance_SetSpriteIndex(CInstance* instance, int32_t spriteIndex)
{
    if (spriteIndex == instance->i_spriteindex) return;
    // Marks the last frame count as unknown, so that Instance_GetImageIndex does not rescale the
    // index by the ratio between two different sprites.
    instance->i_lastImageNumber = -1.0f;
    instance->i_spriteindex = spriteIndex;
    // Freed even when the new sprite is a skeleton too: validation checks only the kind of sprite
    // and would keep the old sprite's skeleton.
    FreeSkeleton(instance);

    float frames = 0.0f;
    if (const CSprite* sprite = Sprite_Get(spriteIndex)) {
        frames = static_cast<float>(sprite->frameCount);
        Instance_GetSkeleton(instance);
    }
    // A frame the new sprite does not have starts the animation over; a sprite
    // whose frames are a sequence starts at its first key.
    if (std::trunc(instance->i_imageindex) >= frames) {
        // With 4 frames, index 3.7 truncates to 3 and is kept, while 4.0 starts over. Without a
        // sprite the count is 0, so an index of 0 or more is reset.
        const CSprite* sprite = Sprite_Get(spriteIndex);
        float position = 0.0f;
        if (sprite != nullptr && sprite->sequence != nullptr && g_SpriteSequenceFirstKey != nullptr &&
            g_SpriteSequenceFirstKey(sprite, &position))
            instance->i_sequencePos = position;
        instance->i_imageindex = 0.0f;
    }

    instance->i_framesWrapped = 0.0f;
    MarkImageReshaped(instance);
}

void Instance_SetMaskIndex(CInstance* instance, int32_t maskIndex)
{
    if (maskIndex == instance->i_maskindex) return;
    instance->i_maskindex = maskIndex;
    MarkImageReshaped(instance);
}

void Instance_SetImageXScale(CInstance* instance, float scale)
{
    SetImageTransform(instance, &instance->i_imagescalex, scale);
}

void Instance_SetImageYScale(CInstance* instance, float scale)
{
    SetImageTransform(instance, &instance->i_imagescaley, scale);
}

void Instance_SetImageAngle(CInstance* instance, float angle)
{
    SetImageTransform(instance, &instance->i_imageangle, angle);
}

// The comparisons are exact. Blend and alpha count as well as the scales and angle, so after a
// write to one of these fields the flag may be stale until this runs.
void Instance_UpdateSimpleDrawFlag(CInstance* instance)
{
    const bool simple = instance->i_imagescalex == 1.0f && instance->i_imagescaley == 1.0f &&
                        instance->i_imageangle == 0.0f && instance->i_imageblend == 0xFFFFFF &&
                        instance->i_imagealpha == 1.0f;
    if (simple)
        instance->m_Instflags |= INSTANCE_SIMPLE_DRAWING;
    else
        instance->m_Instflags &= ~INSTANCE_SIMPLE_DRAWING;
}

float Instance_GetImageIndex(OVObjectBase* object)
{
    if (object == nullptr || object->m_objectKind != OBJECT_KIND_INSTANCE) return 0.0f;
    auto* instance = static_cast<CInstance*>(object);
    const CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    // Reading the index does not make a missing skeleton: the pointer is tested first, and
    // validation then frees a skeleton the sprite no longer calls for.
    if (instance->m_pSkeletonInstance == nullptr || !Instance_ValidateSkeleton(instance) || sprite == nullptr)
        return instance->i_imageindex;

    // A new animation of another length keeps the relative position reached.
    const float frames = Instance_FrameCount(instance, sprite);
    if (frames > 0.0f) {
        const float last = instance->i_lastImageNumber;
        if (last > 0.0f && last != frames) {
            // At index 6 of 12 frames, a new animation of 24 gives ratio 2 and index 12, still
            // halfway. After a sprite change the last count is -1, so the new count is only
            // recorded.
            const float ratio = frames / last;
            instance->i_imageindex *= ratio;
            instance->m_pSkeletonInstance->m_framePosition *= ratio;
        }
        instance->i_lastImageNumber = frames;
    }
    return instance->i_imageindex;
}

float Instance_GetImageNumber(CInstance* instance)
{
    const CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    return sprite != nullptr ? Instance_FrameCount(instance, sprite) : 0.0f;
}

bool Instance_ValidateSkeleton(CInstance* instance)
{
    if (instance->m_pSkeletonInstance == nullptr) return false;
    if (IsSkeletonSprite(Sprite_Get(instance->i_spriteindex))) return true;
    // The skeleton is gone after this, so a pointer to it fetched earlier must not be used again.
    FreeSkeleton(instance);
    return false;
}

void Instance_InstallSkeletonHooks()
{
    // One installed hook stands for all three, so the repeated calls from Instance_GetSkeleton
    // stop at this comparison.
    if (Skeleton_InstanceHooks().performOther == SkeletonHookPerformOther) return;
    SkeletonInstanceHooks hooks;
    hooks.sprite = SkeletonHookSprite;
    hooks.imageSpeed = SkeletonHookImageSpeed;
    hooks.performOther = SkeletonHookPerformOther;
    Skeleton_SetInstanceHooks(hooks);
}

CSkeletonInstance* Instance_GetSkeleton(CInstance* instance)
{
    Instance_InstallSkeletonHooks();
    // Validation comes before creation: it clears a skeleton left from another kind of sprite, so
    // a sprite without a skeleton returns null here.
    Instance_ValidateSkeleton(instance);
    const CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    if (IsSkeletonSprite(sprite) && instance->m_pSkeletonInstance == nullptr)
        instance->m_pSkeletonInstance = Skeleton_CreateInstance(sprite);
    return instance->m_pSkeletonInstance;
}
