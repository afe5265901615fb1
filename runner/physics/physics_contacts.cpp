// The contact stack and the lookups of the Collision event's points.
#include "runner/physics/physics_contacts.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cstring>
#include <type_traits>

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

const PhysicsContactManifold& PhysicsContactStack::World(const PhysicsContactRecord& record, int32_t k) const
{
    // Every record is the stack's own, made writable: this fills in its cache.
    auto& own = const_cast<PhysicsContactRecord&>(record);
    PhysicsContactManifold& manifold = own.manifolds[k];
    const uint32_t bit = 1u << k;
    if ((own.pending & bit) == 0) return manifold;
    own.pending &= ~bit;
    // The kit's own sums on the manifold and transforms it had: the figures
    // are those the kit would have given when the contact was recorded.
    const PhysicsContactLocal& local = m_locals[static_cast<size_t>(own.local[k])];
    b2Manifold kit;
    std::memcpy(&kit, local.manifold, sizeof kit);
    b2Transform transformA;
    std::memcpy(&transformA, local.transformA, sizeof transformA);
    b2Transform transformB;
    std::memcpy(&transformB, local.transformB, sizeof transformB);
    b2WorldManifold world;
    world.normal.SetZero();
    world.points[0].SetZero();
    world.points[1].SetZero();
    world.Initialize(&kit, transformA, local.radiusA, transformB, local.radiusB);
    manifold.normalX = world.normal.x;
    manifold.normalY = world.normal.y;
    for (int32_t i = 0; i < 2; ++i) {
        manifold.pointX[i] = world.points[i].x;
        manifold.pointY[i] = world.points[i].y;
    }
    return manifold;
}

void PhysicsContactStack::Push(b2Contact* contact)
{
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    PhysicsContactRecord* record = Slot(fixtureA, fixtureB);
    if (record == nullptr) return;
    const int32_t k = record->manifoldCount++;
    const b2Manifold* kit = contact->GetManifold();
    record->manifolds[k].pointCount = kit->pointCount;
    record->pending |= 1u << k;
    if (static_cast<size_t>(m_localCount) == m_locals.size()) m_locals.resize(std::max<size_t>(64, 2 * m_locals.size()));
    record->local[k] = m_localCount;
    PhysicsContactLocal& local = m_locals[static_cast<size_t>(m_localCount++)];
    std::memcpy(local.manifold, kit, sizeof *kit);
    std::memcpy(local.transformA, &fixtureA->GetBody()->GetTransform(), sizeof(b2Transform));
    std::memcpy(local.transformB, &fixtureB->GetBody()->GetTransform(), sizeof(b2Transform));
    local.radiusA = fixtureA->GetShape()->m_radius;
    local.radiusB = fixtureB->GetShape()->m_radius;
}

namespace {

static_assert(sizeof(b2Manifold) == sizeof(PhysicsContactLocal::manifold) &&
                  sizeof(b2Transform) == sizeof(PhysicsContactLocal::transformA),
              "a recorded manifold holds the kit's manifold and transforms as they are");
static_assert(std::is_trivially_copyable_v<b2Manifold> && std::is_trivially_copyable_v<b2Transform>);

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

void TooManyManifolds() { g_DebugConsole->Output("WARNING: Too many manifolds in collision\n"); }

}  // namespace

void PhysicsContactStack::BeginFrame()
{
    if (m_count > 0) return;
    m_indexUsed = 0;
    m_localCount = 0;
    if (++m_frame != 0) return;
    // Once in 2^32 frames the numbers come round: every entry is freed by hand.
    for (int32_t i = 0; i < m_indexSize; ++i) m_index[i].frame = 0;
    m_frame = 1;
}

bool PhysicsContactStack::Live(const Pair& pair) const
{
    if (pair.frame != m_frame || pair.a == nullptr) return false;
    if (pair.counted > 0) return true;
    return pair.record >= 0 && pair.record < m_count && Holds(m_records[pair.record], pair.a, pair.b);
}

// Sized by the live entries alone (those of popped records and gone
// fixtures are dropped), a quarter full at most.
void PhysicsContactStack::Rebuild()
{
    int32_t live = 0;
    for (int32_t i = 0; i < m_indexSize; ++i) live += Live(m_index[i]) ? 1 : 0;
    int32_t size = 64;
    while ((live + 1) * 4 > size) size *= 2;
    std::unique_ptr<Pair[]> old = std::move(m_index);
    const int32_t oldSize = m_indexSize;
    m_index.reset(new Pair[static_cast<size_t>(size)]);
    m_indexSize = size;
    m_indexUsed = 0;
    const uint32_t mask = static_cast<uint32_t>(size) - 1;
    for (int32_t i = 0; i < oldSize; ++i) {
        const Pair& pair = old[i];
        if (!Live(pair)) continue;
        uint32_t slot = PairHash(pair.a, pair.b) & mask;
        while (m_index[slot].frame == m_frame) slot = (slot + 1) & mask;
        m_index[slot] = pair;
        ++m_indexUsed;
    }
}

PhysicsContactStack::Pair& PhysicsContactStack::Find(const b2Fixture* a, const b2Fixture* b)
{
    // Room for one more entry first, so the search below ends on a free one.
    if ((m_indexUsed + 1) * 2 > m_indexSize) Rebuild();
    const uint32_t mask = static_cast<uint32_t>(m_indexSize) - 1;
    for (uint32_t slot = PairHash(a, b) & mask;; slot = (slot + 1) & mask) {
        Pair& pair = m_index[slot];
        if (pair.frame != m_frame) {
            pair = Pair{a, b, m_frame, -1, 0};
            ++m_indexUsed;
            return pair;
        }
        if ((pair.a == a && pair.b == b) || (pair.a == b && pair.b == a)) return pair;
    }
}

PhysicsContactRecord* PhysicsContactStack::Slot(b2Fixture* a, b2Fixture* b)
{
    Pair& pair = Find(a, b);
    if (pair.record >= 0 && pair.record < m_count && Holds(m_records[pair.record], a, b)) {
        PhysicsContactRecord& record = m_records[pair.record];
        if (record.manifoldCount >= PHYSICS_CONTACT_MANIFOLDS) {
            TooManyManifolds();
            return nullptr;
        }
        return &record;
    }
    if (m_count == m_capacity) {
        // Ten more records; the array under them doubles, so that a world
        // whose contacts come by the hundred is not copied tens of times.
        m_capacity += 10;
        if (m_capacity > m_stored) {
            const int32_t stored = std::max(m_capacity, 2 * m_stored);
            std::unique_ptr<PhysicsContactRecord[]> grown(new PhysicsContactRecord[static_cast<size_t>(stored)]);
            std::copy_n(m_records.get(), m_count, grown.get());
            m_records = std::move(grown);
            m_stored = stored;
        }
    }
    pair.record = m_count;
    PhysicsContactRecord& record = m_records[m_count++];
    record.manifoldCount = 0;
    record.pending = 0;
    record.fixtureA = a;
    record.fixtureB = b;
    return &record;
}

void PhysicsContactStack::Tally(const b2Fixture* a, const b2Fixture* b)
{
    Pair& pair = Find(a, b);
    if (++pair.counted > PHYSICS_CONTACT_MANIFOLDS) TooManyManifolds();
}

void PhysicsContactStack::Push(b2Fixture* a, b2Fixture* b, const PhysicsContactManifold& manifold)
{
    PhysicsContactRecord* record = Slot(a, b);
    if (record == nullptr) return;
    record->pending &= ~(1u << record->manifoldCount);
    record->manifolds[record->manifoldCount++] = manifold;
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
    // The entry stays taken (its search chain holds), matching no pair: a
    // fixture made later at the same address starts its count anew.
    for (int32_t i = 0; i < m_indexSize; ++i) {
        Pair& pair = m_index[i];
        if (pair.a == fixture || pair.b == fixture) pair.a = pair.b = nullptr;
    }
}
