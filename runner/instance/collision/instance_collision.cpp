// An instance's collision shape against a point, a rectangle, an ellipse or
// a line. Without the integer-box option the box's right and bottom edges
// are exclusive; with it they are inclusive pixels, hence the margins.
#include "runner/instance/collision/instance_collision.h"

#include <algorithm>
#include <cmath>

#include "runner/assets/skeleton_instance.h"
#include "runner/assets/sprite.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_bbox.h"

namespace {

float RoundedEven(float value) { return std::nearbyint(value); }

// How far past the box's right and bottom edges a shape still meets it.
float Margin() { return g_OptionIntegerBoundingBoxes ? 1.0f : -0.00001f; }
float RectangleMargin() { return g_OptionIntegerBoundingBoxes ? 1.0f : 0.0f; }

// The tests' common start: the box brought up to date and the shape's
// bounding rectangle (ordered) tried against it. Answers the collision
// sprite, or null when nothing can be hit.
const CSprite* BoxAdmits(CInstance* instance, float x1, float y1, float x2, float y2, float margin)
{
    Instance_RefreshBoundingBox(instance, true);
    const float* box = instance->i_bbox;
    if (x1 >= box[2] + margin || box[0] > x2 || y1 >= box[3] + margin || box[1] > y2) return nullptr;
    if ((instance->m_Instflags & INSTANCE_DEAD_MASK) != 0) return nullptr;
    const CSprite* sprite = Instance_GetCollisionSprite(instance);
    if (sprite == nullptr || sprite->frameCount <= 0) return nullptr;
    return sprite;
}

// Per-pixel tests see the frame and the instance's position in whole pixels.
SpritePlacement MaskPlacement(const CInstance* instance, bool roundPosition)
{
    return {std::trunc(instance->i_imageindex),
            instance->i_bbox,
            roundPosition ? RoundedEven(instance->i_x) : instance->i_x,
            roundPosition ? RoundedEven(instance->i_y) : instance->i_y,
            instance->i_imagescalex,
            instance->i_imagescaley,
            instance->i_imageangle};
}

// Skeletons see the collision frame, which takes the frames wrapped.
SpritePlacement SkeletonPlacement(CInstance* instance, bool roundPosition)
{
    SpritePlacement at = MaskPlacement(instance, roundPosition);
    at.frame = Instance_GetMaskImageIndex(instance, true);
    return at;
}

bool HasPreciseStage(const CInstance* instance) { return (instance->m_Instflags & INSTANCE_PRECISE_SHAPE) != 0; }

struct Rectangle {
    float x1, y1, x2, y2;
};

Rectangle Ordered(float x1, float y1, float x2, float y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

}  // namespace

bool Instance_CollisionPoint(CInstance* instance, float x, float y, bool precise)
{
    const CSprite* sprite = BoxAdmits(instance, x, y, x, y, Margin());
    if (sprite == nullptr) return false;
    if (sprite->collisionKind == SPRITE_COLLISION_ROTATED_BOX) {
        float corners[8];
        Instance_GetRotatedBox(instance, corners);
        if (!RotatedBox_ContainsPoint(corners, x, y)) return false;
    }
    if (!precise || sprite->collisionKind != SPRITE_COLLISION_PRECISE) return true;
    if (CSkeletonInstance* skeleton = Instance_GetCollisionSkeleton(instance))
        return skeleton->CollisionPoint(SkeletonPlacement(instance, false), x, y);
    return sprite->PreciseCollision_Point(MaskPlacement(instance, true), RoundedEven(x), RoundedEven(y));
}

bool Instance_CollisionRectangle(CInstance* instance, float x1, float y1, float x2, float y2, bool precise)
{
    Rectangle r = Ordered(x1, y1, x2, y2);
    const CSprite* sprite = BoxAdmits(instance, r.x1, r.y1, r.x2, r.y2, RectangleMargin());
    if (sprite == nullptr) return false;
    if (sprite->collisionKind == SPRITE_COLLISION_ROTATED_BOX) {
        float corners[8];
        Instance_GetRotatedBox(instance, corners);
        // In this corner order the rectangle's second axis is its diagonal's
        // normal; its x extent was already tried against the box.
        const float rectangle[8] = {r.x1, r.y1, r.x2, r.y1, r.x1, r.y2, r.x2, r.y2};
        if (!RotatedBox_Overlaps(corners, rectangle)) return false;
    }

    if (precise && HasPreciseStage(instance)) {
        if (g_OptionIntegerBoundingBoxes)
            r = {RoundedEven(r.x1), RoundedEven(r.y1), RoundedEven(r.x2), RoundedEven(r.y2)};
        if (CSkeletonInstance* skeleton = Instance_GetCollisionSkeleton(instance))
            return skeleton->CollisionRectangle(SkeletonPlacement(instance, false), r.x1, r.y1, r.x2, r.y2);
        return sprite->PreciseCollision_Rect(MaskPlacement(instance, true), r.x1, r.y1, r.x2, r.y2);
    }
    if (!g_OptionIntegerBoundingBoxes) {
        // An overlap that rounds away to nothing is no overlap.
        const float* box = instance->i_bbox;
        if (std::floor(std::max(box[0], r.x1) + 0.5f) == std::floor(std::min(box[2], r.x2) + 0.5f) ||
            std::floor(std::max(box[1], r.y1) + 0.5f) == std::floor(std::min(box[3], r.y2) + 0.5f))
            return false;
    }
    return true;
}

bool Instance_CollisionEllipse(CInstance* instance, float x1, float y1, float x2, float y2, bool precise)
{
    const Rectangle r = Ordered(x1, y1, x2, y2);
    const CSprite* sprite = BoxAdmits(instance, r.x1, r.y1, r.x2, r.y2, Margin());
    if (sprite == nullptr) return false;
    const Rectangle whole{RoundedEven(r.x1), RoundedEven(r.y1), RoundedEven(r.x2), RoundedEven(r.y2)};
    // Less than a pixel across: the ellipse is its rectangle.
    if (whole.x1 == whole.x2 || whole.y1 == whole.y2)
        return Instance_CollisionRectangle(instance, x1, y1, x2, y2, precise);

    const float centreX = (r.x1 + r.x2) / 2.0f;
    const float centreY = (r.y1 + r.y2) / 2.0f;
    const float* box = instance->i_bbox;
    const bool centreInLine = (centreX >= box[0] && centreX <= box[2]) || (centreY >= box[1] && centreY <= box[3]);
    if (!centreInLine) {
        // Diagonally off the box: the ellipse must reach one of its corners.
        const double cx = (static_cast<double>(whole.x1) + whole.x2) / 2.0;
        const double cy = (static_cast<double>(whole.y1) + whole.y2) / 2.0;
        const double rx = (static_cast<double>(whole.x2) - whole.x1) / 2.0;
        const double ry = (static_cast<double>(whole.y2) - whole.y1) / 2.0;
        bool reached = false;
        for (const float cornerX : {box[0], box[2]})
            for (const float cornerY : {box[1], box[3]}) {
                const double u = (cornerX - cx) / rx;
                const double v = (cornerY - cy) / ry;
                reached = reached || u * u + v * v <= 1.0;
            }
        if (!reached) return false;
    }

    if (sprite->collisionKind == SPRITE_COLLISION_ROTATED_BOX) {
        float corners[8];
        Instance_GetRotatedBox(instance, corners);
        if (!RotatedBox_OverlapsEllipse(corners, centreX, centreY, (r.x2 - r.x1) / 2.0f, (r.y2 - r.y1) / 2.0f))
            return false;
    }
    if (!precise || !HasPreciseStage(instance)) return true;
    if (CSkeletonInstance* skeleton = Instance_GetCollisionSkeleton(instance))
        return skeleton->CollisionEllipse(SkeletonPlacement(instance, true), whole.x1, whole.y1, whole.x2, whole.y2);
    return sprite->PreciseCollision_Ellipse(MaskPlacement(instance, true), whole.x1, whole.y1, whole.x2, whole.y2);
}

bool Instance_CollisionLine(CInstance* instance, float x1, float y1, float x2, float y2, bool precise)
{
    const float margin = Margin();
    const Rectangle bounds = Ordered(x1, y1, x2, y2);
    const CSprite* sprite = BoxAdmits(instance, bounds.x1, bounds.y1, bounds.x2, bounds.y2, margin);
    if (sprite == nullptr) return false;

    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Clipped to the box's columns; the box admitted the line, so it is not
    // vertical where a clip applies.
    const float* box = instance->i_bbox;
    float clippedX1 = x1, clippedY1 = y1, clippedX2 = x2, clippedY2 = y2;
    if (box[0] > x1) {
        clippedX1 = box[0];
        clippedY1 = y1 + (clippedX1 - x1) * (y2 - y1) / (x2 - x1);
    }
    if (x2 > box[2] + margin) {
        clippedX2 = box[2] + margin;
        clippedY2 = y1 + (clippedX2 - x1) * (y2 - y1) / (x2 - x1);
    }
    if ((clippedY1 < box[1] && clippedY2 < box[1]) || (clippedY1 >= box[3] + margin && clippedY2 >= box[3] + margin))
        return false;

    if (sprite->collisionKind == SPRITE_COLLISION_ROTATED_BOX) {
        float corners[8];
        Instance_GetRotatedBox(instance, corners);
        if (!RotatedBox_OverlapsLine(corners, clippedX1, clippedY1, clippedX2, clippedY2)) return false;
    }
    if (!precise || !HasPreciseStage(instance)) return true;
    if (CSkeletonInstance* skeleton = Instance_GetCollisionSkeleton(instance))
        return skeleton->CollisionLine(SkeletonPlacement(instance, false), clippedX1, clippedY1, clippedX2, clippedY2);
    return sprite->PreciseCollision_Line(MaskPlacement(instance, true), RoundedEven(clippedX1), RoundedEven(clippedY1),
                                         RoundedEven(clippedX2), RoundedEven(clippedY2));
}
