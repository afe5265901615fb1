// The contact stack and the lookups of the Collision event's points.
#include "runner/physics/physics_contacts.h"

#include <algorithm>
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

namespace {

bool Holds(const PhysicsContactRecord& record, const b2Fixture* a, const b2Fixture* b)
{
    return (record.fixtureA == a && record.fixtureB == b) || (record.fixtureA == b && record.fixtureB == a);
}

// The same slot for (a, b) and (b, a).
uint32_t PairHash(const b2Fixture* a, const b2Fixture* b)
{
    const auto x = reinterpret_cast<uintptr_t>(a);
    const auto y = reinterpret_cast<uintptr_t>(b);
    const uint64_t key =
        (static_cast<uint64_t>(x < y ? x : y) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(x < y ? y : x);
    return static_cast<uint32_t>((key * 0xD6E8FEB86659FD93ull) >> 32);
}

}  // namespace

PhysicsContactRecord* PhysicsContactStack::Find(const b2Fixture* a, const b2Fixture* b)
{
    if (m_indexUsed == 0) return nullptr;
    const uint32_t mask = static_cast<uint32_t>(m_indexSize) - 1;
    for (uint32_t slot = PairHash(a, b) & mask; m_index[slot] >= 0; slot = (slot + 1) & mask) {
        const int32_t i = m_index[slot];
        if (i < m_count && Holds(m_records[i], a, b)) return &m_records[i];
    }
    return nullptr;
}

void PhysicsContactStack::Rebuild(int32_t size)
{
    if (size != m_indexSize) {
        m_index.reset(new int32_t[static_cast<size_t>(size)]);
        m_indexSize = size;
    }
    std::fill_n(m_index.get(), size, -1);
    m_indexUsed = 0;
    for (int32_t i = 0; i < m_count; ++i)
        if (m_records[i].fixtureA != nullptr && m_records[i].fixtureB != nullptr) Index(i);
}

void PhysicsContactStack::Index(int32_t i)
{
    if ((m_indexUsed + 1) * 2 > m_indexSize) {
        // Sized by the live records alone (stale entries are dropped), a
        // quarter full at most; rebuilding indexes this record too.
        int32_t size = 64;
        while ((m_count + 1) * 4 > size) size *= 2;
        Rebuild(size);
        return;
    }
    const PhysicsContactRecord& record = m_records[i];
    const uint32_t mask = static_cast<uint32_t>(m_indexSize) - 1;
    uint32_t slot = PairHash(record.fixtureA, record.fixtureB) & mask;
    while (m_index[slot] >= 0) slot = (slot + 1) & mask;
    m_index[slot] = i;
    ++m_indexUsed;
}

void PhysicsContactStack::Push(b2Fixture* a, b2Fixture* b, const PhysicsContactManifold& manifold)
{
    // A new frame's first push: last frame's entries all name popped records.
    if (m_count == 0 && m_indexUsed > 0) {
        std::fill_n(m_index.get(), m_indexSize, -1);
        m_indexUsed = 0;
    }
    if (PhysicsContactRecord* record = Find(a, b)) {
        if (record->manifoldCount >= PHYSICS_CONTACT_MANIFOLDS) {
            g_DebugConsole->Output("WARNING: Too many manifolds in collision\n");
            return;
        }
        record->manifolds[record->manifoldCount++] = manifold;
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
    Index(m_count - 1);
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
