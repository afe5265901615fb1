// The world's particle operations in game units: the group definition and
// its shapes, groups, single particles, regions and the solver's settings.
#include <cmath>
#include <cstdint>
#include <memory>

#include "runner/physics/physics_kit.h"
#include "runner/physics/physics_particles.h"
#include "runner/physics/physics_world.h"

namespace {

// Converts pixels and degrees into the metres and radians of the particle system, passes the work
// on to it, and converts back when values are read. A group is built in stages: BeginParticleGroup
// fills a pending definition, a shape call replaces the stored shape, points may follow for a
// polygon, and EndParticleGroup hands both to the system. Definition and shape stay in the shared
// state afterwards, so a second EndParticleGroup builds from the same data again. Destroying
// particles sets their zombie bit; the arrays shrink when the solver next steps.
uint32_t ParticleColour(int32_t colour, float alpha)
{
    const auto c = static_cast<uint32_t>(colour);
    // The low byte of alpha x 255 truncated; what no integer holds gives 0.
    const double scaled = std::trunc(static_cast<double>(alpha * 255.0f));
    // fmod brings the value within 255 of zero, so the integer casts below are defined. Alpha 1.5
    // gives 382, then 126; alpha -0.5 gives -127, which the mask turns into 129.
    const double low = std::isfinite(scaled) ? std::fmod(scaled, 256.0) : 0.0;
    const auto a = static_cast<uint32_t>(static_cast<int32_t>(low)) & 0xFFu;
    // The three colour bytes keep their places and alpha replaces whatever the top byte held:
    // 0x112233 with alpha 1 becomes 0xFF112233.
    return (c & 0xFFu) | (((c >> 8) & 0xFFu) << 8) | (((c >> 16) & 0xFFu) << 16) | (a << 24);
}

}  // namespace

// Overwrites every field of the definition, so nothing carries over from the previous group. The
// stored shape is left alone and serves again unless a shape call replaces it.
void CPhysicsWorld::BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float xvel,
                                       float yvel, float angularVelocity, int32_t colour, float alpha, float strength,
                                       int32_t category)
{
    const float s = m_metresPerPixel;
    PhysicsParticleGroupDef& def = m_particles->pending;
    def.flags = flags;
    def.groupFlags = groupFlags;
    def.position.Set(x * s, y * s);
    // The sign is turned as well as the unit: 90 degrees becomes about -1.571 radians.
    def.angle = -angle * PHYSICS_PI / 180.0f;
    def.linearVelocity.Set(xvel * s, yvel * s);
    def.angularVelocity = angularVelocity * PHYSICS_PI / 180.0f;
    def.colour = ParticleColour(colour, alpha);
    def.strength = strength;
    def.category = category;
}

void CPhysicsWorld::SetParticleGroupCircle(float radius)
{
    auto circle = std::make_unique<b2CircleShape>();
    circle->m_radius = std::fabs(radius * m_metresPerPixel);
    m_particles->shape = std::move(circle);
    // Has to change together with the shape: while it is set, AddParticleGroupPoint and
    // EndParticleGroup cast the stored shape to a polygon.
    m_particles->pointPolygon = false;
}

void CPhysicsWorld::SetParticleGroupBox(float halfWidth, float halfHeight)
{
    // An exact zero becomes one pixel, since a box without width or height has no area to fill.
    if (halfWidth == 0.0f) halfWidth = 1.0f;
    if (halfHeight == 0.0f) halfHeight = 1.0f;
    auto box = std::make_unique<b2PolygonShape>();
    box->SetAsBox(halfWidth * m_metresPerPixel, halfHeight * m_metresPerPixel);
    m_particles->shape = std::move(box);
    m_particles->pointPolygon = false;
}

void CPhysicsWorld::SetParticleGroupPolygon()
{
    auto polygon = std::make_unique<b2PolygonShape>();
    // EndParticleGroup copies this radius to the finished polygon. There it widens the bounding
    // box the lattice is laid over, while TestPoint leaves it out.
    polygon->m_radius = 0.01f;
    m_particles->shape = std::move(polygon);
    m_particles->pointPolygon = true;
}

// Stores the raw vertex only; hull and normals are made in EndParticleGroup. Points are dropped
// silently when the current shape is not a point polygon or already holds b2_maxPolygonVertices.
void CPhysicsWorld::AddParticleGroupPoint(float x, float y)
{
    if (!m_particles->pointPolygon) return;
    auto* polygon = static_cast<b2PolygonShape*>(m_particles->shape.get());
    if (polygon->m_count >= b2_maxPolygonVertices) return;
    polygon->m_vertices[polygon->m_count++].Set(x * m_metresPerPixel, y * m_metresPerPixel);
}

// Returns the new group's slot, or -1 when the points are refused or the shape covers too many
// lattice points.
int32_t CPhysicsWorld::EndParticleGroup()
{
    PhysicsParticleState& state = *m_particles;
    if (state.pointPolygon) {
        // The kit sets a polygon up from its own vertex list each time.
        auto* polygon = static_cast<b2PolygonShape*>(state.shape.get());
        PhysicsVec points[b2_maxPolygonVertices];
        for (int32_t i = 0; i < polygon->m_count; ++i) points[i] = {polygon->m_vertices[i].x, polygon->m_vertices[i].y};
        // Leaves before b2PolygonShape::Set sees a refused list, because Set asserts on too few
        // vertices.
        if (!PhysicsKit_CheckPolygon(points, polygon->m_count)) return -1;
        b2Vec2 copy[b2_maxPolygonVertices];
        for (int32_t i = 0; i < polygon->m_count; ++i) copy[i] = polygon->m_vertices[i];
        // Set may drop or reorder vertices, so it works on a separate shape. The collected points
        // stay as given, and more can be added before another EndParticleGroup.
        b2PolygonShape made;
        made.Set(copy, polygon->m_count);
        made.m_radius = polygon->m_radius;
        return state.system.CreateGroup(state.pending, &made);
    }
    // The shape is null if no shape call was ever made; the group is then created without
    // particles.
    return state.system.CreateGroup(state.pending, state.shape.get());
}

void CPhysicsWorld::JoinParticleGroups(int32_t to, int32_t from) { m_particles->system.JoinGroups(to, from); }

void CPhysicsWorld::DeleteParticleGroup(int32_t slot) { m_particles->system.DestroyGroup(slot); }

// Stored fields are answered first, because Motion walks all the group's particles. A free or
// out-of-range slot gives 0.
double CPhysicsWorld::ParticleGroupValue(int32_t slot, GroupQuery query) const
{
    const PhysicsParticleSystem& system = m_particles->system;
    const PhysicsParticleGroup* group = system.Group(slot);
    if (group == nullptr) return 0.0;
    const float s = m_metresPerPixel;
    switch (query) {
    case GroupQuery::Angle: return group->angle * 180.0f / PHYSICS_PI;
    case GroupQuery::Count: return group->count;
    case GroupQuery::Flags: return group->groupFlags;
    // X and Y are where the group was placed and do not follow the solver; CentreX and CentreY are
    // averaged from the particles.
    case GroupQuery::X: return group->position.x / s;
    case GroupQuery::Y: return group->position.y / s;
    default: break;
    }
    const PhysicsParticleSystem::GroupMotion motion = system.Motion(slot);
    switch (query) {
    case GroupQuery::CentreX: return motion.centre.x / s;
    case GroupQuery::CentreY: return motion.centre.y / s;
    case GroupQuery::Inertia: return motion.inertia;
    case GroupQuery::Mass: return motion.mass;
    case GroupQuery::AngularVelocity: return motion.angularVelocity * 180.0f / PHYSICS_PI;
    case GroupQuery::VelX: return motion.velocity.x / s;
    case GroupQuery::VelY: return motion.velocity.y / s;
    default: return 0.0;
    }
}

void CPhysicsWorld::SetParticleGroupFlags(int32_t slot, uint32_t flags)
{
    const PhysicsParticleGroup* group = m_particles->system.Group(slot);
    // Replaces the whole flag word instead of adding bits.
    if (group != nullptr) const_cast<PhysicsParticleGroup*>(group)->groupFlags = flags;
}

// When it returns false the outputs are left unwritten. The range holds until a step removes
// particles or a join reorders them.
bool CPhysicsWorld::ParticleGroupRange(int32_t slot, int32_t* first, int32_t* count) const
{
    const PhysicsParticleGroup* group = m_particles->system.Group(slot);
    if (group == nullptr) return false;
    *first = group->first;
    *count = group->count;
    return true;
}

int32_t CPhysicsWorld::CreateParticle(uint32_t flags, float x, float y, float xvel, float yvel, int32_t colour,
                                      float alpha, int32_t category)
{
    const float s = m_metresPerPixel;
    return m_particles->system.Create(flags, b2Vec2(x * s, y * s), b2Vec2(xvel * s, yvel * s),
                                      ParticleColour(colour, alpha), category);
}

void CPhysicsWorld::DestroyParticle(int32_t index)
{
    // The bit is added to the existing flags, so marking twice is harmless and the particle keeps
    // its index until the next step.
    if (index >= 0 && index < ParticleCount())
        m_particles->system.m_flags[static_cast<size_t>(index)] |= PHYSICS_PARTICLE_ZOMBIE;
}

void CPhysicsWorld::DestroyParticlesInBox(float x, float y, float halfWidth, float halfHeight)
{
    const float s = m_metresPerPixel;
    b2PolygonShape box;
    // The sizes must be positive: SetAsBox uses fixed normals, and with a negative half size
    // TestPoint would find no point inside.
    box.SetAsBox(std::fabs(halfWidth * s), std::fabs(halfHeight * s));
    m_particles->system.DestroyInShape(box, b2Transform(b2Vec2(x * s, y * s), b2Rot(0.0f)));
}

void CPhysicsWorld::DestroyParticlesInCircle(float x, float y, float radius)
{
    const float s = m_metresPerPixel;
    b2CircleShape circle;
    circle.m_radius = std::fabs(radius * s);
    m_particles->system.DestroyInShape(circle, b2Transform(b2Vec2(x * s, y * s), b2Rot(0.0f)));
}

bool CPhysicsWorld::DestroyParticlesInPolygon(const float* xy, int32_t n)
{
    // Vertices beyond the limit are ignored. The array holds x and y in turn, so vertex i is read
    // from 2i and 2i + 1.
    const int32_t count = n < b2_maxPolygonVertices ? n : b2_maxPolygonVertices;
    PhysicsVec points[b2_maxPolygonVertices];
    b2Vec2 vertices[b2_maxPolygonVertices];
    for (int32_t i = 0; i < count; ++i) {
        points[i] = {xy[2 * i] * m_metresPerPixel, xy[2 * i + 1] * m_metresPerPixel};
        vertices[i].Set(points[i].x, points[i].y);
    }
    if (!PhysicsKit_CheckPolygon(points, count)) return false;
    b2PolygonShape polygon;
    polygon.Set(vertices, count);
    // The vertices are already world positions, hence the identity transform.
    m_particles->system.DestroyInShape(polygon, b2Transform(b2Vec2(0.0f, 0.0f), b2Rot(0.0f)));
    return true;
}

void CPhysicsWorld::SetParticleFlags(int32_t index, uint32_t flags)
{
    // The word is replaced, so writing flags without the zombie bit before the next step cancels a
    // pending removal.
    if (index >= 0 && index < ParticleCount()) m_particles->system.m_flags[static_cast<size_t>(index)] = flags;
}

// Category 0 selects every particle, so particles whose own category is 0 cannot be picked out
// alone.
void CPhysicsWorld::SetParticleFlagsByCategory(int32_t category, uint32_t flags)
{
    PhysicsParticleSystem& system = m_particles->system;
    for (size_t i = 0; i < system.m_flags.size(); ++i)
        if (category == 0 || system.m_category[i] == category) system.m_flags[i] = flags;
}

int32_t CPhysicsWorld::ParticleCount() const { return m_particles->system.Count(); }
float CPhysicsWorld::ParticleRadius() const { return m_particles->system.radius / m_metresPerPixel; }
// Also changes the stride and the particle mass, so existing particles take up the new spacing
// from the next step.
void CPhysicsWorld::SetParticleRadius(float radius) { m_particles->system.radius = radius * m_metresPerPixel; }
float CPhysicsWorld::ParticleDensity() const { return m_particles->system.density; }
void CPhysicsWorld::SetParticleDensity(float density) { m_particles->system.density = density; }
float CPhysicsWorld::ParticleDamping() const { return m_particles->system.damping; }
void CPhysicsWorld::SetParticleDamping(float damping) { m_particles->system.damping = damping; }
float CPhysicsWorld::ParticleGravityScale() const { return m_particles->system.gravityScale; }
void CPhysicsWorld::SetParticleGravityScale(float scale) { m_particles->system.gravityScale = scale; }
int32_t CPhysicsWorld::ParticleMaxCount() const { return m_particles->system.maxCount; }
// A limit below the current count removes nothing; it only makes further creation fail. Zero or
// less means no limit.
void CPhysicsWorld::SetParticleMaxCount(int32_t count) { m_particles->system.maxCount = count; }
