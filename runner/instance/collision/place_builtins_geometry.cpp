// The plane-geometry built-ins. Every argument is read as a float and all
// arithmetic stays in single precision, so that answers on an edge do not
// depend on how wide the caller's numbers were.
#include <algorithm>
#include <cmath>

#include "runner/core/value/value.h"
#include "runner/instance/collision/place_builtins.h"
#include "runner/script/argument_getters.h"

namespace {

// The three rectangle built-ins answer with these; 2 is a partial overlap and 1 full containment,
// so a larger number does not mean more coverage.
constexpr double kOutside = 0.0;
constexpr double kInside = 1.0;
constexpr double kOverlapping = 2.0;

template <int32_t N>
struct Floats {
    float v[N];
};

// In argument order, so that the first wrong argument is the one reported.
template <int32_t N>
Floats<N> ReadFloats(const RValue* args)
{
    Floats<N> read{};
    // The handlers ignore argc, so args must hold at least N values.
    for (int32_t i = 0; i < N; ++i) read.v[i] = Arg_GetFloat(args, i);
    return read;
}

void SetGeometryAnswer(RValue& result, bool yes) { RValue_InitReal(&result, yes ? 1.0 : 0.0); }

float SquaredDistance(float x1, float y1, float x2, float y2)
{
    const float dx = x1 - x2;
    const float dy = y1 - y2;
    return dx * dx + dy * dy;
}

// Holds left <= right and top <= bottom, with top the smaller y; the comparisons in
// F_RectangleInRectangle rely on that order.
struct Box {
    float left, top, right, bottom;
};

// Accepts opposite corners in either order: (10, 2) and (4, 8) give left 4, top 2, right 10,
// bottom 8.
Box Normalised(float x1, float y1, float x2, float y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

}  // namespace

// Solves p - corner1 = u * e0 + v * e1, where e0 runs to the third corner and e1 to the second.
// With corners (0,0), (4,0), (0,4), the point (1,1) gives u = v = 0.25 and is inside; (2,2) gives
// 0.5 + 0.5 = 1 and is not.
bool Point_InTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3)
{
    const float e0x = x3 - x1;
    const float e0y = y3 - y1;
    const float e1x = x2 - x1;
    const float e1y = y2 - y1;
    const float wx = px - x1;
    const float wy = py - y1;
    const float d00 = e0x * e0x + e0y * e0y;
    const float d01 = e0x * e1x + e0y * e1y;
    const float d02 = e0x * wx + e0y * wy;
    const float d11 = e1x * e1x + e1y * e1y;
    const float d12 = e1x * wx + e1y * wy;
    // Without area the inverse is infinite and u, v are not numbers, which
    // every comparison below rejects.
    const float inverse = 1.0f / (d00 * d11 - d01 * d01);
    // Swapping the second and third corners only swaps u and v, so either winding works.
    const float u = (d11 * d02 - d01 * d12) * inverse;
    const float v = (d00 * d12 - d01 * d02) * inverse;
    return u >= 0.0f && v >= 0.0f && u + v < 1.0f;
}

void Polygon_ProjectOnAxis(const float* points, int32_t count, float axisX, float axisY, float* minimum, float* maximum)
{
    // Starts from the first point, not from 0, which would stretch the interval to the origin;
    // count must therefore be at least 1.
    float low = points[0] * axisX + points[1] * axisY;
    float high = low;
    for (int32_t i = 1; i < count; ++i) {
        const float projection = points[2 * i] * axisX + points[2 * i + 1] * axisY;
        low = std::min(low, projection);
        high = std::max(high, projection);
    }
    *minimum = low;
    *maximum = high;
}

void F_PointInRectangle(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const auto a = ReadFloats<6>(args);
    const float px = a.v[0], py = a.v[1];
    // The corners are taken as given: a rectangle with x1 > x2 holds nothing.
    SetGeometryAnswer(result, a.v[2] <= px && px <= a.v[4] && a.v[3] <= py && py <= a.v[5]);
}

// Corner order matters on the edges: (2,2) is outside (0,0), (4,0), (0,4) but inside (4,0), (0,4),
// (0,0), where its edge is no longer the excluded one.
void F_PointInTriangle(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const auto a = ReadFloats<8>(args);
    SetGeometryAnswer(result, Point_InTriangle(a.v[0], a.v[1], a.v[2], a.v[3], a.v[4], a.v[5], a.v[6], a.v[7]));
}

void F_PointInCircle(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const auto a = ReadFloats<5>(args);
    // Compares the distance itself, not its square, so a negative radius holds no point.
    SetGeometryAnswer(result, std::sqrt(SquaredDistance(a.v[0], a.v[1], a.v[2], a.v[3])) <= a.v[4]);
}

void F_RectangleInCircle(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const auto a = ReadFloats<7>(args);
    const float x1 = a.v[0], y1 = a.v[1], x2 = a.v[2], y2 = a.v[3];
    const float cx = a.v[4], cy = a.v[5];
    const float r2 = a.v[6] * a.v[6];
    // Clamping the centre gives the rectangle's point nearest to it, provided x1 <= x2 and y1 <=
    // y2. For rectangle 0,0,10,10 and centre (13,5) that is (10,5), at squared distance 9: radius
    // 4 reaches it, but not all corners, so the answer is 2.
    const float nearestX = std::min(x2, std::max(x1, cx));
    const float nearestY = std::min(y2, std::max(y1, cy));
    if (SquaredDistance(nearestX, nearestY, cx, cy) > r2) {
        RValue_InitReal(&result, kOutside);
        return;
    }
    // A circle is convex, so four corners within it put the whole rectangle within it.
    const bool allCorners = SquaredDistance(x1, y1, cx, cy) <= r2 && SquaredDistance(x2, y1, cx, cy) <= r2 &&
                            SquaredDistance(x2, y2, cx, cy) <= r2 && SquaredDistance(x1, y2, cx, cy) <= r2;
    RValue_InitReal(&result, allCorners ? kInside : kOverlapping);
}

void F_RectangleInRectangle(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const auto a = ReadFloats<8>(args);
    const Box source = Normalised(a.v[0], a.v[1], a.v[2], a.v[3]);
    const Box destination = Normalised(a.v[4], a.v[5], a.v[6], a.v[7]);
    // Containment is tested first because a contained source also passes the overlap test. A
    // source that surrounds the destination answers 2.
    double answer = kOutside;
    if (source.left >= destination.left && source.right <= destination.right && source.top >= destination.top &&
        source.bottom <= destination.bottom)
        answer = kInside;
    // Closed rectangles: a shared edge or corner counts as overlap.
    else if (source.left <= destination.right && destination.left <= source.right && source.top <= destination.bottom &&
             destination.top <= source.bottom)
        answer = kOverlapping;
    RValue_InitReal(&result, answer);
}

void F_RectangleInTriangle(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const auto a = ReadFloats<10>(args);
    const float sx1 = a.v[0], sy1 = a.v[1], sx2 = a.v[2], sy2 = a.v[3];
    const float triangle[6] = {a.v[4], a.v[5], a.v[6], a.v[7], a.v[8], a.v[9]};
    const float corners[8] = {sx1, sy1, sx2, sy1, sx2, sy2, sx1, sy2};

    int32_t inside = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (Point_InTriangle(corners[2 * i], corners[2 * i + 1], triangle[0], triangle[1], triangle[2], triangle[3],
                             triangle[4], triangle[5]))
            ++inside;
    // A corner on the excluded edge is not counted: rectangle 1,1,2,2 in triangle (0,0), (4,0),
    // (0,4) has three corners inside and answers 2.
    if (inside > 0) {
        RValue_InitReal(&result, inside == 4 ? kInside : kOverlapping);
        return;
    }

    const float x1 = triangle[0], y1 = triangle[1], x2 = triangle[2], y2 = triangle[3], x3 = triangle[4],
                y3 = triangle[5];
    // With no corner inside, the shapes can still cross, or the rectangle can surround the
    // triangle. Two convex shapes are apart exactly when a normal of one of their edges separates
    // them: two axes for the rectangle, three for the triangle. Lengths are left unscaled, since
    // both shapes are projected on the same axis.
    const float axes[5][2] = {
        {0.0f, 1.0f}, {1.0f, 0.0f}, {-(y2 - y1), x2 - x1}, {-(y3 - y2), x3 - x2}, {-(y1 - y3), x1 - x3},
    };
    for (const auto& axis : axes) {
        float triangleMin = 0.0f, triangleMax = 0.0f, boxMin = 0.0f, boxMax = 0.0f;
        // For rectangle 3,3,5,5 and triangle (0,0), (4,0), (0,4), axis (-4,-4) gives -16 to 0
        // against -40 to -24, hence apart. A repeated triangle corner gives axis (0,0), where both
        // intervals are 0 and the answer is outside.
        Polygon_ProjectOnAxis(triangle, 3, axis[0], axis[1], &triangleMin, &triangleMax);
        Polygon_ProjectOnAxis(corners, 4, axis[0], axis[1], &boxMin, &boxMax);
        // Touching counts as apart.
        if (triangleMin >= boxMax || boxMin >= triangleMax) {
            RValue_InitReal(&result, kOutside);
            return;
        }
    }
    RValue_InitReal(&result, kOverlapping);
}
