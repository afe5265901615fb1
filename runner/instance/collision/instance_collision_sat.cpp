// Separating-axis tests of rotated boxes. Two convex shapes are apart when
// their projections on some axis do not overlap; the boxes' edge normals
// (and a line's normal) are the axes that can show it.
#include <cmath>

#include "runner/instance/collision/instance_collision.h"

namespace {

// The unit normal of the box's edge from corner `edge` to the next; an edge
// of no length gives no axis.
bool EdgeNormal(const float box[8], int32_t edge, float* nx, float* ny)
{
    const float dx = box[2 * edge + 2] - box[2 * edge];
    const float dy = box[2 * edge + 3] - box[2 * edge + 1];
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f) return false;
    *nx = -dy / length;
    *ny = dx / length;
    return true;
}

struct Interval {
    float min;
    float max;
};

Interval Project(const float* points, int32_t count, float nx, float ny)
{
    Interval interval{INFINITY, -INFINITY};
    for (int32_t i = 0; i < count; ++i) {
        const float p = points[2 * i] * nx + points[2 * i + 1] * ny;
        interval.min = std::fmin(interval.min, p);
        interval.max = std::fmax(interval.max, p);
    }
    return interval;
}

// Touching intervals count as apart.
bool Apart(Interval a, Interval b) { return a.max <= b.min || b.max <= a.min; }

// Whether the box's own two axes separate it from the points.
bool BoxAxesSeparate(const float box[8], const float* points, int32_t count)
{
    for (int32_t edge = 0; edge < 2; ++edge) {
        float nx, ny;
        if (!EdgeNormal(box, edge, &nx, &ny)) continue;
        if (Apart(Project(box, 4, nx, ny), Project(points, count, nx, ny))) return true;
    }
    return false;
}

}  // namespace

bool RotatedBox_Overlaps(const float a[8], const float b[8])
{
    return !BoxAxesSeparate(a, b, 4) && !BoxAxesSeparate(b, a, 4);
}

bool RotatedBox_OverlapsLine(const float box[8], float x1, float y1, float x2, float y2)
{
    const float line[4] = {x1, y1, x2, y2};
    if (BoxAxesSeparate(box, line, 2)) return false;
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f) return true;
    const float nx = -dy / length;
    const float ny = dx / length;
    return !Apart(Project(box, 4, nx, ny), Project(line, 2, nx, ny));
}

bool RotatedBox_ContainsPoint(const float box[8], float px, float py)
{
    const float point[2] = {px, py};
    return !BoxAxesSeparate(box, point, 1);
}

bool RotatedBox_OverlapsEllipse(const float box[8], float cx, float cy, float rx, float ry)
{
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    // Squeezing x about the centre by ry / rx makes the ellipse a circle of radius ry.
    const float squeeze = ry / rx;
    float squeezed[8];
    for (int32_t i = 0; i < 4; ++i) {
        squeezed[2 * i] = cx + (box[2 * i] - cx) * squeeze;
        squeezed[2 * i + 1] = box[2 * i + 1];
    }
    for (int32_t edge = 0; edge < 2; ++edge) {
        float nx, ny;
        if (!EdgeNormal(squeezed, edge, &nx, &ny)) continue;
        const float centre = cx * nx + cy * ny;
        if (Apart(Project(squeezed, 4, nx, ny), Interval{centre - ry, centre + ry})) return false;
    }
    return true;
}
