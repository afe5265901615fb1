// The contact stack: one record per pair of kit fixtures that touched during
// the frame's steps, each holding up to 8 manifolds (one per recorded kit
// contact), popped newest first when the frame's Collision events run. A
// pair whose events can run no code gets no record: its manifolds are only
// counted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class b2Contact;
class b2Fixture;

constexpr int32_t PHYSICS_CONTACT_MANIFOLDS = 8;

// One manifold in world terms, in metres: the normal points from fixture A to B.
struct PhysicsContactManifold {
    int32_t pointCount = 0;
    float normalX = 0.0f, normalY = 0.0f;
    float pointX[2] = {0.0f, 0.0f};
    float pointY[2] = {0.0f, 0.0f};
};

// A solved contact's manifold as the kit keeps it, in the terms of the two
// bodies, with their transforms and shape radii at the moment it was
// recorded: everything its world terms are worked out from. Most records are
// never read, so the world terms wait until a Collision event asks for them.
struct PhysicsContactLocal {
    alignas(8) unsigned char manifold[64];  // the kit's manifold, copied whole
    alignas(8) unsigned char transformA[16];  // the kit's body transforms
    alignas(8) unsigned char transformB[16];
    float radiusA, radiusB;
};

struct PhysicsContactRecord {
    int32_t manifoldCount = 0;
    b2Fixture* fixtureA = nullptr;  // null once the fixture is gone
    b2Fixture* fixtureB = nullptr;
    // Point counts are set as manifolds are recorded; the world terms of a
    // manifold whose bit is set in pending are worked out from the stack's
    // local manifold number local[k] when they are first read.
    PhysicsContactManifold manifolds[PHYSICS_CONTACT_MANIFOLDS];
    int32_t local[PHYSICS_CONTACT_MANIFOLDS] = {};
    uint32_t pending = 0;

    int32_t PointCount() const;
    // The manifold and point that the running index over all points names;
    // false past the last point.
    bool Locate(int32_t index, int32_t* manifold, int32_t* point) const;
};

class PhysicsContactStack {
public:
    // A new frame's contacts: last frame's pairs and manifolds are let go.
    // Records a frame left unpopped (its events cut short by an error) keep
    // the frame going, so that its pairs go on filling them.
    void BeginFrame();
    // Records the contact's current manifold under its fixture pair.
    void Push(b2Contact* contact);
    // The same from a manifold already in world terms.
    void Push(b2Fixture* a, b2Fixture* b, const PhysicsContactManifold& manifold);
    // Counts a manifold of a pair whose events run no code: no record is
    // made, yet a pair past 8 manifolds in a frame is reported as a record's is.
    void Tally(const b2Fixture* a, const b2Fixture* b);
    // The newest record, or null; valid until the next push.
    const PhysicsContactRecord* Pop();
    // Manifold k of a record of this stack in world terms, worked out on the
    // first read.
    const PhysicsContactManifold& World(const PhysicsContactRecord& record, int32_t k) const;
    // Clears every reference to a fixture that is about to go.
    void ForgetFixture(const b2Fixture* fixture);
    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    const PhysicsContactRecord& At(int32_t index) const { return m_records[index]; }

private:
    // A fixture pair met this frame: its record's number, or -1 while it
    // has none (a pair that is only counted, or whose record was popped).
    struct Pair {
        const b2Fixture* a = nullptr;  // both null once either fixture went
        const b2Fixture* b = nullptr;
        uint32_t frame = 0;  // the entry is taken while this is the stack's frame
        int32_t record = -1;
        int32_t counted = 0;  // manifolds counted without a record
    };

    // The pair's record with room for one more manifold, made when the pair
    // has none live; its manifold count is the slot to fill. Null when the
    // record is full (reported).
    PhysicsContactRecord* Slot(b2Fixture* a, b2Fixture* b);
    // The pair's entry in the index, taken when the pair has none.
    Pair& Find(const b2Fixture* a, const b2Fixture* b);
    bool Live(const Pair& pair) const;
    void Rebuild();

    std::unique_ptr<PhysicsContactRecord[]> m_records{new PhysicsContactRecord[10]};
    // The frame's local manifolds in the order pushed, the first
    // m_localCount of them in use; let go with the frame, its size kept.
    std::vector<PhysicsContactLocal> m_locals;
    int32_t m_localCount = 0;
    int32_t m_count = 0;
    int32_t m_capacity = 10;  // grows by 10 records
    int32_t m_stored = 10;    // the records the array holds, m_capacity or more
    // Open-addressed entries by fixture pair, so that a frame's pushes find
    // their pair without walking the stack. An entry of an earlier frame is
    // free, so a new frame empties the index by its number alone.
    std::unique_ptr<Pair[]> m_index;
    int32_t m_indexSize = 0;  // a power of two
    int32_t m_indexUsed = 0;  // entries taken this frame
    uint32_t m_frame = 1;
};
