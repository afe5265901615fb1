// Per-pixel collision tests: sample points of room space are mapped back
// into the untrimmed frame through the instance's position, origin, scale
// and angle, and one bit of the frame's mask is read. A missing mask is solid.
#include <cmath>
#include <initializer_list>

#include "runner/assets/sprite.h"
#include "runner/core/value/conversions.h"

namespace {

// The turn that takes room space back into the frame: a = -angle.
struct PreciseTurn {
    // Sine and cosine are taken once for each placement and reused for every sample.
    float s;
    float c;
    explicit PreciseTurn(float angle)
    {
        // The angle is in degrees. At 90 this gives s = -1 and c = 0, so a sample 10 above the
        // position (dy = -10) maps to 10 columns right of the origin: with y pointing down,
        // positive angles turn the sprite anticlockwise.
        const float a = -angle * 3.1415927f / 180.0f;
        s = std::sin(a);
        c = std::cos(a);
    }
};

// Reads the global tolerance at each call, so the pair tests follow its current value.
float PreciseEpsilon() { return static_cast<float>(g_MathEpsilon); }

// Compares the raw angle without wrapping it, so 360 counts as turned and takes the longer route
// to the same place.
bool PreciseUnturned(float angle) { return angle >= -PreciseEpsilon() && angle <= PreciseEpsilon(); }

// A mirrored scale of -1 does not pass and is left to the scaled paths.
bool PreciseUnitScale(float scale) { return scale >= 1.0f - PreciseEpsilon() && scale <= 1.0f + PreciseEpsilon(); }

// The shape tests' shortcut, which takes a fixed tolerance.
bool PreciseShapeShortcut(const SpritePlacement& at)
{
    // The scales must be exactly 1 here, unlike in the pair tests, because the shortcut leaves out
    // the division altogether.
    return at.xscale == 1.0f && at.yscale == 1.0f && std::fabs(at.angle) < 0.0001f;
}

// Whole pixels of the sample areas: floor and ceil by truncation of a shifted value.
float PreciseFloor(float v) { return std::trunc(v + 32768.0f) - 32768.0f; }
// Truncation rounds towards zero, so the value is first shifted to the positive side: 2.3 becomes
// 32765.7, is cut to 32765 and gives 3. This holds up to 32768, and the floor above holds from
// -32768.
float PreciseCeil(float v) { return 32768.0f - std::trunc(32768.0f - v); }

// The mask bit of a pixel; pixels outside the frame are clear, so a mask is
// never read outside its rows.
bool PreciseBit(const CSprite& sprite, const uint8_t* mask, int32_t u, int32_t v)
{
    if (u < 0 || v < 0 || u >= sprite.width || v >= sprite.height) return false;
    // The highest bit of a byte is its leftmost pixel, as the mask builder writes it: column 10 is
    // bit 0x20 of byte 1.
    return (mask[v * sprite.MaskStride() + u / 8] & (0x80u >> (u % 8))) != 0;
}

// Kept apart from the bit test because a missing mask is solid everywhere, so its callers need the
// frame's limits checked on their own.
bool PreciseInside(const CSprite& sprite, int32_t u, int32_t v)
{
    return u >= 0 && v >= 0 && u < sprite.width && v < sprite.height;
}

// A shape test's sample (x, y) against the instance at whole pixel (X, Y):
// mapped from the pixel centre and floored.
bool PreciseShapeSample(const CSprite& sprite, const uint8_t* mask, const SpritePlacement& at, const PreciseTurn& turn,
                        float x, float y)
{
    // Subtracting half a pixel from the position equals adding it to the sample, which moves the
    // sample to its pixel's centre.
    const float dx = x - (at.x - 0.5f);
    const float dy = y - (at.y - 0.5f);
    // Flooring comes before the conversion so that -0.3 becomes -1 and is rejected, where plain
    // truncation would make it column 0.
    const auto u =
        Real_TruncateToInt32(std::floor((dy * turn.s + dx * turn.c) / at.xscale + static_cast<float>(sprite.xOrigin)));
    const auto v =
        Real_TruncateToInt32(std::floor((dy * turn.c - dx * turn.s) / at.yscale + static_cast<float>(sprite.yOrigin)));
    return PreciseInside(sprite, u, v) && PreciseBit(sprite, mask, u, v);
}

// A sprite's sample range in frame space for the centre-sampled pair test.
struct PreciseRange {
    // The far sides are one past the last box pixel, which makes the ranges half-open: a box from
    // 0 to 31 accepts 31.5 and refuses 32.
    float left, top, right, bottom;
    explicit PreciseRange(const CSprite& sprite)
        : left(sprite.bboxLeft), top(sprite.bboxTop), right(sprite.bboxRight + 1.0f), bottom(sprite.bboxBottom + 1.0f)
    {
        // Only precise sprites are limited to the frame; for other kinds the box itself is the
        // range, even where it reaches beyond the frame.
        if (sprite.collisionKind != SPRITE_COLLISION_PRECISE) return;
        const auto w = static_cast<float>(sprite.width), h = static_cast<float>(sprite.height);
        left = std::fmin(std::fmax(left, 0.0f), w);
        right = std::fmin(std::fmax(right, 0.0f), w);
        top = std::fmin(std::fmax(top, 0.0f), h);
        bottom = std::fmin(std::fmax(bottom, 0.0f), h);
    }
    bool InColumns(float u) const { return u >= left && u < right; }
    bool InRows(float v) const { return v >= top && v < bottom; }
};

// One side of the pair tests: the sprite, its mask and where it stands.
struct PreciseSide {
    // Held by reference, so the sprite must outlive this object; the mask pointer is borrowed from
    // it too.
    const CSprite& sprite;
    const uint8_t* mask;
    float x, y;  // moved back a pixel along each mirrored axis (whole-pixel test)
    float xscale, yscale;
    PreciseTurn turn;
    float ox, oy;

    PreciseSide(const CSprite& s, const SpritePlacement& at)
        : sprite(s),
          mask(s.GetMask(Real_TruncateToInt32(at.frame))),
          x(at.x),
          y(at.y),
          xscale(at.xscale),
          yscale(at.yscale),
          turn(at.angle),
          ox(static_cast<float>(s.xOrigin)),
          oy(static_cast<float>(s.yOrigin))
    {}
    // Maps a room point to a frame column with no half-pixel shift, so the caller decides which
    // point of the pixel to sample.
    float TurnedU(float px, float py) const
    {
        const float dx = px - x, dy = py - y;
        return (dy * turn.s + dx * turn.c) / xscale + ox;
    }
    float TurnedV(float px, float py) const
    {
        const float dx = px - x, dy = py - y;
        return (dy * turn.c - dx * turn.s) / yscale + oy;
    }
    // Without a mask this is true even for positions outside the frame, so callers check the
    // position first.
    bool Solid(int32_t u, int32_t v) const { return mask == nullptr || PreciseBit(sprite, mask, u, v); }
};

}  // namespace

// Maps the one point straight into the frame and does not look at the placement's box. At scale 2
// with position 100 and origin 16, point 101 gives 1.5 / 2 + 16 and hits column 16, while 102 hits
// column 17.
bool CSprite::PreciseCollision_Point(const SpritePlacement& at, float px, float py) const
{
    if (frameCount <= 0) return false;
    // A negligible angle is replaced by zero so that sine and cosine are exactly 0 and 1.
    const PreciseTurn turn(std::fabs(at.angle) < 0.0001f ? 0.0f : at.angle);
    const float dx = px - (at.x - 0.5f);
    const float dy = py - (at.y - 0.5f);
    const auto u =
        Real_TruncateToInt32(std::floor((dy * turn.s + dx * turn.c) / at.xscale + static_cast<float>(xOrigin)));
    const auto v =
        Real_TruncateToInt32(std::floor((dy * turn.c - dx * turn.s) / at.yscale + static_cast<float>(yOrigin)));
    // Comes before the mask, so a sprite without one is solid only inside its frame.
    if (!PreciseInside(*this, u, v)) return false;
    const uint8_t* mask = GetMask(Real_TruncateToInt32(at.frame));
    return mask == nullptr || PreciseBit(*this, mask, u, v);
}

// Tries each whole pixel shared by the rectangle and the instance's box and stops at the first
// solid one. The corners must be in order, since a reversed pair makes an empty loop and the
// answer false.
bool CSprite::PreciseCollision_Rect(const SpritePlacement& at, float x1, float y1, float x2, float y2) const
{
    if (frameCount <= 0) return false;
    const uint8_t* mask = GetMask(Real_TruncateToInt32(at.frame));
    // Answers before any box is compared, so it only holds when the caller already knows that the
    // shape meets the instance's box.
    if (mask == nullptr) return true;
    const auto left = Real_TruncateToInt32(std::fmax(at.box[0], x1));
    const auto right = Real_TruncateToInt32(std::fmin(at.box[2], x2));
    const auto top = Real_TruncateToInt32(std::fmax(at.box[1], y1));
    const auto bottom = Real_TruncateToInt32(std::fmin(at.box[3], y2));
    const PreciseTurn turn(at.angle);
    const bool shortcut = PreciseShapeShortcut(at);
    for (int32_t x = left; x <= right; ++x)
        for (int32_t y = top; y <= bottom; ++y) {
            const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
            if (!shortcut) {
                if (PreciseShapeSample(*this, mask, at, turn, fx, fy)) return true;
                continue;
            }
            // The same half-pixel mapping as the general sample, with the turn and the division
            // left out: position 100, origin 16 and x 100 give 16.5, so column 16.
            const auto u = Real_TruncateToInt32(fx - (at.x - 0.5f) + static_cast<float>(xOrigin));
            const auto v = Real_TruncateToInt32(fy - (at.y - 0.5f) + static_cast<float>(yOrigin));
            if (PreciseInside(*this, u, v) && PreciseBit(*this, mask, u, v)) return true;
        }
    return false;
}

// Walks the overlap like the rectangle test, but passes over pixels outside the ellipse that fills
// the given corners.
bool CSprite::PreciseCollision_Ellipse(const SpritePlacement& at, float x1, float y1, float x2, float y2) const
{
    if (frameCount <= 0) return false;
    const uint8_t* mask = GetMask(Real_TruncateToInt32(at.frame));
    if (mask == nullptr) return true;
    const float cx = (x1 + x2) / 2.0f, rx = (x2 - x1) / 2.0f;
    const float cy = (y1 + y2) / 2.0f, ry = (y2 - y1) / 2.0f;
    const auto left = Real_TruncateToInt32(std::fmax(at.box[0], x1));
    const auto right = Real_TruncateToInt32(std::fmin(at.box[2], x2));
    const auto top = Real_TruncateToInt32(std::fmax(at.box[1], y1));
    const auto bottom = Real_TruncateToInt32(std::fmin(at.box[3], y2));
    const PreciseTurn turn(at.angle);
    const bool shortcut = PreciseShapeShortcut(at);
    // The shortcut here works from the truncated position, while the rectangle's keeps the
    // fraction and the half pixel. At position 100.6 with origin 0, x 101 reads column 1 here and
    // column 0 there, so the two are not interchangeable.
    const auto X = Real_TruncateToInt32(at.x), Y = Real_TruncateToInt32(at.y);
    for (int32_t x = left; x <= right; ++x)
        for (int32_t y = top; y <= bottom; ++y) {
            const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float ex = (fx - cx) / rx, ey = (fy - cy) / ry;
            // Points on the outline count. For corners 0 and 10 the centre and radius are 5: (0,
            // 5) sums to 1 and is tested, (0, 0) sums to 2 and is skipped before any mask read.
            if (ex * ex + ey * ey > 1.0f) continue;
            if (!shortcut) {
                if (PreciseShapeSample(*this, mask, at, turn, fx, fy)) return true;
                continue;
            }
            const int32_t u = x - X + xOrigin, v = y - Y + yOrigin;
            if (PreciseInside(*this, u, v) && PreciseBit(*this, mask, u, v)) return true;
        }
    return false;
}

// Samples the line once per step along its longer axis, so neighbouring samples are never more
// than a pixel apart on the other axis.
bool CSprite::PreciseCollision_Line(const SpritePlacement& at, float x1, float y1, float x2, float y2) const
{
    if (frameCount <= 0) return false;
    const uint8_t* mask = GetMask(Real_TruncateToInt32(at.frame));
    if (mask == nullptr) return true;
    // Lines along an axis are thin rectangles. Taking them out here also keeps the divisor of the
    // shallow case below from being zero. Only the y values are sorted, so x1 must not exceed x2.
    if (x1 == x2 || y1 == y2) return PreciseCollision_Rect(at, x1, std::fmin(y1, y2), x2, std::fmax(y1, y2));
    const PreciseTurn turn(at.angle);
    if (std::fabs(x2 - x1) < std::fabs(y2 - y1)) {
        // Steep: one sample a row, from the end with the smaller y.
        const bool firstOnTop = y1 < y2;
        const float yMin = firstOnTop ? y1 : y2, yMax = firstOnTop ? y2 : y1;
        // The x values are swapped together with the y values, so each end keeps its own pair.
        const float xStart = firstOnTop ? x1 : x2, xEnd = firstOnTop ? x2 : x1;
        // Only the rows are clipped to the box; a sample that misses it sideways is turned away by
        // the frame check.
        const auto from = Real_TruncateToInt32(std::fmax(at.box[1], yMin));
        const auto to = Real_TruncateToInt32(std::fmin(at.box[3], yMax));
        for (int32_t y = from; y <= to; ++y) {
            const auto fy = static_cast<float>(y);
            // From (0, 0) to (5, 10), row 4 gives x = 2.
            const float x = xStart + (fy - yMin) * (xEnd - xStart) / (yMax - yMin);
            if (PreciseShapeSample(*this, mask, at, turn, x, fy)) return true;
        }
        return false;
    }
    // The ends are not swapped in this branch, so it too expects x1 to be the smaller one.
    const auto from = Real_TruncateToInt32(std::fmax(at.box[0], x1));
    const auto to = Real_TruncateToInt32(std::fmin(at.box[2], x2));
    for (int32_t x = from; x <= to; ++x) {
        const auto fx = static_cast<float>(x);
        const float y = y1 + (fx - x1) * (y2 - y1) / (x2 - x1);
        if (PreciseShapeSample(*this, mask, at, turn, fx, y)) return true;
    }
    return false;
}

// Tests two instances at whole pixels with both ends of the shared box included, so boxes that
// meet in a single column are still sampled there. It picks the cheapest of three mappings:
// whole-number offsets, scale only, or full turn.
bool CSprite::PreciseCollision_InstancesInclusive(const SpritePlacement& at, const CSprite* other,
                                                  const SpritePlacement& otherAt) const
{
    if (other == nullptr || frameCount <= 0 || other->frameCount <= 0) return false;
    // A zero scale leaves nothing to hit, and the mappings below divide by it.
    if (at.xscale == 0.0f || at.yscale == 0.0f || otherAt.xscale == 0.0f || otherAt.yscale == 0.0f) return false;
    const auto left = Real_TruncateToInt32(std::fmax(at.box[0], otherAt.box[0]));
    const auto right = Real_TruncateToInt32(std::fmin(at.box[2], otherAt.box[2]));
    const auto top = Real_TruncateToInt32(std::fmax(at.box[1], otherAt.box[1]));
    const auto bottom = Real_TruncateToInt32(std::fmin(at.box[3], otherAt.box[3]));
    if (left > right || top > bottom) return false;
    // Not const, since the mirror step below shifts their positions.
    PreciseSide a(*this, at), b(*other, otherAt);

    if (PreciseUnitScale(a.xscale) && PreciseUnitScale(a.yscale) && PreciseUnitScale(b.xscale) &&
        PreciseUnitScale(b.yscale) && PreciseUnturned(at.angle) && PreciseUnturned(otherAt.angle)) {
        // Positions are rounded once so that the loop needs integers only. In the default rounding
        // mode halves go to the even neighbour: 100.5 becomes 100 and 101.5 becomes 102.
        const auto ax = Real_TruncateToInt32(std::nearbyint(a.x)), ay = Real_TruncateToInt32(std::nearbyint(a.y));
        const auto bx = Real_TruncateToInt32(std::nearbyint(b.x)), by = Real_TruncateToInt32(std::nearbyint(b.y));
        for (int32_t x = left; x <= right; ++x)
            for (int32_t y = top; y <= bottom; ++y) {
                const int32_t u1 = x - ax + xOrigin, v1 = y - ay + yOrigin;
                // The inside test has to come first, because a side without a mask calls every
                // position solid.
                if (!PreciseInside(*this, u1, v1) || !a.Solid(u1, v1)) continue;
                const int32_t u2 = x - bx + other->xOrigin, v2 = y - by + other->yOrigin;
                if (PreciseInside(*other, u2, v2) && b.Solid(u2, v2)) return true;
            }
        return false;
    }

    // A mirrored axis samples from the far side of its pixel.
    for (PreciseSide* side : {&a, &b}) {
        // With scale -1, position 100 and origin 0, the first pixel left of the position is 99.
        // Unshifted it would map to column 1; measured from 99 it maps to column 0.
        if (side->xscale < 0.0f) side->x -= 1.0f;
        if (side->yscale < 0.0f) side->y -= 1.0f;
    }
    if (PreciseUnturned(at.angle) && PreciseUnturned(otherAt.angle)) {
        // The reciprocals are the same for all samples, so the division is done once and not per
        // pixel.
        const float ax = 1.0f / a.xscale, ay = 1.0f / a.yscale, bx = 1.0f / b.xscale, by = 1.0f / b.yscale;
        for (int32_t x = left; x <= right; ++x)
            for (int32_t y = top; y <= bottom; ++y) {
                const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
                const auto u1 = Real_TruncateToInt32((fx - a.x) * ax + a.ox);
                const auto v1 = Real_TruncateToInt32((fy - a.y) * ay + a.oy);
                if (!PreciseInside(*this, u1, v1) || !a.Solid(u1, v1)) continue;
                const auto u2 = Real_TruncateToInt32((fx - b.x) * bx + b.ox);
                const auto v2 = Real_TruncateToInt32((fy - b.y) * by + b.oy);
                if (PreciseInside(*other, u2, v2) && b.Solid(u2, v2)) return true;
            }
        return false;
    }
    for (int32_t x = left; x <= right; ++x)
        for (int32_t y = top; y <= bottom; ++y) {
            const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float u1 = a.TurnedU(fx, fy), v1 = a.TurnedV(fx, fy);
            // The limits are tested on the floats because the casts below would turn -0.4 into
            // column 0.
            if (u1 < 0.0f || v1 < 0.0f || u1 >= static_cast<float>(width) || v1 >= static_cast<float>(height)) continue;
            if (!a.Solid(static_cast<int32_t>(u1), static_cast<int32_t>(v1))) continue;
            const float u2 = b.TurnedU(fx, fy), v2 = b.TurnedV(fx, fy);
            if (u2 < 0.0f || v2 < 0.0f || u2 >= static_cast<float>(other->width) ||
                v2 >= static_cast<float>(other->height))
                continue;
            if (b.Solid(static_cast<int32_t>(u2), static_cast<int32_t>(v2))) return true;
        }
    return false;
}

// Samples pixel centres and treats far edges as exclusive, so instances that merely touch do not
// collide: edges meeting at 10 give a first sample of 10.5 against an end of 10. The inclusive
// test would still sample column 10.
bool CSprite::PreciseCollision_Instances(const SpritePlacement& at, const CSprite* other,
                                         const SpritePlacement& otherAt) const
{
    if (other == nullptr) return false;
    if (at.xscale == 0.0f || at.yscale == 0.0f || otherAt.xscale == 0.0f || otherAt.yscale == 0.0f) return false;
    // An overlap from 10.2 to 12.4 is widened to whole pixels, 10 to 13, and sampled at 10.5, 11.5
    // and 12.5.
    const float left = PreciseFloor(std::fmax(at.box[0], otherAt.box[0])) + 0.5f;
    const float top = PreciseFloor(std::fmax(at.box[1], otherAt.box[1])) + 0.5f;
    const float right = PreciseCeil(std::fmin(at.box[2], otherAt.box[2]));
    const float bottom = PreciseCeil(std::fmin(at.box[3], otherAt.box[3]));
    // Mirrored sides need no shift here, since a centre stays inside its pixel: 99.5 seen from 100
    // at scale -1 is 0.5, so column 0.
    const PreciseSide a(*this, at), b(*other, otherAt);
    const PreciseRange rangeA(*this), rangeB(*other);
    const bool turnedA = !PreciseUnturned(at.angle), turnedB = !PreciseUnturned(otherAt.angle);

    for (float x = left; x < right; x += 1.0f) {
        // For an unturned sprite the column depends on x alone, so it is found once and a miss
        // skips the whole run of rows.
        const float ux1 = (x - a.x) / a.xscale + a.ox;
        const float ux2 = (x - b.x) / b.xscale + b.ox;
        if (!turnedA && !rangeA.InColumns(ux1)) continue;
        if (!turnedB && !rangeB.InColumns(ux2)) continue;
        for (float y = top; y < bottom; y += 1.0f) {
            float u1 = ux1, u2 = ux2;
            float v1 = (y - a.y) / a.yscale + a.oy;
            float v2 = (y - b.y) / b.yscale + b.oy;
            if (turnedA) {
                // Once a sprite is turned, both coordinates depend on x and y, so the values
                // prepared for the unturned case are replaced and the column check is made per
                // sample.
                u1 = a.TurnedU(x, y);
                v1 = a.TurnedV(x, y);
                if (!rangeA.InColumns(u1)) continue;
            }
            if (turnedB) {
                u2 = b.TurnedU(x, y);
                v2 = b.TurnedV(x, y);
                if (!rangeB.InColumns(u2)) continue;
            }
            if (!turnedA && !turnedB) {
                // Unturned, a sprite's rows are tried only where its mask is read.
                if (a.mask != nullptr && (!rangeA.InRows(v1) || !PreciseBit(*this, a.mask, static_cast<int32_t>(u1),
                                                                            static_cast<int32_t>(v1))))
                    continue;
                // The rows of an unmasked second sprite are not checked here; the loop's limits
                // already come from both boxes.
                if (b.mask == nullptr) return true;
                if (rangeB.InRows(v2) && PreciseBit(*other, b.mask, static_cast<int32_t>(u2), static_cast<int32_t>(v2)))
                    return true;
                continue;
            }
            // As soon as either sprite is turned, the rows of both are checked, with or without a
            // mask, because the overlap of the boxes then says too little about the frames.
            if (!rangeA.InRows(v1)) continue;
            // The range of a precise sprite starts no lower than zero, so the casts round its
            // coordinates down to the pixel that holds the sample.
            if (a.mask != nullptr && !PreciseBit(*this, a.mask, static_cast<int32_t>(u1), static_cast<int32_t>(v1)))
                continue;
            if (!rangeB.InRows(v2)) continue;
            if (b.mask == nullptr || PreciseBit(*other, b.mask, static_cast<int32_t>(u2), static_cast<int32_t>(v2)))
                return true;
        }
    }
    return false;
}
