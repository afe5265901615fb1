// The world's particles: single particles and particle groups (blobs filling
// a shape), over a small solver of our own. Lengths are metres, angles
// radians, as in the kit.
//
// Storage is a structure of arrays in index order; a group's particles are
// contiguous and the group keeps its first index and count. Indexes shift
// down when particles are removed (at the start of a step).
//
// What the solver does each step:
// - removes particles carrying the zombie bit (0x2);
// - moves the others by gravity times the gravity scale, slowed by the
//   damping (speed scaled by max(0, 1 - damping * dt));
// - in a few rounds, keeps neighbours at least the lattice stride apart and
//   evens out a share of their relative motion (viscosity), and pushes
//   particles out of the kit's fixtures (sensors excepted), found through the
//   kit's broad phase and measured with its distance routine, the fixture's
//   friction slowing what slides along it. This is position based: the
//   velocities follow from the corrected positions.
// Wall particles (0x4) never move. Every other particle and group flag bit is
// stored and reported without effect; bodies do not feel the particles.
#pragma once

#include <box2d/box2d.h>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

constexpr uint32_t PHYSICS_PARTICLE_ZOMBIE = 0x2;
constexpr uint32_t PHYSICS_PARTICLE_WALL = 0x4;

struct PhysicsParticleGroupDef {
    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
    b2Vec2 linearVelocity{0.0f, 0.0f};
    float angularVelocity = 0.0f;
    uint32_t colour = 0;  // bytes r, g, b, a from the lowest
    float strength = 1.0f;
    int32_t category = 0;
};

// A group's record; the table slot is the group's name for game code.
struct PhysicsParticleGroup {
    int32_t first = 0;
    int32_t count = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
    float strength = 1.0f;
};

class PhysicsParticleSystem {
public:
    int32_t Count() const { return static_cast<int32_t>(m_flags.size()); }

    // The index of the new particle, -1 when the maximum count is reached.
    int32_t Create(uint32_t flags, b2Vec2 position, b2Vec2 velocity, uint32_t colour, int32_t category,
                   int32_t slot = -1);
    // Fills the shape (placed by the definition) with a lattice; the slot
    // the new group takes. Without a shape the group is made empty.
    int32_t CreateGroup(const PhysicsParticleGroupDef& def, const b2Shape* shape);
    // Moves b's particles behind a's; b's slot becomes free.
    void JoinGroups(int32_t a, int32_t b);
    // Marks the group's particles for removal; the slot becomes free at once.
    void DestroyGroup(int32_t slot);
    const PhysicsParticleGroup* Group(int32_t slot) const;
    int32_t SlotCount() const { return static_cast<int32_t>(m_slots.size()); }

    // Marks every particle inside the placed shape for removal.
    void DestroyInShape(const b2Shape& shape, const b2Transform& transform);

    // Derived from the members (kit units): mass, centre, velocity,
    // rotational inertia about the centre and angular velocity.
    struct GroupMotion {
        float mass = 0.0f;
        b2Vec2 centre{0.0f, 0.0f};
        b2Vec2 velocity{0.0f, 0.0f};
        float inertia = 0.0f;
        float angularVelocity = 0.0f;
    };
    GroupMotion Motion(int32_t slot) const;

    void Step(b2World* world, float dt);

    float Stride() const { return 0.75f * 2.0f * radius; }
    float ParticleMass() const { return density * Stride() * Stride(); }

    float radius = 1.0f;
    float density = 1.0f;
    float damping = 1.0f;
    float gravityScale = 1.0f;
    int32_t maxCount = 0;  // 0: no limit

    std::vector<uint32_t> m_flags;
    std::vector<float> m_x, m_y, m_vx, m_vy;
    std::vector<uint32_t> m_colour;  // bytes r, g, b, a from the lowest
    std::vector<int32_t> m_category;
    std::vector<int32_t> m_group;  // the slot, -1 for none

private:
    void RemoveZombies();
    void Reorder();
    void Regroup();
    void Separate(float dt);
    void Collide(b2World* world);

    std::vector<std::unique_ptr<PhysicsParticleGroup>> m_slots;
    // Scratch of a step, kept to allocate nothing once grown.
    std::vector<float> m_nx, m_ny;
    std::vector<std::pair<uint64_t, int32_t>> m_cells;
    std::vector<int32_t> m_order;
};

// The world's particle system and the group definition being built.
struct PhysicsParticleState {
    PhysicsParticleSystem system;
    PhysicsParticleGroupDef pending;
    // Kept until replaced or the world goes; a polygon from points holds its
    // vertices unprocessed until the group is made.
    std::unique_ptr<b2Shape> shape;
    bool pointPolygon = false;
};
