// Moving, turning, scaling and reversing a path's control points.
#include <cmath>
#include <utility>

#include "runner/paths/path.h"

void CPath::GetCenter(float* cx, float* cy) const
{
    // The centre is that of the bounding box, not the mean of the points: x values 0, 0 and 10
    // give 5. With no points the starting bounds cancel out to (0, 0).
    float left = 1e8f, top = 1e8f, right = -1e8f, bottom = -1e8f;
    for (const PathPoint& p : m_points) {
        left = std::fmin(left, p.x);
        right = std::fmax(right, p.x);
        top = std::fmin(top, p.y);
        bottom = std::fmax(bottom, p.y);
    }
    *cx = (left + right) * 0.5f;
    *cy = (top + bottom) * 0.5f;
}

template <typename Change>
void CPath::AboutCentre(Change change)
{
    float cx, cy;
    GetCenter(&cx, &cy);
    for (PathPoint& p : m_points) {
        float x = p.x - cx;
        float y = p.y - cy;
        // The change sees offsets from the centre, which is taken once, before the first point
        // moves.
        change(&x, &y);
        p.x = x + cx;
        p.y = y + cy;
    }
    ComputeInternal();
}

void CPath::Shift(float dx, float dy)
{
    for (PathPoint& p : m_points) {
        p.x += dx;
        p.y += dy;
    }
    ComputeInternal();
}

void CPath::Flip()
{
    AboutCentre([](float*, float* y) { *y = -*y; });
}

void CPath::Mirror()
{
    AboutCentre([](float* x, float*) { *x = -*x; });
}

void CPath::Rotate(float degrees)
{
    const float r = degrees * 3.1415927f / 180.0f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    AboutCentre([c, s](float* x, float* y) {
        // Both old values are saved because x is overwritten before y is worked out. At 90 degrees
        // the offset (1, 0) becomes (0, -1).
        const float ox = *x;
        const float oy = *y;
        *x = ox * c + oy * s;
        *y = oy * c - ox * s;
    });
}

void CPath::Rescale(float sx, float sy)
{
    // A factor of 0 flattens that axis onto the centre, and a negative one mirrors it as well.
    AboutCentre([sx, sy](float* x, float* y) {
        *x *= sx;
        *y *= sy;
    });
}

void CPath::Reverse()
{
    const int32_t n = GetNumber();
    if (n < 2) return;
    for (int32_t i = 0; i <= (n - 1) / 2; ++i) {
        const int32_t j = n - 1 - i;
        // Whole points are swapped. With n = 5 the pairs are 0-4 and 1-3, and the middle point
        // meets itself and stays.
        if (i < j) std::swap(m_points[static_cast<size_t>(i)], m_points[static_cast<size_t>(j)]);
    }
    ComputeInternal();
}
