// Clipping of drawn triangles by a clipping attachment: the attachment's
// world polygon is cut into convex pieces (the polygon itself when convex,
// else the triangles of an ear-clipping pass), and every triangle is cut
// against each piece, its UVs carried along.
#pragma once

#include <cstdint>
#include <vector>

class SkelSlot;
class SkelClippingAttachment;

class SkelClipper {
public:
    // Starts clipping by the attachment (posed by the slot's bone); nothing
    // when already clipping. Answers the number of convex pieces.
    int32_t ClipStart(const SkelSlot& slot, const SkelClippingAttachment* clip);
    // Ends clipping when the slot is the attachment's end slot.
    void ClipEnd(const SkelSlot& slot);
    // Ends clipping now.
    void ClipEnd();
    bool IsClipping() const { return m_clip != nullptr; }

    // Clips the triangles (indexes into `vertices`, x and y `stride` floats
    // apart; the same for `uvs`) into ClippedVertices/UVs/Triangles.
    void ClipTriangles(const float* vertices, int32_t verticesLength, const uint16_t* triangles,
                       int32_t trianglesLength, const float* uvs, int32_t stride);

    const std::vector<float>& ClippedVertices() const { return m_vertices; }  // x, y pairs
    const std::vector<float>& ClippedUVs() const { return m_uvs; }
    const std::vector<uint16_t>& ClippedTriangles() const { return m_triangles; }
    // The convex pieces: x, y pairs, counter-clockwise.
    const std::vector<std::vector<float>>& ConvexPolygons() const { return m_pieces; }

    // Cuts a simple polygon (x, y pairs) into convex pieces.
    static void Decompose(const std::vector<float>& polygon, std::vector<std::vector<float>>* pieces);

private:
    const SkelClippingAttachment* m_clip = nullptr;
    std::vector<float> m_world;
    std::vector<std::vector<float>> m_pieces;
    std::vector<float> m_vertices, m_uvs;
    std::vector<uint16_t> m_triangles;
    std::vector<float> m_work, m_next;  // reused by every cut
};
