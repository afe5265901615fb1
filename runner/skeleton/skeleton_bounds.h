// The posed skeleton's bounding-box attachments as world polygons, with
// their combined box, for hit tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SkelSkeleton;
class SkelBoundingBoxAttachment;

class SkelBounds {
public:
    // The polygons of every slot showing a bounding box; the combined box too
    // when `updateBox` (else it is left as it was).
    void Update(const SkelSkeleton& skeleton, bool updateBox);

    bool BoxContainsPoint(float x, float y) const;
    // Whether the segment meets the combined box (a quick test before the polygons).
    bool BoxIntersectsSegment(float x1, float y1, float x2, float y2) const;
    // The first bounding box whose polygon holds the point, else null.
    const SkelBoundingBoxAttachment* ContainsPoint(float x, float y) const;
    // The first bounding box whose polygon the segment crosses or lies in, else null.
    const SkelBoundingBoxAttachment* IntersectsSegment(float x1, float y1, float x2, float y2) const;

    static bool PolygonContainsPoint(const std::vector<float>& polygon, float x, float y);
    static bool PolygonIntersectsSegment(const std::vector<float>& polygon, float x1, float y1, float x2, float y2);

    int32_t Count() const { return m_count; }
    const std::vector<float>& Polygon(int32_t i) const { return m_polygons[static_cast<size_t>(i)]; }
    // For callers that move the posed polygons (turning them about a point).
    std::vector<float>& Polygon(int32_t i) { return m_polygons[static_cast<size_t>(i)]; }
    const SkelBoundingBoxAttachment* BoundingBox(int32_t i) const { return m_boxes[static_cast<size_t>(i)]; }

    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;

private:
    // Kept between updates so a steady pose allocates nothing.
    std::vector<std::vector<float>> m_polygons;
    std::vector<const SkelBoundingBoxAttachment*> m_boxes;
    int32_t m_count = 0;
};
