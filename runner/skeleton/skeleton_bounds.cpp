/*
 * Poses the bounding-box attachments of a skeleton into world polygons and answers point and
 * segment queries against them. Update must run first and again after the pose changes, since the
 * queries read its stored results. The combined box is a cheap first test that callers make
 * themselves; the polygon queries do not consult it. Polygons and their attachments sit in
 * parallel arrays in slot order, of which just the first m_count entries are current.
 */
#include "runner/skeleton/skeleton_bounds.h"

#include <algorithm>
#include <cfloat>

#include "runner/skeleton/skeleton.h"

void SkelBounds::Update(const SkelSkeleton& skeleton, bool updateBox)
{
    m_count = 0;
    float lowX = FLT_MAX, lowY = FLT_MAX, highX = -FLT_MAX, highY = -FLT_MAX;
    for (const auto& slot : skeleton.slots) {
        const SkelAttachment* attachment = slot->GetAttachment();
        if (attachment == nullptr || attachment->kind != SKEL_ATTACHMENT_BOUNDING_BOX) continue;
        const auto* box = static_cast<const SkelBoundingBoxAttachment*>(attachment);
        // Grows both arrays together and before the reference below is taken, as growth could move
        // the polygons. Entries from earlier, larger poses stay for reuse.
        if (static_cast<size_t>(m_count) == m_polygons.size()) {
            m_polygons.emplace_back();
            m_boxes.push_back(nullptr);
        }
        std::vector<float>& polygon = m_polygons[static_cast<size_t>(m_count)];
        m_boxes[static_cast<size_t>(m_count)] = box;
        ++m_count;
        polygon.resize(static_cast<size_t>(box->worldVerticesLength));
        box->ComputeWorldVertices(*slot, 0, box->worldVerticesLength, polygon.data(), 0, 2);
        for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
            lowX = std::min(lowX, polygon[i]);
            lowY = std::min(lowY, polygon[i + 1]);
            highX = std::max(highX, polygon[i]);
            highY = std::max(highY, polygon[i + 1]);
        }
    }
    if (!updateBox) return;
    if (m_count == 0) {
        minX = minY = maxX = maxY = 0.0f;
        return;
    }
    // Reached with at least one polygon; with none the box is set to zeros above.
    minX = lowX;
    minY = lowY;
    maxX = highX;
    maxY = highY;
}

bool SkelBounds::BoxContainsPoint(float x, float y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }

bool SkelBounds::BoxIntersectsSegment(float x1, float y1, float x2, float y2) const
{
    // Both ends on or beyond the same side means the segment cannot pass through the inside.
    if ((x1 <= minX && x2 <= minX) || (y1 <= minY && y2 <= minY) || (x1 >= maxX && x2 >= maxX) ||
        (y1 >= maxY && y2 >= maxY))
        return false;
    if (BoxContainsPoint(x1, y1) || BoxContainsPoint(x2, y2)) return true;
    // The segment's line against each edge of the box.
    const float m = x2 != x1 ? (y2 - y1) / (x2 - x1) : 0.0f;
    if (x2 != x1) {
        // No check that the crossing lies between the ends is needed: past the edge where it
        // leaves the box, the line stays on that edge's outer side, and two ends there were
        // rejected above.
        const float atMin = m * (minX - x1) + y1;
        if (atMin > minY && atMin < maxY) return true;
        const float atMax = m * (maxX - x1) + y1;
        if (atMax > minY && atMax < maxY) return true;
    }
    if (y2 != y1) {
        const float n = (x2 - x1) / (y2 - y1);
        const float atMin = n * (minY - y1) + x1;
        if (atMin > minX && atMin < maxX) return true;
        const float atMax = n * (maxY - y1) + x1;
        if (atMax > minX && atMax < maxX) return true;
    }
    return false;
}

bool SkelBounds::PolygonContainsPoint(const std::vector<float>& polygon, float x, float y)
{
    // Even-odd rule: count the edges a ray to the left crosses.
    bool inside = false;
    const size_t n = polygon.size() & ~static_cast<size_t>(1);
    if (n < 6) return false;
    for (size_t i = 0, j = n - 2; i < n; j = i, i += 2) {
        const float xi = polygon[i], yi = polygon[i + 1], xj = polygon[j], yj = polygon[j + 1];
        // One end counts as strictly below and the other as at or above, so a vertex level with
        // the point is not counted twice. Level edges never pass, so yj - yi is not zero. In a
        // square from 0 to 10, the point (5, 5) crosses just the edge at x = 0 and is inside.
        if ((yi < y && yj >= y) || (yj < y && yi >= y))
            if (xi + (y - yi) / (yj - yi) * (xj - xi) < x) inside = !inside;
    }
    return inside;
}

bool SkelBounds::PolygonIntersectsSegment(const std::vector<float>& polygon, float x1, float y1, float x2, float y2)
{
    const size_t n = polygon.size() & ~static_cast<size_t>(1);
    if (n < 6) return false;
    const float dx = x2 - x1, dy = y2 - y1;
    for (size_t i = 0, j = n - 2; i < n; j = i, i += 2) {
        const float ax = polygon[j], ay = polygon[j + 1], bx = polygon[i], by = polygon[i + 1];
        const float ex = bx - ax, ey = by - ay;
        const float denominator = dx * ey - dy * ex;
        if (denominator == 0.0f) continue;  // parallel
        // The crossing's place along the segment (t) and along the edge (u). For the segment (5,
        // 5) to (15, 5) and the edge (10, 0) to (10, 10) the denominator is 100 and both are 0.5,
        // a hit at (10, 5).
        const float t = ((ax - x1) * ey - (ay - y1) * ex) / denominator;
        const float u = ((ax - x1) * dy - (ay - y1) * dx) / denominator;
        if (t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f) return true;
    }
    // With no edge crossed the segment is wholly in or wholly out, so one end decides. A
    // zero-length segment also ends up here.
    return PolygonContainsPoint(polygon, x1, y1);
}

const SkelBoundingBoxAttachment* SkelBounds::ContainsPoint(float x, float y) const
{
    // Stops at m_count, as later entries may be left from an earlier pose. Where polygons overlap,
    // the earlier slot wins.
    for (int32_t i = 0; i < m_count; ++i)
        if (PolygonContainsPoint(m_polygons[static_cast<size_t>(i)], x, y)) return m_boxes[static_cast<size_t>(i)];
    return nullptr;
}

const SkelBoundingBoxAttachment* SkelBounds::IntersectsSegment(float x1, float y1, float x2, float y2) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (PolygonIntersectsSegment(m_polygons[static_cast<size_t>(i)], x1, y1, x2, y2))
            return m_boxes[static_cast<size_t>(i)];
    return nullptr;
}
