/*
 * Clips triangles to a polygon that may be concave, by cutting them against convex pieces of it.
 * ClipStart poses the polygon and splits it, ClipTriangles can then run for each batch drawn, and
 * ClipEnd drops the pieces and the last output. The pieces are counter-clockwise, so "inside"
 * means left of each edge throughout. The output holds one batch at a time and must be read before
 * the next call.
 */
#include "runner/skeleton/skeleton_clipper.h"

#include <cmath>

#include "runner/skeleton/skeleton.h"

namespace {

// Shoelace sum, positive for counter-clockwise with y up. The corners (0, 0), (4, 0), (4, 3) add 0
// + 12 + 0, an area of 6.
float ClipSignedArea(const std::vector<float>& polygon)
{
    float area = 0.0f;
    const size_t n = polygon.size();
    for (size_t i = 0; i + 1 < n; i += 2) {
        const size_t j = (i + 2) % n;
        area += polygon[i] * polygon[j + 1] - polygon[j] * polygon[i + 1];
    }
    return area / 2.0f;
}

// Reverses the vertex order in place, swapping x and y alike so that pairs stay together.
void ClipMakeCounterClockwise(std::vector<float>* polygon)
{
    if (ClipSignedArea(*polygon) >= 0.0f) return;
    const size_t n = polygon->size() / 2;
    for (size_t i = 0; i < n / 2; ++i) {
        std::swap((*polygon)[i * 2], (*polygon)[(n - 1 - i) * 2]);
        std::swap((*polygon)[i * 2 + 1], (*polygon)[(n - 1 - i) * 2 + 1]);
    }
}

// Which side of a->b the point p lies on: above 0 left (inside for a
// counter-clockwise polygon).
float ClipSide(float ax, float ay, float bx, float by, float px, float py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Convex when no corner turns right; corners on a straight line are accepted. This looks at turns
// alone, so it relies on a polygon that does not cross itself.
bool ClipIsConvex(const std::vector<float>& polygon)
{
    const size_t n = polygon.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n, k = (i + 2) % n;
        if (ClipSide(polygon[i * 2], polygon[i * 2 + 1], polygon[j * 2], polygon[j * 2 + 1], polygon[k * 2],
                     polygon[k * 2 + 1]) < 0.0f)
            return false;
    }
    return true;
}

}  // namespace

void SkelClipper::Decompose(const std::vector<float>& source, std::vector<std::vector<float>>* pieces)
{
    pieces->clear();
    std::vector<float> polygon = source;
    // Must come before the convexity and ear tests, which take a left turn as an outward corner.
    // It works on a copy, so the source keeps its order.
    ClipMakeCounterClockwise(&polygon);
    if (polygon.size() < 6) return;
    if (ClipIsConvex(polygon)) {
        pieces->push_back(polygon);
        return;
    }
    // Ear clipping: cut off a convex corner holding no other vertex until a triangle is left.
    std::vector<size_t> left;
    for (size_t i = 0; i < polygon.size() / 2; ++i) left.push_back(i);
    // These take a position in left, not a vertex number, so neighbours stay right after an erase.
    auto x = [&](size_t i) { return polygon[left[i] * 2]; };
    auto y = [&](size_t i) { return polygon[left[i] * 2 + 1]; };
    while (left.size() > 3) {
        const size_t n = left.size();
        bool cut = false;
        for (size_t i = 0; i < n && !cut; ++i) {
            const size_t p = (i + n - 1) % n, q = (i + 1) % n;
            // An inward or straight corner cannot be an ear.
            if (ClipSide(x(p), y(p), x(i), y(i), x(q), y(q)) <= 0.0f) continue;
            bool holds = false;
            for (size_t k = 0; k < n && !holds; ++k) {
                if (k == p || k == i || k == q) continue;
                // A vertex on the triangle's border counts as held too.
                holds = ClipSide(x(p), y(p), x(i), y(i), x(k), y(k)) >= 0.0f &&
                        ClipSide(x(i), y(i), x(q), y(q), x(k), y(k)) >= 0.0f &&
                        ClipSide(x(q), y(q), x(p), y(p), x(k), y(k)) >= 0.0f;
            }
            if (holds) continue;
            pieces->push_back({x(p), y(p), x(i), y(i), x(q), y(q)});
            // One vertex goes per ear, so a simple polygon of 5 corners yields 2 ears and the last
            // triangle, 3 pieces.
            left.erase(left.begin() + static_cast<long>(i));
            cut = true;
        }
        if (!cut) break;  // not a simple polygon: keep what was cut
    }
    if (left.size() == 3) pieces->push_back({x(0), y(0), x(1), y(1), x(2), y(2)});
}

// A result of 0 can mean that clipping by an earlier attachment is still under way, so IsClipping
// is the test for the state. The polygon is posed once here; later bone movement does not change
// it.
int32_t SkelClipper::ClipStart(const SkelSlot& slot, const SkelClippingAttachment* clip)
{
    if (m_clip != nullptr || clip == nullptr) return 0;
    m_world.resize(static_cast<size_t>(clip->worldVerticesLength));
    clip->ComputeWorldVertices(slot, 0, clip->worldVerticesLength, m_world.data(), 0, 2);
    Decompose(m_world, &m_pieces);
    if (m_pieces.empty()) return 0;
    // Set after the empty check, so a polygon without pieces leaves clipping off.
    m_clip = clip;
    return static_cast<int32_t>(m_pieces.size());
}

// Meant to be called with a slot once it is drawn, since the end slot itself is still clipped.
void SkelClipper::ClipEnd(const SkelSlot& slot)
{
    if (m_clip != nullptr && m_clip->endSlot == slot.data.index) ClipEnd();
}

void SkelClipper::ClipEnd()
{
    m_clip = nullptr;
    m_pieces.clear();
    m_vertices.clear();
    m_uvs.clear();
    m_triangles.clear();
}

void SkelClipper::ClipTriangles(const float* vertices, int32_t verticesLength, const uint16_t* triangles,
                                int32_t trianglesLength, const float* uvs, int32_t stride)
{
    m_vertices.clear();
    m_uvs.clear();
    m_triangles.clear();
    // A vertex takes stride floats, so 32 floats at stride 8 hold 4 vertices. Triangles with an
    // index past that are skipped whole.
    const int32_t vertexCount = stride > 0 ? verticesLength / stride : 0;
    for (int32_t t = 0; t + 2 < trianglesLength; t += 3) {
        float px[3], py[3], pu[3], pv[3];
        bool bad = false;
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t index = triangles[t + k];
            if (index >= vertexCount) bad = true;
            const size_t at = static_cast<size_t>(index) * static_cast<size_t>(stride);
            if (bad) break;
            px[k] = vertices[at], py[k] = vertices[at + 1], pu[k] = uvs[at], pv[k] = uvs[at + 1];
        }
        if (bad) continue;
        // Barycentric coordinates carry the UVs to the cut points.
        const float d = (py[1] - py[2]) * (px[0] - px[2]) + (px[2] - px[1]) * (py[0] - py[2]);
        if (d == 0.0f) continue;
        // A triangle reaching over several pieces gives a separate polygon for each.
        for (const auto& piece : m_pieces) {
            m_work.assign({px[0], py[0], px[1], py[1], px[2], py[2]});
            // Cut by each edge of the piece, keeping its left side.
            const size_t edges = piece.size() / 2;
            for (size_t e = 0; e < edges && m_work.size() >= 6; ++e) {
                const float ax = piece[e * 2], ay = piece[e * 2 + 1];
                const float bx = piece[((e + 1) % edges) * 2], by = piece[((e + 1) % edges) * 2 + 1];
                m_next.clear();
                const size_t n = m_work.size() / 2;
                // Points within a ten-thousandth of a unit of the edge count as on it.
                const float tolerance = 1e-4f * std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
                for (size_t i = 0; i < n; ++i) {
                    const size_t j = (i + 1) % n;
                    const float sx = m_work[i * 2], sy = m_work[i * 2 + 1], ex = m_work[j * 2], ey = m_work[j * 2 + 1];
                    float sideS = ClipSide(ax, ay, bx, by, sx, sy), sideE = ClipSide(ax, ay, bx, by, ex, ey);
                    // ClipSide grows with the edge's length, hence the length in the tolerance.
                    // Snapping to 0 keeps a near point as it is and adds no cut point beside it.
                    if (std::fabs(sideS) <= tolerance) sideS = 0.0f;
                    if (std::fabs(sideE) <= tolerance) sideE = 0.0f;
                    if (sideS >= 0.0f) m_next.insert(m_next.end(), {sx, sy});
                    if ((sideS > 0.0f && sideE < 0.0f) || (sideS < 0.0f && sideE > 0.0f)) {
                        // The share of the way from start to end where the side reaches 0: sides
                        // of 3 and -1 give 3 / 4 = 0.75.
                        const float f = sideS / (sideS - sideE);
                        m_next.insert(m_next.end(), {sx + (ex - sx) * f, sy + (ey - sy) * f});
                    }
                }
                m_work.swap(m_next);
            }
            if (m_work.size() < 6) continue;
            // Indexes count from this polygon's first vertex in the output, which is packed as x,
            // y pairs whatever the input stride.
            const auto first = static_cast<uint16_t>(m_vertices.size() / 2);
            const size_t n = m_work.size() / 2;
            for (size_t i = 0; i < n; ++i) {
                const float x = m_work[i * 2], y = m_work[i * 2 + 1];
                // The weights of the triangle's corners at this point. At corner 0 they are 1, 0
                // and 0, which gives back its own UV.
                const float a = ((py[1] - py[2]) * (x - px[2]) + (px[2] - px[1]) * (y - py[2])) / d;
                const float b = ((py[2] - py[0]) * (x - px[2]) + (px[0] - px[2]) * (y - py[2])) / d;
                const float c = 1.0f - a - b;
                m_vertices.insert(m_vertices.end(), {x, y});
                m_uvs.insert(m_uvs.end(), {pu[0] * a + pu[1] * b + pu[2] * c, pv[0] * a + pv[1] * b + pv[2] * c});
            }
            // The cut polygon is convex, so a fan from its first vertex fills it: 5 vertices make
            // 3 triangles.
            for (size_t i = 1; i + 1 < n; ++i)
                m_triangles.insert(m_triangles.end(), {first, static_cast<uint16_t>(first + i),
                                                       static_cast<uint16_t>(first + i + 1)});
        }
    }
}
