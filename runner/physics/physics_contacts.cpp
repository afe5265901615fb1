// The contact stack and the lookups of the Collision event's points.
#include "runner/physics/physics_contacts.h"

#include <box2d/box2d.h>

#include "runner/core/console.h"

int32_t PhysicsContactRecord::PointCount() const
{
    int32_t total = 0;
    for (int32_t i = 0; i < manifoldCount; ++i) total += manifolds[i].pointCount;
    return total;
}

bool PhysicsContactRecord::Locate(int32_t index, int32_t* manifold, int32_t* point) const
{
    if (index < 0) return false;
    int32_t before = 0;
    for (int32_t i = 0; i < manifoldCount; ++i) {
        const int32_t total = before + manifolds[i].pointCount;
        if (total > index) {
            *manifold = i;
            *point = index - before;
            return true;
        }
        before = total;
    }
    return false;
}

void PhysicsContactStack::Push(b2Contact* contact)
{
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    PhysicsContactManifold manifold;
    manifold.pointCount = contact->GetManifold()->pointCount;
    manifold.normalX = world.normal.x;
    manifold.normalY = world.normal.y;
    for (int32_t i = 0; i < 2; ++i) {
        manifold.pointX[i] = world.points[i].x;
        manifold.pointY[i] = world.points[i].y;
    }
    Push(contact->GetFixtureA(), contact->GetFixtureB(), manifold);
}

void PhysicsContactStack::Push(b2Fixture* a, b2Fixture* b, const PhysicsContactManifold& manifold)
{
    for (int32_t i = 0; i < m_count; ++i) {
        PhysicsContactRecord& record = m_records[i];
        if (!((record.fixtureA == a && record.fixtureB == b) || (record.fixtureA == b && record.fixtureB == a)))
            continue;
        if (record.manifoldCount >= PHYSICS_CONTACT_MANIFOLDS) {
            g_DebugConsole->Output("WARNING: Too many manifolds in collision\n");
            return;
        }
        record.manifolds[record.manifoldCount++] = manifold;
        return;
    }
    if (m_count == m_capacity) {
        const int32_t capacity = m_capacity + 10;
        std::unique_ptr<PhysicsContactRecord[]> grown(new PhysicsContactRecord[static_cast<size_t>(capacity)]);
        for (int32_t i = 0; i < m_count; ++i) grown[i] = m_records[i];
        m_records = std::move(grown);
        m_capacity = capacity;
    }
    PhysicsContactRecord& record = m_records[m_count++];
    record.manifoldCount = 1;
    record.fixtureA = a;
    record.fixtureB = b;
    record.manifolds[0] = manifold;
}

const PhysicsContactRecord* PhysicsContactStack::Pop()
{
    if (m_count <= 0) return nullptr;
    return &m_records[--m_count];
}

void PhysicsContactStack::ForgetFixture(const b2Fixture* fixture)
{
    // Popped records too: one may be the event's current contact.
    for (int32_t i = 0; i < m_capacity; ++i) {
        PhysicsContactRecord& record = m_records[i];
        if (record.fixtureA == fixture) record.fixtureA = nullptr;
        if (record.fixtureB == fixture) record.fixtureB = nullptr;
    }
}
