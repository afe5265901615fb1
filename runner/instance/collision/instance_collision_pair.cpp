// One instance's collision shape against another's.
#include <algorithm>
#include <cmath>

#include "runner/assets/skeleton_instance.h"
#include "runner/assets/sprite.h"
#include "runner/core/profile_marks.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_bbox.h"

namespace {

// Decides whether the collision shapes of two instances meet, running cheap rejections before
// costly ones: dead or identical instances, then bounding boxes, collision sprites, rotated boxes
// and last the precise masks. A pair with a skeleton mask on either side leaves this path for the
// skeleton routine, which refreshes the boxes itself and compares skeletons. Boxes must be current
// before either path reads them, because the first overlap test and the placements handed to the
// precise tests both use i_bbox.
bool Dead(const CInstance* instance) { return (instance->m_Instflags & INSTANCE_DEAD_MASK) != 0; }

// A sprite with no frames counts as no sprite, so one null test covers both cases, and null makes
// either pair test answer false even where the boxes overlap.
const CSprite* FramedCollisionSprite(const CInstance* instance)
{
    const CSprite* sprite = Instance_GetCollisionSprite(instance);
    return sprite != nullptr && sprite->frameCount > 0 ? sprite : nullptr;
}

SpritePlacement Placement(const CInstance* instance, float frame)
{
    return {frame,
            instance->i_bbox,
            instance->i_x,
            instance->i_y,
            instance->i_imagescalex,
            instance->i_imagescaley,
            instance->i_imageangle};
}

// Whether the overlap of the boxes is still there once both are rounded to
// whole pixels.
bool OverlapSurvivesRounding(const float* a, const float* b)
{
    // Low edges at exactly .5 round down and high edges round up. An overlap from 10.2 to 10.4
    // gives 10 and 10 and is dropped; one from 10.4 to 10.6 gives 10 and 11 and stays.
    return std::floor(std::max(a[0], b[0]) + 0.49999f) != std::floor(std::min(a[2], b[2]) + 0.5f) &&
           std::floor(std::max(a[1], b[1]) + 0.49999f) != std::floor(std::min(a[3], b[3]) + 0.5f);
}

}  // namespace

bool Instance_CollisionInstance(CInstance* a, CInstance* b, bool refreshBoxes)
{
    if (a == b || Dead(a) || Dead(b)) return false;
    ProfileBlockScope mark(PROFILE_BLOCK_COLLISION_INSTANCE);
    // The skeleton routine reads its first argument as the skeleton side, hence the swap on the
    // next line. When both have one, it finds the second by itself.
    if (Instance_UsesSkeletonMask(a)) return Instance_CollisionSkeletonPair(a, b, true);
    if (Instance_UsesSkeletonMask(b)) return Instance_CollisionSkeletonPair(b, a, true);

    if (refreshBoxes) {
        // The caller may be walking the collision index; its entries stay put.
        if ((b->m_Instflags & INSTANCE_BBOX_DIRTY) != 0) Instance_ComputeBoundingBox(b, false);
        if ((a->m_Instflags & INSTANCE_BBOX_DIRTY) != 0) Instance_ComputeBoundingBox(a, false);
    }
    // Integer boxes include their last pixel: 0 to 9 and 9 to 18 meet, while 0 to 9 and 10 to 19
    // are apart (10 >= 9 + 1). Otherwise touching edges are apart.
    const float margin = g_OptionIntegerBoundingBoxes ? 1.0f : 0.0f;
    const float* boxA = a->i_bbox;
    const float* boxB = b->i_bbox;
    if (boxB[0] >= boxA[2] + margin || boxA[0] >= boxB[2] + margin || boxB[1] >= boxA[3] + margin ||
        boxA[1] >= boxB[3] + margin)
        return false;

    const CSprite* spriteA = FramedCollisionSprite(a);
    const CSprite* spriteB = FramedCollisionSprite(b);
    if (spriteA == nullptr || spriteB == nullptr) return false;

    const bool preciseA = spriteA->collisionKind == SPRITE_COLLISION_PRECISE;
    const bool preciseB = spriteB->collisionKind == SPRITE_COLLISION_PRECISE;
    // Once one sprite is precise, an angle on either instance is enough. Without a precise or
    // rotated-box sprite, angles are ignored here.
    const bool turned = spriteA->collisionKind == SPRITE_COLLISION_ROTATED_BOX ||
                        spriteB->collisionKind == SPRITE_COLLISION_ROTATED_BOX ||
                        ((preciseA || preciseB) && (a->i_imageangle != 0.0f || b->i_imageangle != 0.0f));
    if (turned) {
        float cornersA[8], cornersB[8];
        Instance_GetRotatedBox(a, cornersA);
        Instance_GetRotatedBox(b, cornersB);
        // This test only rejects; a precise pair that passes still goes on to its masks.
        if (!RotatedBox_Overlaps(cornersA, cornersB)) return false;
    }

    if (!preciseA && !preciseB) return g_OptionIntegerBoundingBoxes || OverlapSurvivesRounding(boxA, boxB);

    ProfileBlockScope precise(PROFILE_BLOCK_PRECISE_COLLISION);
    const SpritePlacement atA = Placement(a, std::trunc(a->i_imageindex));
    const SpritePlacement atB = Placement(b, std::trunc(b->i_imageindex));
    if (g_OptionIntegerBoundingBoxes) return spriteA->PreciseCollision_InstancesInclusive(atA, spriteB, atB);
    return spriteA->PreciseCollision_Instances(atA, spriteB, atB);
}

bool Instance_CollisionSkeletonPair(CInstance* a, CInstance* b, bool precise)
{
    Instance_RefreshBoundingBox(a, true);
    Instance_RefreshBoundingBox(b, true);
    const float margin = g_OptionIntegerBoundingBoxes ? 1.0f : -0.00001f;
    const float* boxA = a->i_bbox;
    const float* boxB = b->i_bbox;
    if (boxB[0] >= boxA[2] + margin || boxA[0] >= boxB[2] + 1.0f || boxB[1] >= boxA[3] + margin ||
        boxA[1] >= boxB[3] + 1.0f)
        return false;
    const CSprite* spriteB = FramedCollisionSprite(b);
    if (spriteB == nullptr) return false;
    if (!precise) return true;

    CSkeletonInstance* skeletonA = Instance_GetCollisionSkeleton(a);
    if (skeletonA == nullptr) return false;  // a mask sprite without skeleton data has no shape
    const SpritePlacement atA = Placement(a, Instance_GetMaskImageIndex(a, true));
    // The finest shape b offers decides: its skeleton, else its precise sprite. With neither, the
    // box overlap found above is the answer and a's skeleton is not consulted.
    if (CSkeletonInstance* skeletonB = Instance_GetCollisionSkeleton(b))
        return skeletonA->CollisionSkeleton(atA, skeletonB, Placement(b, Instance_GetMaskImageIndex(b, true)));
    if (spriteB->collisionKind == SPRITE_COLLISION_PRECISE)
        return skeletonA->CollisionSprite(atA, spriteB, Placement(b, std::trunc(b->i_imageindex)));
    return true;
}
