// Fixture definitions: shapes, points with the polygon's convexity check,
// and the table that keeps them by id.
#include <map>
#include <memory>

#include "runner/core/error/error.h"
#include "runner/physics/physics_world.h"

namespace {

// Holds fixture definitions by id and fills in their shape data. A Set method picks the shape and
// discards earlier points; AddPoint then extends polygons and chains only. The table owns what
// PhysicsFixture_Create makes, so pointers from Create and Find last until that entry is deleted
// or the table is cleared.
std::map<int32_t, std::unique_ptr<CPhysicsFixture>> s_fixtures;
int32_t s_lastFixtureId = 0;

}  // namespace

void CPhysicsFixture::ClearShape(PhysicsShapeKind shape, int32_t capacity)
{
    m_shape = shape;
    m_pointCount = 0;
    m_pointCapacity = capacity;
    // Circles and boxes pass 0 and hold no array, as their sizes live in plain fields.
    m_points.reset(capacity > 0 ? new PhysicsVec[static_cast<size_t>(capacity)] : nullptr);
}

void CPhysicsFixture::Grow(int32_t capacity)
{
    std::unique_ptr<PhysicsVec[]> grown(new PhysicsVec[static_cast<size_t>(capacity)]);
    // Copies before the old array is let go; capacity must be at least m_pointCount.
    for (int32_t i = 0; i < m_pointCount; ++i) grown[i] = m_points[i];
    m_points = std::move(grown);
    m_pointCapacity = capacity;
}

void CPhysicsFixture::SetCircleShape(float r)
{
    ClearShape(PHYSICS_SHAPE_CIRCLE, 0);
    radius = r;
}

void CPhysicsFixture::SetBoxShape(float w, float h)
{
    ClearShape(PHYSICS_SHAPE_BOX, 0);
    halfWidth = w;
    halfHeight = h;
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2)
{
    ClearShape(PHYSICS_SHAPE_EDGE, 2);
    m_points[0] = {x1, y1};
    m_points[1] = {x2, y2};
    m_pointCount = 2;
}

// Room for 8 matches the limit in AddPoint, so a polygon never needs Grow.
void CPhysicsFixture::SetPolygonShape() { ClearShape(PHYSICS_SHAPE_POLYGON, 8); }

void CPhysicsFixture::SetChainShape(bool closed)
{
    ClearShape(PHYSICS_SHAPE_CHAIN, 8);
    loop = closed;
}

bool CPhysicsFixture::AddPoint(float x, float y)
{
    switch (m_shape) {
    case PHYSICS_SHAPE_NONE: Error_Show("physics_fixture_add_point called without shape having been set"); return false;
    case PHYSICS_SHAPE_POLYGON: {
        // A ninth point is refused without a message.
        if (m_pointCount >= 8) return false;
        m_points[m_pointCount++] = {x, y};
        if (m_pointCount < 3) return true;
        // Clockwise on screen (y down): every other point lies on the inner
        // side of every edge.
        for (int32_t i = 0; i < m_pointCount; ++i) {
            const PhysicsVec a = m_points[i];
            const PhysicsVec b = m_points[(i + 1) % m_pointCount];
            const float dx = b.x - a.x;
            const float dy = b.y - a.y;
            for (int32_t j = 0; j < m_pointCount; ++j) {
                if (j == i || j == (i + 1) % m_pointCount) continue;
                const PhysicsVec p = m_points[j];
                // The cross product of edge and point: for (0,0), (10,0), (10,10) the first edge
                // gives 10 * 10 - 10 * 0 = 100 and passes. The small negative bound lets points in
                // line with an edge through.
                if ((p.y - a.y) * dx - (p.x - a.x) * dy <= -0.00001f) {
                    Error_Show("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", id);
                    return false;
                }
            }
        }
        return true;
    }
    case PHYSICS_SHAPE_CHAIN:
        // Grows by half: 8, 12, 18, 27. The start of 8 matters, since 1 * 3 / 2 would stay 1.
        if (m_pointCount == m_pointCapacity) Grow(m_pointCount * 3 / 2);
        m_points[m_pointCount++] = {x, y};
        return true;
    default: return false;
    }
}

CPhysicsFixture* PhysicsFixture_Create()
{
    auto fixture = std::make_unique<CPhysicsFixture>();
    fixture->id = ++s_lastFixtureId;
    CPhysicsFixture* made = fixture.get();
    s_fixtures[made->id] = std::move(fixture);
    return made;
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id)
{
    const auto found = s_fixtures.find(id);
    return found != s_fixtures.end() ? found->second.get() : nullptr;
}

bool PhysicsFixture_Delete(int32_t id) { return s_fixtures.erase(id) != 0; }

void PhysicsFixtureTable_Clear() { s_fixtures.clear(); }

// Kept out of the table: the caller owns it and gives it back through Physics_ReleaseFixture.
CPhysicsFixture* Physics_CreateFixture() { return new CPhysicsFixture(); }

void Physics_ReleaseFixture(CPhysicsFixture* fixture) { delete fixture; }

// Clear the table first, or the next Create would replace and destroy the fixture still held under
// id 1.
void PhysicsFixture_ResetIds() { s_lastFixtureId = 0; }
