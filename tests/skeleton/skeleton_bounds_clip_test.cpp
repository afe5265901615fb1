// Bounds of the posed bounding box (an L-shaped polygon) and clipping by a
// clipping attachment.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "runner/skeleton/skeleton.h"
#include "runner/skeleton/skeleton_bounds.h"
#include "runner/skeleton/skeleton_clipper.h"
#include "tools/gamedata/skeleton_fixture.h"

namespace skeleton_bounds_clip_test {

using skeleton_fixture::Loaded;

TEST(SkeletonBounds, PolygonBoxPointAndSegmentTestsMatchTheHandComputedShape)
{
    Loaded loaded;
    ASSERT_NE(loaded.data, nullptr) << loaded.error;
    SkelSkeleton skeleton(*loaded.data);
    skeleton.UpdateWorldTransform();
    SkelBounds bounds;
    bounds.Update(skeleton, true);
    ASSERT_EQ(bounds.Count(), 1);
    // The L at the root (10, 20): 20 wide along the bottom, 5 wide up the left.
    const std::vector<float> polygon = {10, 20, 30, 20, 30, 25, 15, 25, 15, 30, 10, 30};
    EXPECT_EQ(bounds.Polygon(0), polygon);
    EXPECT_EQ(bounds.minX, 10.0f);
    EXPECT_EQ(bounds.minY, 20.0f);
    EXPECT_EQ(bounds.maxX, 30.0f);
    EXPECT_EQ(bounds.maxY, 30.0f);
    const SkelBoundingBoxAttachment* box = bounds.BoundingBox(0);
    struct Case {
        float x, y;
        bool inBox, inPolygon;
    } points[] = {
        {12, 28, true, true},    // up the left arm
        {25, 22, true, true},    // along the bottom arm
        {25, 28, true, false},   // the notch
        {35, 22, false, false},  // right of everything
    };
    for (const Case& c : points) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(bounds.BoxContainsPoint(c.x, c.y), c.inBox);
        EXPECT_EQ(bounds.ContainsPoint(c.x, c.y), c.inPolygon ? box : nullptr);
    }
    struct Segment {
        float x1, y1, x2, y2;
        bool crosses;
    } segments[] = {
        {0, 22, 12, 22, true},    // into the bottom arm from the left
        {20, 27, 28, 29, false},  // inside the notch only
        {20, 27, 20, 10, true},   // down through the bottom arm
        {12, 21, 13, 22, true},   // wholly inside
        {0, 0, 5, 5, false},
    };
    for (const Segment& s : segments) {
        SCOPED_TRACE(testing::Message() << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2);
        EXPECT_EQ(bounds.IntersectsSegment(s.x1, s.y1, s.x2, s.y2), s.crosses ? box : nullptr);
    }
    EXPECT_FALSE(bounds.BoxIntersectsSegment(0, 0, 5, 5));
    EXPECT_TRUE(bounds.BoxIntersectsSegment(0, 22, 12, 22));
}

// A triangle as a sorted set of its corners, for comparisons that ignore order.
std::array<std::pair<float, float>, 3> Corners(const std::vector<float>& v, const std::vector<uint16_t>& t, size_t i)
{
    std::array<std::pair<float, float>, 3> out;
    for (size_t k = 0; k < 3; ++k) {
        const size_t at = static_cast<size_t>(t[i * 3 + k]) * 2;
        out[k] = {std::round(v[at] * 1000.0f) / 1000.0f, std::round(v[at + 1] * 1000.0f) / 1000.0f};
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SkeletonClipper, AQuadClippedByATriangleGivesTheTwoHalvesUnderIt)
{
    Loaded loaded;
    ASSERT_NE(loaded.data, nullptr) << loaded.error;
    SkelSkeleton skeleton(*loaded.data);
    skeleton.UpdateWorldTransform();
    const SkelSlot& clipSlot = *skeleton.FindSlot("clip");
    SkelClipper clipper;
    const auto* clip = static_cast<const SkelClippingAttachment*>(clipSlot.GetAttachment());
    ASSERT_EQ(clipper.ClipStart(clipSlot, clip), 1);
    EXPECT_TRUE(clipper.IsClipping());
    // The quad (0,0)-(10,10) as two triangles, UVs a tenth of the position.
    const float vertices[8] = {0, 0, 10, 0, 10, 10, 0, 10};
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    clipper.ClipTriangles(vertices, 8, triangles, 6, uvs, 2);
    const std::vector<float>& out = clipper.ClippedVertices();
    const std::vector<uint16_t>& tris = clipper.ClippedTriangles();
    ASSERT_EQ(tris.size(), 6u);
    using C = std::array<std::pair<float, float>, 3>;
    EXPECT_EQ(Corners(out, tris, 0), (C{{{0, 0}, {5, 5}, {10, 0}}}));
    EXPECT_EQ(Corners(out, tris, 1), (C{{{0, 0}, {0, 10}, {5, 5}}}));
    for (size_t i = 0; i < out.size(); i += 2) {
        EXPECT_NEAR(clipper.ClippedUVs()[i], out[i] / 10.0f, 1e-5f);
        EXPECT_NEAR(clipper.ClippedUVs()[i + 1], out[i + 1] / 10.0f, 1e-5f);
    }
    // Another slot leaves the clip on; its end slot ends it.
    clipper.ClipEnd(clipSlot);
    EXPECT_TRUE(clipper.IsClipping());
    clipper.ClipEnd(*skeleton.FindSlot("hand"));
    EXPECT_FALSE(clipper.IsClipping());
}

float PieceArea(const std::vector<float>& p)
{
    float area = 0.0f;
    for (size_t i = 0; i < p.size(); i += 2) {
        const size_t j = (i + 2) % p.size();
        area += p[i] * p[j + 1] - p[j] * p[i + 1];
    }
    return area / 2.0f;
}

TEST(SkeletonClipper, AConcaveClockwisePolygonBecomesCounterClockwiseConvexPiecesOfTheSameArea)
{
    // The L of the bounds test, clockwise.
    const std::vector<float> polygon = {0, 0, 0, 10, 5, 10, 5, 5, 20, 5, 20, 0};
    std::vector<std::vector<float>> pieces;
    SkelClipper::Decompose(polygon, &pieces);
    ASSERT_GE(pieces.size(), 2u);
    float total = 0.0f;
    for (const auto& piece : pieces) {
        EXPECT_GT(PieceArea(piece), 0.0f);
        total += PieceArea(piece);
    }
    EXPECT_NEAR(total, 125.0f, 1e-3f);
}

}  // namespace skeleton_bounds_clip_test
