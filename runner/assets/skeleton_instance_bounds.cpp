// The bounds of a posed skeleton record (its bounding-box polygons turned by
// the instance angle, with a box around them) and the collision tests on them.
#include <cmath>
#include <string>
#include <vector>

#include "runner/assets/skeleton_instance.h"
#include "runner/core/value/conversions.h"
#include "runner/skeleton/skeleton.h"
#include "runner/skeleton/skeleton_attachment.h"
#include "runner/skeleton/skeleton_bounds.h"

namespace {

constexpr double kBoundsDegToRad = 3.14159265358979323846 / 180.0;

bool AnyPolygonContains(const SkelBounds& bounds, float x, float y) { return bounds.ContainsPoint(x, y) != nullptr; }

}  // namespace

// Rebuilds the polygons from the current pose, turns each vertex about the skeleton's origin by
// `lastAngle`, and fits the box around the result. The world transform comes first because the
// polygons are computed from the bones' world values. The turn does not pile up over repeated
// calls, since the polygons are made afresh before it.
void CSkeletonInstance::UpdateBounds()
{
    if (skeleton == nullptr || bounds == nullptr) return;
    skeleton->UpdateWorldTransform();
    bounds->Update(*skeleton, true);
    const double r = -lastAngle * kBoundsDegToRad;
    const auto c = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));
    const float ox = skeleton->x, oy = skeleton->y;
    bool first = true;
    for (int32_t p = 0; p < bounds->Count(); ++p) {
        std::vector<float>& polygon = bounds->Polygon(p);
        for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
            const float dx = polygon[i] - ox, dy = polygon[i + 1] - oy;
            const float x = c * dx - s * dy + ox, y = s * dx + c * dy + oy;
            polygon[i] = x;
            polygon[i + 1] = y;
            // The box restarts at the first turned vertex, because the unturned extents would
            // leave it too large. With the origin at (0, 0), a polygon spanning 0..10 by 0..2 at
            // angle 90 ends up spanning 0..2 by -10..0.
            if (first) {
                bounds->minX = bounds->maxX = x;
                bounds->minY = bounds->maxY = y;
                first = false;
            }
            bounds->minX = std::fmin(bounds->minX, x);
            bounds->minY = std::fmin(bounds->minY, y);
            bounds->maxX = std::fmax(bounds->maxX, x);
            bounds->maxY = std::fmax(bounds->maxY, y);
        }
    }
}

// Fills `out` as left, top, right, bottom. Without any polygon it returns false and leaves `out`
// unwritten.
bool CSkeletonInstance::GetMinMax(float out[4])
{
    UpdateBounds();
    if (bounds == nullptr || bounds->Count() == 0) return false;
    out[0] = bounds->minX;
    out[1] = bounds->minY;
    out[2] = bounds->maxX;
    out[3] = bounds->maxY;
    return true;
}

int32_t CSkeletonInstance::GetNumBounds()
{
    UpdateBounds();
    return bounds != nullptr ? bounds->Count() : 0;
}

// Gives polygon `n`, counted from 0, with its vertices already in displayed coordinates. `count`
// is in vertices, not floats: 8 floats make 4. The outputs are untouched when `n` is out of range.
bool CSkeletonInstance::GetBounds(int32_t n, std::string* name, int32_t* count, std::vector<float>* vertices)
{
    UpdateBounds();
    if (bounds == nullptr || n < 0 || n >= bounds->Count()) return false;
    *name = bounds->BoundingBox(n)->name;
    *vertices = bounds->Polygon(n);
    *count = static_cast<int32_t>(vertices->size() / 2);
    return true;
}

// Poses the record at the given placement and reads the box as Update leaves it, with no call to
// UpdateBounds here. `out` is written only when there is a polygon.
bool CSkeletonInstance::GetBoundingBox(float out[4], float frame, float x, float y, float xscale, float yscale,
                                       float angle)
{
    // The sprite stays null when no instance is current or the hook is not installed; the pose
    // update still runs then.
    const CSprite* sprite = nullptr;
    if (CurrentSkeletonInstance != nullptr) {
        const SkeletonInstanceHooks& hooks = Skeleton_InstanceHooks();
        if (hooks.sprite != nullptr) sprite = hooks.sprite(CurrentSkeletonInstance);
    }
    Update(frame, x, y, xscale, yscale, angle, nullptr, sprite);
    if (bounds == nullptr || bounds->Count() == 0) return false;
    out[0] = bounds->minX;
    out[1] = bounds->minY;
    out[2] = bounds->maxX;
    out[3] = bounds->maxY;
    return true;
}

// Every collision test goes through here first, so asking a collision question also moves this
// record to the placement asked about. The answer of Update is dropped; what counts is that
// `bounds` and `skeleton` exist, which lets the callers use both without a check.
bool CSkeletonInstance::Posed(const SpritePlacement& at)
{
    Update(at.frame, at.x, at.y, at.xscale, at.yscale, at.angle, nullptr, nullptr);
    return bounds != nullptr && skeleton != nullptr;
}

bool CSkeletonInstance::ComputeBBox(float box[4], const SpritePlacement& at)
{
    return GetBoundingBox(box, at.frame, at.x, at.y, at.xscale, at.yscale, at.angle);
}

// Unlike Posed, this hands over the sprite and passes on the answer of Update.
bool CSkeletonInstance::UpdatePose(const SpritePlacement& at, const CSprite* sprite)
{
    return Update(at.frame, at.x, at.y, at.xscale, at.yscale, at.angle, nullptr, sprite);
}

bool CSkeletonInstance::CollisionPoint(const SpritePlacement& at, float px, float py)
{
    return Posed(at) && AnyPolygonContains(*bounds, px, py);
}

bool CSkeletonInstance::CollisionLine(const SpritePlacement& at, float x1, float y1, float x2, float y2)
{
    return Posed(at) && bounds->IntersectsSegment(x1, y1, x2, y2) != nullptr;
}

bool CSkeletonInstance::CollisionRectangle(const SpritePlacement& at, float left, float top, float right, float bottom)
{
    if (!Posed(at)) return false;
    // The first line is the diagonal, which can meet a polygon lying inside the rectangle clear of
    // its sides; the other four are the sides.
    const float lines[5][4] = {{left, top, right, bottom},
                               {left, top, right, top},
                               {right, top, right, bottom},
                               {right, bottom, left, bottom},
                               {left, bottom, left, top}};
    for (const auto& l : lines)
        if (bounds->IntersectsSegment(l[0], l[1], l[2], l[3]) != nullptr) return true;
    return false;
}

// Walks the whole pixels shared by the ellipse's box and the skeleton's box, and answers true at
// the first one that lies in the ellipse and in a polygon. The cost grows with the area of that
// overlap.
bool CSkeletonInstance::CollisionEllipse(const SpritePlacement& at, float x1, float y1, float x2, float y2)
{
    if (!Posed(at) || bounds->Count() == 0) return false;
    const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
    const float rx = (x2 - x1) / 2.0f, ry = (y2 - y1) / 2.0f;
    const float minX = bounds->minX, minY = bounds->minY, maxX = bounds->maxX, maxY = bounds->maxY;
    const float ox = skeleton->x - minX, oy = skeleton->y - minY;
    const float width = maxX - minX, height = maxY - minY;
    const bool plain = at.xscale == 1.0f && at.yscale == 1.0f && std::fabs(at.angle) < 0.0001f;
    const float r = -at.angle * static_cast<float>(kBoundsDegToRad);
    const float sr = std::sin(r), cr = std::cos(r);
    // Taking the larger of the lower edges and the smaller of the upper ones gives the overlap. If
    // the boxes are apart, the start lies beyond the end and the loops do not hit.
    const auto iFrom = Real_TruncateToInt32(std::fmax(minX, x1)), iTo = Real_TruncateToInt32(std::fmin(maxX, x2));
    const auto jFrom = Real_TruncateToInt32(std::fmax(minY, y1)), jTo = Real_TruncateToInt32(std::fmin(maxY, y2));
    for (int32_t i = iFrom; i <= iTo; ++i) {
        for (int32_t j = jFrom; j <= jTo; ++j) {
            // The offset from the centre is measured in radii, and a zero radius counts as no
            // offset instead of dividing by it. For the box 0..10 on both axes, pixel (9, 9) gives
            // 0.64 + 0.64 = 1.28 and is skipped, while (8, 8) gives 0.72 and goes on.
            const float ex = rx != 0.0f ? (static_cast<float>(i) - cx) / rx : 0.0f;
            const float ey = ry != 0.0f ? (static_cast<float>(j) - cy) / ry : 0.0f;
            if (ex * ex + ey * ey > 1.0f) continue;
            float u, v;
            const auto fi = static_cast<float>(i), fj = static_cast<float>(j);
            if (plain) {
                u = fi - std::trunc(at.x - ox - 0.5f);
                v = fj - std::trunc(at.y - oy - 0.5f);
            } else {
                u = std::floor(((fj - at.y) * sr + (fi - at.x) * cr) / at.xscale + ox);
                v = std::floor(((fj - at.y) * cr - (fi - at.x) * sr) / at.yscale + oy);
            }
            // The range checks come first so that the polygon test, which costs more, runs only
            // for pixels that pass them.
            if (u >= 0.0f && u < width && v >= 0.0f && v < height && AnyPolygonContains(*bounds, fi, fj)) return true;
        }
    }
    return false;
}

// Poses both records, each at its own placement, and then tests each edge of the other's polygons
// against the polygons of this one.
bool CSkeletonInstance::CollisionSkeleton(const SpritePlacement& at, CSkeletonInstance* other,
                                          const SpritePlacement& otherAt)
{
    if (other == nullptr || !Posed(at) || !other->Posed(otherAt)) return false;
    const SkelBounds& theirs = *other->bounds;
    for (int32_t p = 0; p < theirs.Count(); ++p) {
        const std::vector<float>& polygon = theirs.Polygon(p);
        const size_t n = polygon.size();
        // Fewer than two vertices make no edge.
        if (n < 4) continue;
        for (size_t i = 0; i + 1 < n; i += 2) {
            // The modulo closes the polygon: with 8 floats, the vertex at 6 is joined to the one
            // at 0.
            const size_t k = (i + 2) % n;
            if (bounds->IntersectsSegment(polygon[i], polygon[i + 1], polygon[k], polygon[k + 1]) != nullptr)
                return true;
        }
    }
    return false;
}

// Walks the pixels shared by the two boxes, maps each one back into the sprite's image, and hits
// when the mask is set there and a polygon contains the pixel. `spriteAt.box` has to hold the
// sprite's left, top, right and bottom beforehand, as it limits the walk.
bool CSkeletonInstance::CollisionSprite(const SpritePlacement& at, const CSprite* sprite,
                                        const SpritePlacement& spriteAt)
{
    if (sprite == nullptr || sprite->frameCount <= 0 || !Posed(at) || bounds->Count() == 0) return false;
    const uint8_t* mask = sprite->GetMask(Real_TruncateToInt32(spriteAt.frame));
    const float r = -spriteAt.angle * (3.14159265358979323846f / 180.0f);
    const float sr = std::sin(r), cr = std::cos(r);
    const float* box = spriteAt.box;
    const auto iFrom = Real_TruncateToInt32(std::fmax(bounds->minX, box[0]));
    const auto iTo = Real_TruncateToInt32(std::fmin(bounds->maxX, box[2]));
    const auto jFrom = Real_TruncateToInt32(std::fmax(bounds->minY, box[1]));
    const auto jTo = Real_TruncateToInt32(std::fmin(bounds->maxY, box[3]));
    // Mask rows are padded to whole bytes: a width of 10 takes 2 bytes.
    const int32_t rowBytes = (sprite->width + 7) / 8;
    for (int32_t i = iFrom; i <= iTo; ++i) {
        for (int32_t j = jFrom; j <= jTo; ++j) {
            const auto fi = static_cast<float>(i), fj = static_cast<float>(j);
            // Undoes the sprite's placement: turn back about its position, divide by the scale,
            // add the origin. Unturned, with x 100, xscale 2 and origin 8, pixel 104 becomes
            // column 4 / 2 + 8 = 10.
            const auto u = Real_TruncateToInt32(((fj - spriteAt.y) * sr + (fi - spriteAt.x) * cr) / spriteAt.xscale +
                                                static_cast<float>(sprite->xOrigin));
            const auto v = Real_TruncateToInt32(((fj - spriteAt.y) * cr - (fi - spriteAt.x) * sr) / spriteAt.yscale +
                                                static_cast<float>(sprite->yOrigin));
            if (u < 0 || u >= sprite->width || v < 0 || v >= sprite->height) continue;
            // The leftmost pixel is the highest bit: column 10 is in byte 1 under 0x80 >> 2 =
            // 0x20. A null mask makes the whole image solid.
            if (mask != nullptr && (mask[v * rowBytes + u / 8] & (0x80 >> (u % 8))) == 0) continue;
            if (AnyPolygonContains(*bounds, fi, fj)) return true;
        }
    }
    return false;
}
