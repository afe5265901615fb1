// The control points of a path and the computed list drawn and followed.
#include <algorithm>
#include <cmath>

#include "runner/paths/path.h"

namespace {

// Has static lifetime, so GetPoint can hand out a reference to it.
const PathPoint kDefaultPoint{0.0f, 0.0f, 1.0f};
// The deepest split of one curve piece; the precision set at run time stays below it.
constexpr int32_t kMaxSubdivisionDepth = 16;

PathPoint Middle(const PathPoint& a, const PathPoint& b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.speed + b.speed) * 0.5f};
}

float SquaredDistance(const PathPoint& a, const PathPoint& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

// The new point's index is the count before the insertion.
int32_t CPath::AddPoint(float x, float y, float speed)
{
    const int32_t n = GetNumber();
    InsertPoint(n, x, y, speed);
    return n;
}

void CPath::InsertPoint(int32_t n, float x, float y, float speed)
{
    if (n < 0 || n > GetNumber()) return;
    if (m_points.size() == m_points.capacity()) m_points.reserve(m_points.size() + 5);
    m_points.insert(m_points.begin() + n, PathPoint{x, y, speed});
    ComputeInternal();
}

void CPath::ChangePoint(int32_t n, float x, float y, float speed)
{
    if (n < 0 || n >= GetNumber()) return;
    m_points[static_cast<size_t>(n)] = PathPoint{x, y, speed};
    ComputeInternal();
}

void CPath::DeletePoint(int32_t n)
{
    if (n < 0 || n >= GetNumber()) return;
    m_points.erase(m_points.begin() + n);
    ComputeInternal();
}

// Swapping with empty vectors gives the memory back, which clear() would not. Kind, closed flag
// and precision stay.
void CPath::Clear()
{
    std::vector<PathPoint>().swap(m_points);
    std::vector<PathComputedPoint>().swap(m_computed);
    m_length = 0.0f;
}

void CPath::Append(const CPath* other)
{
    if (other == nullptr || other->m_points.empty()) return;
    // Copied first: the other path may be this one.
    const std::vector<PathPoint> added = other->m_points;
    m_points.insert(m_points.end(), added.begin(), added.end());
    ComputeInternal();
}

void CPath::Assign(const CPath* other)
{
    if (other == nullptr || other == this) return;
    m_kind = other->m_kind;
    m_closed = other->m_closed;
    m_precision = other->m_precision;
    m_points = other->m_points;
    ComputeInternal();
}

// The source must not lie inside this path's own point list, as vector::assign does not allow
// that.
void CPath::ReplacePoints(const PathPoint* points, int32_t count)
{
    m_points.assign(points, points + count);
    ComputeInternal();
}

// The kind is stored as it comes, unlike in SetKind; ComputeInternal treats any value but
// PATH_KIND_SMOOTH as straight.
void CPath::Load(int32_t kind, bool closed, int32_t precision, const PathPoint* points, int32_t count)
{
    m_kind = kind;
    m_closed = closed;
    m_precision = precision;
    m_points.assign(points, points + count);
    ComputeInternal();
}

// The reference points into the point list, so it holds only until the points next change.
const PathPoint& CPath::GetPoint(int32_t n) const
{
    if (n < 0 || n >= GetNumber()) return kDefaultPoint;
    return m_points[static_cast<size_t>(n)];
}

void CPath::SetKind(int32_t kind)
{
    m_kind = kind == PATH_KIND_SMOOTH ? PATH_KIND_SMOOTH : PATH_KIND_STRAIGHT;
    ComputeInternal();
}

void CPath::SetClosed(bool closed)
{
    m_closed = closed;
    ComputeInternal();
}

void CPath::SetPrecision(int32_t precision)
{
    m_precision = std::clamp(precision, 0, PATH_MAX_PRECISION);
    ComputeInternal();
}

// Lays the points down with length 0, then fills in running distances in a second pass. An open
// straight path through (0, 0), (3, 4) and (3, 10) gets lengths 0, 5 and 11, and m_length 11.
void CPath::ComputeInternal()
{
    m_computed.clear();
    if (m_kind == PATH_KIND_SMOOTH) ComputeSmooth();
    // A closed smooth path of precision 0 has no curve points at all; it is
    // drawn and followed through its control points instead.
    if (m_kind != PATH_KIND_SMOOTH || (m_computed.empty() && !m_points.empty())) {
        if (m_computed.capacity() < m_points.size() + 1) m_computed.reserve(m_points.size() + 10);
        for (const PathPoint& p : m_points) m_computed.push_back({p.x, p.y, p.speed, 0.0f});
        // Repeating the first point closes the loop, so the length includes the way back.
        if (m_closed && !m_points.empty()) m_computed.push_back(m_computed.front());
    }

    float length = 0.0f;
    for (size_t i = 0; i < m_computed.size(); ++i) {
        if (i > 0) {
            const float dx = m_computed[i].x - m_computed[i - 1].x;
            const float dy = m_computed[i].y - m_computed[i - 1].y;
            length += std::sqrt(dx * dx + dy * dy);
        }
        m_computed[i].length = length;
    }
    m_length = m_computed.size() < 2 ? 0.0f : length;
}

// Each piece is a quadratic curve from the middle of p and q to the middle of q and r, with q as
// its control point, so neighbouring pieces meet at the middles without a corner. An open path
// also gets its real first and last points, joined to the curve by straight runs.
void CPath::ComputeSmooth()
{
    const int32_t n = GetNumber();
    if (n == 0) return;
    if (!m_closed) m_computed.push_back({m_points[0].x, m_points[0].y, m_points[0].speed, 0.0f});
    // With 5 points an open path has pieces 0 to 2 and a closed one 0 to 4, the modulo wrapping to
    // the first points. An open path of one or two points gets no piece, only its ends.
    const int32_t last = m_closed ? n - 1 : n - 3;
    // A file's precision is not clamped, and a negative one never counts down
    // to 0: only the 4-pixel rule ends such a piece. The cap keeps a piece of
    // huge or infinite extent to 2^16 - 1 points instead of exhausting memory
    // or the stack; short of it the curve is the same.
    const int32_t depth = m_precision < 0 || m_precision > kMaxSubdivisionDepth ? kMaxSubdivisionDepth : m_precision;
    for (int32_t i = 0; i <= last; ++i) {
        const PathPoint& p = m_points[static_cast<size_t>(i)];
        const PathPoint& q = m_points[static_cast<size_t>((i + 1) % n)];
        const PathPoint& r = m_points[static_cast<size_t>((i + 2) % n)];
        Subdivide(depth, Middle(p, q), q, Middle(q, r));
    }
    if (m_closed) {
        if (!m_computed.empty()) m_computed.push_back(m_computed.front());
    } else {
        const PathPoint& end = m_points.back();
        m_computed.push_back({end.x, end.y, end.speed, 0.0f});
    }
}

// Emits the halfway point between the points of the two halves, so the list comes out in order
// along the curve. The ends a and c are not emitted; depth 4 gives at most 2^4 - 1 = 15 points.
void CPath::Subdivide(int32_t depth, const PathPoint& a, const PathPoint& b, const PathPoint& c)
{
    if (depth == 0) return;
    // The curve at its halfway parameter: x values 0, 10 and 0 give (0 + 20 + 0) / 4 = 5.
    const PathPoint m{(a.x + 2.0f * b.x + c.x) * 0.25f, (a.y + 2.0f * b.y + c.y) * 0.25f,
                      (a.speed + 2.0f * b.speed + c.speed) * 0.25f};
    // Squares are compared to save the root, so 16 stands for a distance of 4.
    if (SquaredDistance(a, b) > 16.0f) Subdivide(depth - 1, a, Middle(a, b), m);
    m_computed.push_back({m.x, m.y, m.speed, 0.0f});
    if (SquaredDistance(b, c) > 16.0f) Subdivide(depth - 1, m, Middle(b, c), c);
}

void CPath::GetPosition(float position, float* x, float* y, float* speed) const
{
    *x = 0.0f;
    *y = 0.0f;
    *speed = 100.0f;
    const int32_t count = GetComputedCount();
    if (count == 0) return;
    const float t = std::clamp(position, 0.0f, 1.0f);
    const PathComputedPoint* point = nullptr;
    // Both ends are given exactly, without interpolation. A path whose points all coincide has
    // length 0 and gives its first point.
    if (count == 1 || m_length == 0.0f || t == 0.0f) {
        point = &m_computed.front();
    } else if (t == 1.0f) {
        point = &m_computed.back();
    } else {
        // With lengths 0, 5 and 11, position 0.5 gives d = 5.5; i stops at 1 and f is 0.5 / 6,
        // about 0.083.
        const float d = m_length * t;
        // The bound count - 2 keeps i + 1 inside the list even if rounding brings d up to the full
        // length.
        int32_t i = 0;
        while (i < count - 2 && d >= m_computed[static_cast<size_t>(i + 1)].length) ++i;
        const PathComputedPoint& from = m_computed[static_cast<size_t>(i)];
        const PathComputedPoint& to = m_computed[static_cast<size_t>(i + 1)];
        const float span = to.length - from.length;
        // Two entries on the same spot would otherwise divide by zero.
        if (span == 0.0f) {
            point = &from;
        } else {
            const float f = (d - from.length) / span;
            *x = from.x + (to.x - from.x) * f;
            *y = from.y + (to.y - from.y) * f;
            *speed = from.speed + (to.speed - from.speed) * f;
            return;
        }
    }
    *x = point->x;
    *y = point->y;
    *speed = point->speed;
}

// GetX, GetY and GetSpeed each repeat the whole lookup; GetPosition gives all three values for
// one.
float CPath::GetX(float position) const
{
    float x, y, speed;
    GetPosition(position, &x, &y, &speed);
    return x;
}

float CPath::GetY(float position) const
{
    float x, y, speed;
    GetPosition(position, &x, &y, &speed);
    return y;
}

float CPath::GetSpeed(float position) const
{
    float x, y, speed;
    GetPosition(position, &x, &y, &speed);
    return speed;
}
