// Baking a channel's points into samples, and evaluating the samples.
#include <algorithm>
#include <cmath>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/sequence/animcurve.h"

namespace {

struct Vec2 {
    float x;
    float y;
};

// ((b - t) P + (t - a) Q) / (b - a), rounded to 32-bit floats.
Vec2 Lerp(Vec2 p, Vec2 q, double a, double b, double t)
{
    // The span must not be 0; KnotSpacing sees to that by keeping neighbouring knots apart.
    const double span = b - a;
    const double wp = (b - t) / span;
    const double wq = (t - a) / span;
    return Vec2{static_cast<float>(wp * p.x + wq * q.x), static_cast<float>(wp * p.y + wq * q.y)};
}

// The centripetal knot spacing of two neighbouring points.
double KnotSpacing(Vec2 p, Vec2 q)
{
    // The result is the square root of the distance: points 4 apart get knots 2 apart. Coinciding
    // points count as 0.01 apart, giving 0.1; the doubled end points of the bake take this path.
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    double squared = static_cast<double>(dx * dx + dy * dy);
    if (squared == 0.0) squared = 0.0001;
    return std::pow(std::sqrt(squared), 0.5);
}

// The working array of the Catmull-Rom bake, shared by every channel.
Vec2* s_work = nullptr;
int32_t s_workCapacity = 0;

Vec2* WorkArray(int32_t count)
{
    // Grows but never shrinks, and a resize may move it, so the returned pointer holds only until
    // the next call.
    if (count > s_workCapacity) {
        s_work = static_cast<Vec2*>(MM_ReAlloc(s_work, sizeof(Vec2) * static_cast<uint64_t>(count)));
        s_workCapacity = count;
    }
    return s_work;
}

}  // namespace

void CAnimCurveChannel::AppendBaked(float x, float y)
{
    // Capacity runs 1, 2, 4, 8 and outlives a bake, so baking the same number of samples again
    // allocates nothing.
    if (m_bakedCount == m_bakedCapacity) {
        const int32_t grown = m_bakedCapacity == 0 ? 1 : m_bakedCapacity * 2;
        m_pBaked = static_cast<BakedPoint*>(MM_ReAlloc(m_pBaked, sizeof(BakedPoint) * static_cast<uint64_t>(grown)));
        m_bakedCapacity = grown;
    }
    m_pBaked[m_bakedCount++] = BakedPoint{x, y};
}

void CAnimCurveChannel::Bake()
{
    // A bake that gives up leaves the list empty, so NeedsRebuild answers true again next time.
    m_bakedCount = 0;
    switch (m_type) {
    case ANIMCURVE_BEZIER: BakeBezier(); break;
    case ANIMCURVE_CATMULL_ROM: BakeCatmullRom(); break;
    default:
        for (int32_t i = 0; i < m_pointCount; ++i)
            if (m_pPoints[i] != nullptr) AppendBaked(m_pPoints[i]->m_x, m_pPoints[i]->m_value);
        break;
    }
}

void CAnimCurveChannel::BakeBezier()
{
    if (m_pointCount < 2) {
        g_DebugConsole->Output("Cannot evaluate bezier animation curve, a minimum of 2 points is required");
        return;
    }
    for (int32_t i = 0; i < m_pointCount; ++i)
        if (m_pPoints[i] == nullptr) return;
    // The default 16 iterations give 32 samples a span, so 3 points bake to 2 * 32 + 1 = 65
    // samples. With 0 iterations only the last point is baked.
    const int32_t samples = 2 * std::max(m_iterations, 0);
    const float dt = samples > 0 ? 1.0f / static_cast<float>(samples) : 0.0f;
    for (int32_t k = 0; k + 1 < m_pointCount; ++k) {
        const CCurvePoint& p0 = *m_pPoints[k];
        const CCurvePoint& p1 = *m_pPoints[k + 1];
        // Handles are offsets, so adding them to their points gives the two inner control points:
        // one from the left point's outgoing handle, one from the right point's incoming handle.
        const float c1x = p0.m_x + p0.m_outDx, c1y = p0.m_value + p0.m_outDy;
        const float c2x = p1.m_x + p1.m_inDx, c2y = p1.m_value + p1.m_inDy;
        for (int32_t s = 0; s < samples; ++s) {
            const float t = static_cast<float>(s) * dt;
            const float u = 1.0f - t;
            // Cubic Bernstein weights, which add up to 1: at t = 0.5 they are 0.125, 0.375, 0.375
            // and 0.125.
            const float w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
            AppendBaked(w0 * p0.m_x + w1 * c1x + w2 * c2x + w3 * p1.m_x,
                        w0 * p0.m_value + w1 * c1y + w2 * c2y + w3 * p1.m_value);
        }
    }
    // Each span stops short of t = 1, where the next one starts, so a shared point is baked once;
    // the last point has no next span and is added here.
    const CCurvePoint& lastPoint = *m_pPoints[m_pointCount - 1];
    AppendBaked(lastPoint.m_x, lastPoint.m_value);
}

void CAnimCurveChannel::BakeCatmullRom()
{
    if (m_pointCount < 2) {
        g_DebugConsole->Output("Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required");
        return;
    }
    for (int32_t i = 0; i < m_pointCount; ++i)
        if (m_pPoints[i] == nullptr) return;
    const int32_t n = m_pointCount;
    // Values are baked in a space of range 1 at most and scaled back.
    float lo = m_pPoints[0]->m_value;
    float hi = 1.1754944e-38f;
    for (int32_t i = 0; i < n; ++i) {
        lo = std::min(lo, m_pPoints[i]->m_value);
        hi = std::max(hi, m_pPoints[i]->m_value);
    }
    // Scaling affects how far apart the knots lie, since their spacing uses both x and value.
    // Values from 2 to 12 have range 10: 7 becomes 0.5 in the working array and 0.5 * 10 + 2 = 7
    // again when baked.
    const float range = hi - lo;
    const float scale = range > 1.0f ? 1.0f / range : 1.0f;
    const float factor = range > 1.0f ? range : 1.0f;

    Vec2* w = WorkArray(n + 2);
    for (int32_t i = 0; i < n; ++i) w[i + 1] = Vec2{m_pPoints[i]->m_x, (m_pPoints[i]->m_value - lo) * scale};
    // Each span needs a neighbour on either side, so the end points are doubled: two points A and
    // B work as A, A, B, B.
    w[0] = w[1];
    w[n + 1] = w[n];

    const int32_t iterations = std::max(m_iterations, 0);
    for (int32_t k = 0; k + 1 < n; ++k) {
        const Vec2 p0 = w[k], p1 = w[k + 1], p2 = w[k + 2], p3 = w[k + 3];
        const double t0 = 0.0;
        const double t1 = t0 + KnotSpacing(p0, p1);
        const double t2 = t1 + KnotSpacing(p1, p2);
        const double t3 = t2 + KnotSpacing(p2, p3);
        float previousX = p1.x;
        for (int32_t s = 0; s < iterations; ++s) {
            // Runs from the knot of p1 up to but not including that of p2, so s = 0 gives p1
            // itself.
            const double t = t1 + static_cast<double>(s) * (t2 - t1) / static_cast<double>(iterations);
            // The Barry-Goldman scheme: three blends between neighbouring points, two that each
            // join a pair of those, and a last one over the middle span.
            const Vec2 a1 = Lerp(p0, p1, t0, t1, t);
            const Vec2 a2 = Lerp(p1, p2, t1, t2, t);
            const Vec2 a3 = Lerp(p2, p3, t2, t3, t);
            const Vec2 b1 = Lerp(a1, a2, t0, t2, t);
            const Vec2 b2 = Lerp(a2, a3, t1, t3, t);
            const Vec2 c = Lerp(b1, b2, t1, t2, t);
            // Keeps x from running backwards or past the span's end, because Evaluate's binary
            // search needs ascending samples: after 0.40, a computed 0.38 is stored as 0.40.
            float x = c.x > previousX ? c.x : previousX;
            x = std::min(x, p2.x);
            previousX = x;
            AppendBaked(x, c.y * factor + lo);
        }
    }
    const CCurvePoint& lastPoint = *m_pPoints[n - 1];
    AppendBaked(lastPoint.m_x, lastPoint.m_value);
}

float CAnimCurveChannel::Evaluate(float x)
{
    EnsureBaked();
    // Read only after EnsureBaked, which may refill and resize the list.
    const int32_t n = m_bakedCount;
    // Fewer than two samples have no span to follow.
    if (n == 0) return 0.0f;
    if (n == 1) return m_pBaked[0].y;
    x = std::clamp(x, 0.0f, 1.0f);
    int32_t lo = 0;
    int32_t hi = n - 1;
    int32_t mid = hi / 2;
    // Narrows lo and hi until they are neighbours, so mid + 1 stays in range. With samples at 0,
    // 0.25, 0.5, 0.75 and 1, x = 0.3 sets hi to 2, then lo to 1, and the answer lies 0.2 of the
    // way from sample 1 to sample 2. An x beyond the samples continues the line of the first or
    // last span.
    while (mid != lo) {
        if (m_pBaked[mid].x > x)
            hi = mid;
        else
            lo = mid;
        mid = (lo + hi) / 2;
    }
    const BakedPoint& p0 = m_pBaked[mid];
    const BakedPoint& p1 = m_pBaked[mid + 1];
    // Two samples at one x would divide by 0; the left one's value stands.
    if (p0.x == p1.x) return p0.y;
    return p0.y + (x - p0.x) / (p1.x - p0.x) * (p1.y - p0.y);
}
