// The particle solver: storage, groups, lattice fill and the step.
#include "runner/physics/physics_particles.h"

#include <algorithm>
#include <box2d/b2_distance.h>
#include <cmath>

#include "runner/core/error/error.h"

namespace {

// Keeps particles in parallel arrays and moves them by way of predicted positions. Step drops
// marked particles, writes predictions to m_nx and m_ny, lets Separate and Collide correct them in
// turn, and takes the velocities from where the particles end up. Slot records hold a first index
// and a count into the arrays, so code that moves elements has to finish with Regroup, as
// RemoveZombies and Reorder do. The columns must stay equally long: a new one needs handling in
// Create, RemoveZombies and Reorder.
constexpr float kTiny = 1e-6f;
// The share of neighbours' relative motion taken away each step.
constexpr float kViscosity = 0.1f;
constexpr int32_t kRounds = 3;
// The most lattice points a group shape is tried at (a 2048 x 2048 lattice).
constexpr int64_t kMaxLatticePoints = int64_t{1} << 22;

// A lattice or grid cell number, kept in range for any position.
int64_t CellOf(float v, float size)
{
    // floor, not truncation, keeps the cells either side of zero apart: -0.2 with size 1.5 is cell
    // -1, not 0.
    const float c = std::floor(v / size);
    // Only NaN differs from itself; clamp would let it through to a cast that is undefined for it.
    if (!(c == c)) return 0;
    // The bound fits an int32_t with room to spare, so Separate can narrow the result and add 1 to
    // it.
    return static_cast<int64_t>(std::clamp(c, -1.0e9f, 1.0e9f));
}

// Pushes one particle out of the fixtures the broad phase reports near it.
class ParticleCollider final : public b2QueryCallback {
public:
    b2Vec2 p{0.0f, 0.0f};
    b2Vec2 from{0.0f, 0.0f};  // where the particle started the step
    float radius = 0.0f;

    // Returning true keeps the query going, so each reported fixture corrects the position the
    // previous one left.
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (fixture->IsSensor()) return true;
        const b2Shape* shape = fixture->GetShape();
        const b2Transform& xf = fixture->GetBody()->GetTransform();
        friction = std::max(0.0f, fixture->GetFriction());
        for (int32 child = 0; child < shape->GetChildCount(); ++child) PushOut(shape, child, xf);
        return true;
    }

private:
    float friction = 0.0f;

    void PushOut(const b2Shape* shape, int32 child, const b2Transform& xf)
    {
        b2DistanceInput input;
        input.proxyA.Set(shape, child);
        // The proxy keeps a pointer to p instead of a copy. p is a world position, which is why
        // its transform is the identity.
        input.proxyB.Set(&p, 1, 0.0f);
        input.transformA = xf;
        input.transformB.SetIdentity();
        // The distance is measured to the shape's core and the radii are added by hand in target:
        // particle radius 0.1 and shape radius 0.01 require 0.11.
        input.useRadii = false;
        b2SimplexCache cache;
        // An empty cache makes b2Distance start afresh instead of reading an unset simplex.
        cache.count = 0;
        b2DistanceOutput output;
        b2Distance(&output, &cache, &input);
        const float target = radius + shape->m_radius;
        if (output.distance >= target) return;
        // Below this distance the two points coincide too closely to give a direction to divide
        // out.
        if (output.distance > kTiny) {
            b2Vec2 n = output.pointB - output.pointA;
            n *= 1.0f / output.distance;
            p = output.pointA + target * n;
            // Friction takes its share of the move along the surface.
            const b2Vec2 move = p - from;
            const b2Vec2 along = move - b2Dot(move, n) * n;
            // Friction 0.25 takes back a quarter of the slide. The cap at 1 stops the particle at
            // most; more would send it backwards.
            p -= std::min(1.0f, friction) * along;
            return;
        }
        // The centre lies inside the shape's core: out through the nearest face.
        if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            // Polygon normals and vertices are in body space, so the point is brought there and
            // the result is turned back below.
            const b2Vec2 local = b2MulT(xf, p);
            int32 best = 0;
            float separation = -b2_maxFloat;
            for (int32 i = 0; i < polygon->m_count; ++i) {
                const float s = b2Dot(polygon->m_normals[i], local - polygon->m_vertices[i]);
                // Inside a convex polygon the separations are zero or negative, so the largest
                // marks the nearest face: -0.1 wins over -0.3.
                if (s > separation) {
                    separation = s;
                    best = i;
                }
            }
            // With target 0.11 and separation -0.1 the point moves 0.21 along the normal and ends
            // 0.11 outside the face.
            p = b2Mul(xf, local + (target - separation) * polygon->m_normals[best]);
        } else {
            // The core of the other shapes is a point or a line, so no direction follows from the
            // distance; a fixed one, towards negative y, is taken.
            p.y -= target;
        }
    }
};

}  // namespace

int32_t PhysicsParticleSystem::Create(uint32_t flags, b2Vec2 position, b2Vec2 velocity, uint32_t colour,
                                      int32_t category, int32_t slot)
{
    // Particles marked for removal still count here, so a full system has no room again until the
    // next step.
    if (maxCount > 0 && Count() >= maxCount) return -1;
    m_flags.push_back(flags);
    m_x.push_back(position.x);
    m_y.push_back(position.y);
    m_vx.push_back(velocity.x);
    m_vy.push_back(velocity.y);
    m_colour.push_back(colour);
    m_category.push_back(category);
    m_group.push_back(slot);
    return Count() - 1;
}

int32_t PhysicsParticleSystem::CreateGroup(const PhysicsParticleGroupDef& def, const b2Shape* shape)
{
    const b2Transform xf(def.position, b2Rot(def.angle));
    const float stride = Stride();
    b2AABB box;
    if (shape != nullptr) shape->ComputeAABB(&box, xf, 0);
    const bool fill = shape != nullptr && stride > 0.0f;
    // Lattice points are multiples of the stride from the world origin, not from the group, so
    // separate groups share one lattice. With stride 0.15, a box from 0.2 to 0.5 gives cells 1 to
    // 4. Without a shape or stride the range is empty, and the loops below never touch the shape.
    const int64_t x0 = fill ? CellOf(box.lowerBound.x, stride) : 0,
                  x1 = fill ? CellOf(box.upperBound.x, stride) + 1 : -1;
    const int64_t y0 = fill ? CellOf(box.lowerBound.y, stride) : 0,
                  y1 = fill ? CellOf(box.upperBound.y, stride) + 1 : -1;
    // Tested before a slot is taken, so a refusal leaves the table unchanged. CellOf's bounds keep
    // the product within 64 bits.
    if (fill && (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxLatticePoints) {
        Error_Show("A particle group of %lld lattice points is too large: the most is %lld",
                   static_cast<long long>((x1 - x0 + 1) * (y1 - y0 + 1)), static_cast<long long>(kMaxLatticePoints));
        return -1;
    }

    int32_t slot = -1;
    // The lowest free slot is reused, so a slot number kept after its group is destroyed may later
    // name another group.
    for (int32_t i = 0; i < SlotCount() && slot < 0; ++i)
        if (m_slots[static_cast<size_t>(i)] == nullptr) slot = i;
    if (slot < 0) {
        slot = SlotCount();
        // Grows by about half: 0, 1, 3, 6, 10 slots. The added entries are null, which marks them
        // free.
        m_slots.resize(static_cast<size_t>(((SlotCount() + 1) * 3) / 2));
    }
    auto group = std::make_unique<PhysicsParticleGroup>();
    // Create appends, so the particles made below form one run starting here.
    group->first = Count();
    group->groupFlags = def.groupFlags;
    group->position = def.position;
    group->angle = def.angle;
    group->strength = def.strength;

    {
        bool full = false;
        for (int64_t iy = y0; iy <= y1 && !full; ++iy) {
            for (int64_t ix = x0; ix <= x1 && !full; ++ix) {
                const b2Vec2 p(static_cast<float>(ix) * stride, static_cast<float>(iy) * stride);
                if (!shape->TestPoint(xf, p)) continue;
                const b2Vec2 r = p - def.position;
                // The group starts out turning as a rigid body: angular velocity 3 at offset (2,
                // 0) adds (0, 6).
                const b2Vec2 v = def.linearVelocity + b2Cross(def.angularVelocity, r);
                // Reaching the maximum count ends the fill but not the group, which keeps the
                // particles made so far.
                full = Create(def.flags, p, v, def.colour, def.category, slot) < 0;
            }
        }
    }
    group->count = Count() - group->first;
    m_slots[static_cast<size_t>(slot)] = std::move(group);
    return slot;
}

const PhysicsParticleGroup* PhysicsParticleSystem::Group(int32_t slot) const
{
    return slot >= 0 && slot < SlotCount() ? m_slots[static_cast<size_t>(slot)].get() : nullptr;
}

// The joined group keeps a's record, including its flags, position and strength; b's are
// discarded. Joining a group to itself must be refused, since the reset below would free its own
// slot.
void PhysicsParticleSystem::JoinGroups(int32_t a, int32_t b)
{
    if (a == b || Group(a) == nullptr || Group(b) == nullptr) return;
    for (int32_t& g : m_group)
        if (g == b) g = a;
    m_slots[static_cast<size_t>(b)].reset();
    Reorder();
}

void PhysicsParticleSystem::DestroyGroup(int32_t slot)
{
    if (Group(slot) == nullptr) return;
    for (size_t i = 0; i < m_group.size(); ++i) {
        if (m_group[i] != slot) continue;
        // Detached at once, because the slot may be reused before the next step and the new group
        // would otherwise count these particles as its own.
        m_group[i] = -1;
        m_flags[i] |= PHYSICS_PARTICLE_ZOMBIE;
    }
    m_slots[static_cast<size_t>(slot)].reset();
}

void PhysicsParticleSystem::DestroyInShape(const b2Shape& shape, const b2Transform& transform)
{
    // Tests centres only; a particle that merely overlaps the edge is kept.
    for (int32_t i = 0; i < Count(); ++i)
        if (shape.TestPoint(transform, b2Vec2(m_x[static_cast<size_t>(i)], m_y[static_cast<size_t>(i)])))
            m_flags[static_cast<size_t>(i)] |= PHYSICS_PARTICLE_ZOMBIE;
}

// Reads the group's contiguous range in two passes, because inertia and spin are measured against
// the mean position and velocity found first. Missing or empty groups give all zeros.
PhysicsParticleSystem::GroupMotion PhysicsParticleSystem::Motion(int32_t slot) const
{
    GroupMotion motion;
    const PhysicsParticleGroup* group = Group(slot);
    if (group == nullptr || group->count <= 0) return motion;
    const auto first = static_cast<size_t>(group->first);
    const auto end = first + static_cast<size_t>(group->count);
    const float m = ParticleMass();
    b2Vec2 sumP(0.0f, 0.0f), sumV(0.0f, 0.0f);
    for (size_t i = first; i < end; ++i) {
        sumP += b2Vec2(m_x[i], m_y[i]);
        sumV += b2Vec2(m_vx[i], m_vy[i]);
    }
    const float inverseCount = 1.0f / static_cast<float>(group->count);
    motion.mass = m * static_cast<float>(group->count);
    motion.centre = inverseCount * sumP;
    motion.velocity = inverseCount * sumV;
    float angular = 0.0f;
    for (size_t i = first; i < end; ++i) {
        const b2Vec2 r = b2Vec2(m_x[i], m_y[i]) - motion.centre;
        motion.inertia += m * b2Dot(r, r);
        angular += m * b2Cross(r, b2Vec2(m_vx[i], m_vy[i]) - motion.velocity);
    }
    // Two particles of mass 1 at (1, 0) and (-1, 0) with velocities (0, 2) and (0, -2) give 4 / 2
    // = 2. A lone particle has no inertia and keeps 0.
    if (motion.inertia > 0.0f) motion.angularVelocity = angular / motion.inertia;
    return motion;
}

// Compacts in place: w never passes i, so no unread element is overwritten. The order is kept, so
// groups stay contiguous. A group that loses its last particle keeps its slot with count 0.
void PhysicsParticleSystem::RemoveZombies()
{
    size_t w = 0;
    const size_t n = m_flags.size();
    for (size_t i = 0; i < n; ++i) {
        if ((m_flags[i] & PHYSICS_PARTICLE_ZOMBIE) != 0) continue;
        if (w != i) {
            m_flags[w] = m_flags[i];
            m_x[w] = m_x[i];
            m_y[w] = m_y[i];
            m_vx[w] = m_vx[i];
            m_vy[w] = m_vy[i];
            m_colour[w] = m_colour[i];
            m_category[w] = m_category[i];
            m_group[w] = m_group[i];
        }
        ++w;
    }
    if (w == n) return;
    for (auto* column : {&m_flags, &m_colour}) column->resize(w);
    for (auto* column : {&m_x, &m_y, &m_vx, &m_vy}) column->resize(w);
    for (auto* column : {&m_category, &m_group}) column->resize(w);
    Regroup();
}

// Brings each group's particles together behind its first one (after a join).
void PhysicsParticleSystem::Reorder()
{
    const auto n = static_cast<int32_t>(m_flags.size());
    m_order.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) m_order[static_cast<size_t>(i)] = i;
    // Group members sort by their group's first index, the rest by their own. If a holds 0-1,
    // another group 2-3 and the joined b 4-5, the keys are 0, 0, 2, 2, 0, 0 and the new order is
    // 0, 1, 4, 5, 2, 3. The sort must be stable to keep the order within a group.
    const auto key = [this](int32_t i) {
        const PhysicsParticleGroup* group = Group(m_group[static_cast<size_t>(i)]);
        return group != nullptr ? group->first : i;
    };
    std::stable_sort(m_order.begin(), m_order.end(), [&](int32_t a, int32_t b) { return key(a) < key(b); });
    const auto permute = [this](auto& column) {
        // Reads from a copy, since a later index may need an element already overwritten.
        auto copy = column;
        for (size_t i = 0; i < copy.size(); ++i) column[i] = copy[static_cast<size_t>(m_order[i])];
    };
    permute(m_flags);
    permute(m_x);
    permute(m_y);
    permute(m_vx);
    permute(m_vy);
    permute(m_colour);
    permute(m_category);
    permute(m_group);
    Regroup();
}

void PhysicsParticleSystem::Regroup()
{
    for (auto& group : m_slots) {
        if (group == nullptr) continue;
        group->first = Count();
        group->count = 0;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        const int32_t slot = m_group[static_cast<size_t>(i)];
        if (slot < 0 || slot >= SlotCount() || m_slots[static_cast<size_t>(slot)] == nullptr) continue;
        PhysicsParticleGroup& group = *m_slots[static_cast<size_t>(slot)];
        // The scan ascends, so the first member met has the lowest index. First and count describe
        // the group only while its members are contiguous.
        if (group.count == 0) group.first = i;
        ++group.count;
    }
}

void PhysicsParticleSystem::Step(b2World* world, float dt)
{
    RemoveZombies();
    const size_t n = m_flags.size();
    // Written as a negation so that NaN is refused too; dt is divided by below. Marked particles
    // have already been removed even when the step ends here.
    if (n == 0 || !(dt > 0.0f)) return;
    const b2Vec2 g = gravityScale * world->GetGravity();
    // Damping 1 at dt 1/60 keeps about 0.983 of the speed. Damping 100 would give a negative
    // factor and reverse the motion, hence the floor at 0.
    const float decay = std::max(0.0f, 1.0f - damping * dt);
    m_nx.resize(n);
    m_ny.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if ((m_flags[i] & PHYSICS_PARTICLE_WALL) != 0) {
            // With no velocity a wall's predicted position equals its current one, which its
            // neighbours are measured against in Separate.
            m_vx[i] = m_vy[i] = 0.0f;
        } else {
            m_vx[i] = (m_vx[i] + g.x * dt) * decay;
            m_vy[i] = (m_vy[i] + g.y * dt) * decay;
        }
        m_nx[i] = m_x[i] + m_vx[i] * dt;
        m_ny[i] = m_y[i] + m_vy[i] * dt;
    }
    // A few rounds: piles settle without pressing their lowest rows into fixtures.
    for (int32_t round = 0; round < kRounds; ++round) {
        // Collide comes second, so each round ends with the fixtures' correction rather than the
        // neighbours'.
        Separate(dt);
        Collide(world);
    }
    const float inverseDt = 1.0f / dt;
    for (size_t i = 0; i < n; ++i) {
        if ((m_flags[i] & PHYSICS_PARTICLE_WALL) != 0) continue;
        // Velocity comes from the corrected move, so a particle held up by a floor loses its
        // downward speed without any impulse.
        m_vx[i] = (m_nx[i] - m_x[i]) * inverseDt;
        m_vy[i] = (m_ny[i] - m_y[i]) * inverseDt;
        m_x[i] = m_nx[i];
        m_y[i] = m_ny[i];
    }
}

// Neighbours closer than the stride are pushed apart, half each (all of it
// onto the one that can move when the other is a wall particle).
void PhysicsParticleSystem::Separate(float /*dt*/)
{
    const float s = Stride();
    if (!(s > 0.0f)) return;
    const size_t n = m_flags.size();
    const auto cell = [s](float v) { return static_cast<int32_t>(CellOf(v, s)); };
    const auto keyOf = [](int32_t cx, int32_t cy) {
        // Going through uint32_t stops a negative cy from spreading its sign over the cx half of
        // the key.
        return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
    };
    m_cells.resize(n);
    for (size_t i = 0; i < n; ++i) m_cells[i] = {keyOf(cell(m_nx[i]), cell(m_ny[i])), static_cast<int32_t>(i)};
    std::sort(m_cells.begin(), m_cells.end());
    for (size_t i = 0; i < n; ++i) {
        const int32_t cx = cell(m_nx[i]);
        const int32_t cy = cell(m_ny[i]);
        const bool wallI = (m_flags[i] & PHYSICS_PARTICLE_WALL) != 0;
        // Cells are one stride wide, so neighbours closer than the stride lie in the same cell or
        // one of the eight around it.
        for (int32_t dx = -1; dx <= 1; ++dx) {
            for (int32_t dy = -1; dy <= 1; ++dy) {
                const uint64_t key = keyOf(cx + dx, cy + dy);
                // -1 sorts before every index, so the search lands on the cell's first entry.
                auto it = std::lower_bound(m_cells.begin(), m_cells.end(), std::pair<uint64_t, int32_t>{key, -1});
                for (; it != m_cells.end() && it->first == key; ++it) {
                    const auto j = static_cast<size_t>(it->second);
                    // Handles each pair once and skips the particle itself.
                    if (j <= i) continue;
                    const bool wallJ = (m_flags[j] & PHYSICS_PARTICLE_WALL) != 0;
                    if (wallI && wallJ) continue;
                    const float ex = m_nx[j] - m_nx[i];
                    const float ey = m_ny[j] - m_ny[i];
                    const float d = std::sqrt(ex * ex + ey * ey);
                    // Coinciding particles have no direction to part along, and dividing by d
                    // would fail at zero.
                    if (d >= s || d < kTiny) continue;
                    // Stride 0.15 and distance 0.10 give 0.5, so a 0.10 offset yields a push of
                    // 0.05: 0.025 each for two free particles.
                    const float push = (s - d) / d;
                    const float shareI = wallI ? 0.0f : (wallJ ? 1.0f : 0.5f);
                    const float shareJ = wallJ ? 0.0f : (wallI ? 1.0f : 0.5f);
                    // Viscosity: the pair's moves in this step drawn together.
                    const float rx = kViscosity * ((m_nx[j] - m_x[j]) - (m_nx[i] - m_x[i]));
                    const float ry = kViscosity * ((m_ny[j] - m_y[j]) - (m_ny[i] - m_y[i]));
                    m_nx[i] += (rx - ex * push) * shareI;
                    m_ny[i] += (ry - ey * push) * shareI;
                    m_nx[j] -= (rx - ex * push) * shareJ;
                    m_ny[j] -= (ry - ey * push) * shareJ;
                }
            }
        }
    }
}

void PhysicsParticleSystem::Collide(b2World* world)
{
    ParticleCollider collider;
    const float r = std::fabs(radius);
    collider.radius = r;
    const size_t n = m_flags.size();
    for (size_t i = 0; i < n; ++i) {
        if ((m_flags[i] & PHYSICS_PARTICLE_WALL) != 0) continue;
        collider.p.Set(m_nx[i], m_ny[i]);
        // The position at the start of the step, not of the round, so friction acts on the whole
        // move made in this step.
        collider.from.Set(m_x[i], m_y[i]);
        b2AABB box;
        // r is made non-negative above because the query needs its lower corner below its upper
        // one.
        box.lowerBound = collider.p - b2Vec2(r, r);
        box.upperBound = collider.p + b2Vec2(r, r);
        world->QueryAABB(&collider, box);
        m_nx[i] = collider.p.x;
        m_ny[i] = collider.p.y;
    }
}
