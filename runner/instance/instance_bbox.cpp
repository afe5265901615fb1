// Computing the bounding box from the collision sprite (or skeleton), and
// the rotated rectangle the box stands for.
#include "runner/instance/instance_bbox.h"

#include <algorithm>
#include <cmath>

#include "runner/assets/skeleton_instance.h"
#include "runner/assets/sprite.h"
#include "runner/core/profile_marks.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"

namespace {

// Halves go to the even neighbour.
float Rounded(float value) { return std::nearbyint(value); }

// The sprite's box relative to the instance's position, scaled but not
// turned; right and bottom take in the last pixel.
struct LocalRectangle {
    // A negative scale leaves x1 greater than x2, or y1 greater than y2, so code using these must
    // not assume an order.
    float x1, y1, x2, y2;
};

// The sprite must not be null, since it is read at once.
LocalRectangle LocalRectangleOf(const CInstance* instance, const CSprite* sprite)
{
    if (sprite->NineSliceOn()) {
        // The slices keep their size as the frame stretches; the sprite
        // knows where that puts the box. Its edges are inclusive under the
        // whole-pixel option, and the turned box wants them exclusive.
        float box[4];
        sprite->ComputeInstanceBBox(box, instance->i_imagescalex, instance->i_imagescaley);
        const float e = g_OptionIntegerBoundingBoxes ? 1.0f : 0.0f;
        return {box[0], box[1], box[2] + e, box[3] + e};
    }
    // For box columns 0 to 31, origin 16 and scale 2, x1 is (0 - 16) * 2 = -32 and x2 is (31 - 16
    // + 1) * 2 = 32, which is 32 pixels drawn at double width.
    const auto originX = static_cast<float>(sprite->xOrigin);
    const auto originY = static_cast<float>(sprite->yOrigin);
    return {(std::min(sprite->bboxLeft, sprite->bboxRight) - originX) * instance->i_imagescalex,
            (std::min(sprite->bboxTop, sprite->bboxBottom) - originY) * instance->i_imagescaley,
            (std::max(sprite->bboxLeft, sprite->bboxRight) - originX + 1.0f) * instance->i_imagescalex,
            (std::max(sprite->bboxTop, sprite->bboxBottom) - originY + 1.0f) * instance->i_imagescaley};
}

void SetBox(CInstance* instance, float left, float top, float right, float bottom)
{
    instance->i_bbox[0] = left;
    instance->i_bbox[1] = top;
    instance->i_bbox[2] = right;
    instance->i_bbox[3] = bottom;
}

// Handles an angle of exactly 0 without any trigonometry. For x 100, origin 16, columns 0 to 31
// and scale 1, left is 84 and right is 84 + 32 = 116; under the whole-pixel option right is stored
// as 115.
void ComputeUnturnedBox(CInstance* instance, const CSprite* sprite)
{
    // The sprite has already scaled this box and made its edges inclusive where the option asks
    // for it, so only the position is added and the steps below are skipped.
    if (sprite->NineSliceOn()) {
        float box[4];
        sprite->ComputeInstanceBBox(box, instance->i_imagescalex, instance->i_imagescaley);
        SetBox(instance, box[0] + instance->i_x, box[1] + instance->i_y, box[2] + instance->i_x,
               box[3] + instance->i_y);
        return;
    }
    const bool whole = g_OptionIntegerBoundingBoxes;
    float left = (sprite->bboxLeft - static_cast<float>(sprite->xOrigin)) * instance->i_imagescalex + instance->i_x;
    float right = left + (sprite->bboxRight - sprite->bboxLeft + 1.0f) * instance->i_imagescalex;
    float top = (sprite->bboxTop - static_cast<float>(sprite->yOrigin)) * instance->i_imagescaley + instance->i_y;
    float bottom = top + (sprite->bboxBottom - sprite->bboxTop + 1.0f) * instance->i_imagescaley;
    // Both edges are rounded while still exclusive. Halves go to the even number, so 84.5 becomes
    // 84 and 85.5 becomes 86.
    if (whole) {
        left = Rounded(left);
        right = Rounded(right);
        top = Rounded(top);
        bottom = Rounded(bottom);
    }
    // A negative scale mirrors the box: at scale -1 the example above gives left 116 and right 84.
    // The swap must come before the pixel is taken off, or the pixel would be lost from the wrong
    // side.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // Turns the exclusive right and bottom into the last pixel covered, which is how the box is
    // stored under this option.
    if (whole) {
        right -= 1.0f;
        bottom -= 1.0f;
    }
    SetBox(instance, left, top, right, bottom);
}

// Finds the extent without turning four corners: the corners are every pairing of the two x and
// two y values, so the smallest sum is the sum of the smallest terms. A box of -16 to 16 by -8 to
// 8 turned by 90 degrees has c = 0 and s = 1, and so reaches 8 to each side and 16 up and down.
void ComputeTurnedBox(CInstance* instance, const CSprite* sprite)
{
    const LocalRectangle local = LocalRectangleOf(instance, sprite);
    const float angle = instance->i_imageangle * MOTION_PI / 180.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // y points down, so a counter-clockwise turn maps (u, v) to
    // (c u + s v, c v - s u).
    float left = instance->i_x + std::min(c * local.x1, c * local.x2) + std::min(s * local.y1, s * local.y2);
    float right = instance->i_x + std::max(c * local.x1, c * local.x2) + std::max(s * local.y1, s * local.y2);
    // The s u term is subtracted in the mapping, so the top takes its largest value and the bottom
    // its smallest.
    float top = instance->i_y + std::min(c * local.y1, c * local.y2) - std::max(s * local.x1, s * local.x2);
    float bottom = instance->i_y + std::max(c * local.y1, c * local.y2) - std::min(s * local.x1, s * local.x2);
    // The minima and maxima above have already put the edges in order, so no swap is needed even
    // for a negative scale.
    if (g_OptionIntegerBoundingBoxes) {
        left = Rounded(left);
        top = Rounded(top);
        right = Rounded(right) - 1.0f;
        bottom = Rounded(bottom) - 1.0f;
    }
    SetBox(instance, left, top, right, bottom);
}

// The box of a collision skeleton; false (and the point box) when it gives none.
bool ComputeSkeletonBox(CInstance* instance, CSkeletonInstance* skeleton, bool fromMask)
{
    // The instance's own skeleton takes the frames wrapped; a mask's does not.
    const SpritePlacement at{Instance_GetMaskImageIndex(instance, !fromMask),
                             instance->i_bbox,
                             instance->i_x,
                             instance->i_y,
                             instance->i_imagescalex,
                             instance->i_imagescaley,
                             instance->i_imageangle};
    float box[4];
    if (skeleton->ComputeBBox(box, at)) {
        SetBox(instance, box[0], box[1], box[2], box[3]);
        instance->m_Instflags |= INSTANCE_PRECISE_SHAPE;
        return true;
    }
    // The point box stands until something changes; the index keeps the old entry.
    SetBox(instance, instance->i_x, instance->i_y, instance->i_x, instance->i_y);
    // The dirty flag is cleared here because the caller returns on false and does not reach its
    // own clearing.
    instance->m_Instflags &= ~(INSTANCE_PRECISE_SHAPE | INSTANCE_BBOX_DIRTY);
    return false;
}

// Null can also mean that no mask is set, so callers that must tell this from a mask without a
// sprite test i_maskindex themselves.
const CSprite* MaskSprite(const CInstance* instance)
{
    return instance->i_maskindex >= 0 ? Sprite_Get(instance->i_maskindex) : nullptr;
}

// Accepts null, so the result of a sprite lookup can be passed straight in.
bool CollidesBySkeleton(const CSprite* sprite)
{
    return sprite != nullptr && sprite->collisionKind == SPRITE_COLLISION_SKELETON;
}

// Both steps are needed: the flag makes Instance_RefreshBoundingBox compute the box again, and the
// mark tells the collision tree that the instance has changed.
void MarkReshaped(CInstance* instance)
{
    instance->m_Instflags |= INSTANCE_BBOX_DIRTY;
    CollisionTree_MarkDirty(instance);
}

}  // namespace

CSprite* Instance_GetCollisionSprite(const CInstance* instance)
{
    // A mask index naming no sprite leaves the instance without a collision
    // sprite; it does not fall back to the instance's own sprite.
    return Sprite_Get(instance->i_maskindex >= 0 ? instance->i_maskindex : instance->i_spriteindex);
}

void Instance_ComputeBoundingBox(CInstance* instance, bool updateIndex)
{
    ProfileBlockScope mark(PROFILE_BLOCK_COMPUTE_BOUNDING_BOX);
    float oldBox[4];
    // Saved before any branch overwrites it, because the collision tree is given the old box along
    // with the instance.
    std::copy(instance->i_bbox, instance->i_bbox + 4, oldBox);

    const CSprite* sprite = Instance_GetCollisionSprite(instance);
    // May free or create the mask's skeleton and set the dirty flag, so it runs before a shape is
    // chosen and before the flag is cleared.
    CSkeletonInstance* maskSkeleton = Instance_UpdateMaskSkeleton(instance);
    CSkeletonInstance* skeleton = maskSkeleton;
    // The instance's own skeleton counts only when no mask is set. If it has none yet, the
    // sprite's plain box is used further down.
    if (skeleton == nullptr && instance->i_maskindex < 0 && CollidesBySkeleton(Sprite_Get(instance->i_spriteindex)))
        skeleton = instance->m_pSkeletonInstance;

    if (skeleton != nullptr) {
        if (!ComputeSkeletonBox(instance, skeleton, maskSkeleton != nullptr)) return;
    } else if (sprite == nullptr) {
        // Without a sprite the box shrinks to the position, and the early return leaves the tree
        // without an update even when updateIndex is set.
        SetBox(instance, instance->i_x, instance->i_y, instance->i_x, instance->i_y);
        instance->m_Instflags &= ~(INSTANCE_BBOX_DIRTY | INSTANCE_PRECISE_SHAPE);
        return;
    } else {
        // The comparison is exact, so an angle of 360 takes the turned path.
        if (instance->i_imageangle == 0.0f)
            ComputeUnturnedBox(instance, sprite);
        else
            ComputeTurnedBox(instance, sprite);
        if (sprite->collisionKind == SPRITE_COLLISION_PRECISE)
            instance->m_Instflags |= INSTANCE_PRECISE_SHAPE;
        else
            instance->m_Instflags &= ~INSTANCE_PRECISE_SHAPE;
    }

    // With updateIndex false the box counts as current although the tree has not been given it
    // here.
    instance->m_Instflags &= ~INSTANCE_BBOX_DIRTY;
    if (updateIndex) CollisionTree_UpdateInstance(instance, oldBox);
}

// Computes the box only when something calls for it: a dirty flag or a skeleton that took a new
// pose.
void Instance_RefreshBoundingBox(CInstance* instance, bool updateIndex)
{
    // Comes first because a changed mask skeleton sets the dirty flag, which the test at the end
    // then sees.
    Instance_UpdateMaskSkeleton(instance);
    bool posedAnew = false;
    if (Instance_UsesSkeletonMask(instance)) {
        if (CSkeletonInstance* skeleton = Instance_GetCollisionSkeleton(instance)) {
            const SpritePlacement at{Instance_GetMaskImageIndex(instance, true),
                                     instance->i_bbox,
                                     instance->i_x,
                                     instance->i_y,
                                     instance->i_imagescalex,
                                     instance->i_imagescaley,
                                     instance->i_imageangle};
            posedAnew = skeleton->UpdatePose(at, Instance_GetCollisionSprite(instance));
        }
    }
    // A new pose can change the shape while no field of the instance has changed, so it counts
    // even when the flag is clear.
    if (posedAnew || (instance->m_Instflags & INSTANCE_BBOX_DIRTY) != 0)
        Instance_ComputeBoundingBox(instance, updateIndex);
}

// Brings the mask's skeleton into line with the current mask and returns it, or null when the mask
// has none. Calling it again without a change costs only the checks.
CSkeletonInstance* Instance_UpdateMaskSkeleton(CInstance* instance)
{
    const CSprite* mask = MaskSprite(instance);
    // A reference to the instance's own pointer, so the assignments below write to the instance.
    CSkeletonInstance*& skeleton = instance->m_pMaskSkeletonInstance;
    const bool wanted = CollidesBySkeleton(mask);
    // Freeing comes before creating, so a change from one skeleton mask to another is finished in
    // a single call.
    if (skeleton != nullptr && (!wanted || !skeleton->IsForSkeletonOf(mask))) {
        Skeleton_FreeInstance(skeleton);
        skeleton = nullptr;
        MarkReshaped(instance);
    }
    if (wanted && skeleton == nullptr) {
        Instance_InstallSkeletonHooks();
        skeleton = Skeleton_CreateInstance(mask);
        // A failed creation leaves the pointer null and marks nothing, so the next call tries
        // again.
        if (skeleton != nullptr) MarkReshaped(instance);
    }
    return skeleton;
}

CSkeletonInstance* Instance_GetCollisionSkeleton(CInstance* instance)
{
    // Does not create or replace the mask's skeleton, so Instance_UpdateMaskSkeleton has to run
    // first for a current answer. The result can be null, with no fallback to the instance's own
    // skeleton.
    if (instance->i_maskindex >= 0) return instance->m_pMaskSkeletonInstance;
    if (CollidesBySkeleton(Sprite_Get(instance->i_spriteindex))) return Instance_GetSkeleton(instance);
    return nullptr;
}

bool Instance_UsesSkeletonMask(CInstance* instance)
{
    // Looks only at the kind of the mask sprite, not at whether its skeleton could be made, so a
    // caller still has to test the skeleton for null.
    if (instance->i_maskindex >= 0) return CollidesBySkeleton(MaskSprite(instance));
    return CollidesBySkeleton(Sprite_Get(instance->i_spriteindex)) && Instance_ValidateSkeleton(instance);
}

// Taking the wrapped frames uses them up: with image index 0.5 and 8 frames wrapped, the first
// call gives 8.5 and the next 0.5. A skeleton mask returns 0 before that, leaving the wrapped
// count as it was.
float Instance_GetMaskImageIndex(CInstance* instance, bool takeWrapped)
{
    if (CollidesBySkeleton(MaskSprite(instance))) return 0.0f;
    float frame = instance->i_imageindex;
    if (takeWrapped) {
        frame += instance->i_framesWrapped;
        instance->i_framesWrapped = 0.0f;
    }
    return frame;
}

// Fills x, y pairs for the four corners. The instance must have a collision sprite, because the
// local rectangle is read from it without a test.
void Instance_GetRotatedBox(const CInstance* instance, float corners[8])
{
    const LocalRectangle local = LocalRectangleOf(instance, Instance_GetCollisionSprite(instance));
    // The angle is negated because the loop uses the usual rotation formula; with y pointing down
    // this gives the same turn as ComputeTurnedBox.
    const float angle = -instance->i_imageangle * MOTION_PI / 180.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Turned about the pixel centre of the position.
    const float originX = instance->i_x - 0.5f;
    const float originY = instance->i_y - 0.5f;
    // The two arrays list the corners in order round the edge, so neighbouring pairs in the output
    // share a side; index 1, for example, is (x2, y1) and fills corners[2] and corners[3].
    const float u[4] = {local.x1, local.x2, local.x2, local.x1};
    const float v[4] = {local.y1, local.y1, local.y2, local.y2};
    for (int32_t i = 0; i < 4; ++i) {
        corners[2 * i] = originX + c * u[i] - s * v[i];
        corners[2 * i + 1] = originY + c * v[i] + s * u[i];
    }
}
