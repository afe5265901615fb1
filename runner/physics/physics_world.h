// The room's physics world: fixture definitions, the bodies they make for
// instances, joints, and the contacts that become Collision events. The kit
// underneath works in metres and radians; the world's scale is metres per
// pixel, and a kit angle a is the image angle -a * 180 / pi. The kit knows
// nothing of instances: the instance layer fills PhysicsInstanceHooks.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "runner/physics/physics_contacts.h"

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;
class b2Body;
class b2Fixture;
class b2Joint;
class b2World;
class PhysicsKitListener;
class PhysicsKitFilter;
class PhysicsKitDrawer;
class IBuffer;
struct PhysicsParticleState;
struct TexturePageEntry;

// Single precision, as angles are converted everywhere in the world.
constexpr float PHYSICS_PI = 3.1415927f;

enum PhysicsShapeKind : int32_t {
    PHYSICS_SHAPE_NONE = -1,
    PHYSICS_SHAPE_CIRCLE = 0,
    PHYSICS_SHAPE_EDGE = 1,
    PHYSICS_SHAPE_POLYGON = 2,
    PHYSICS_SHAPE_CHAIN = 3,
    PHYSICS_SHAPE_BOX = 4,
};

struct PhysicsVec {
    float x, y;
};

// A fixture definition: one shape (lengths in metres) and its material.
// Bound any number of times; the kit copies the shape into each body.
class CPhysicsFixture {
public:
    CPhysicsFixture() = default;
    CPhysicsFixture(const CPhysicsFixture&) = delete;
    CPhysicsFixture& operator=(const CPhysicsFixture&) = delete;

    // Each setter replaces the shape and drops the points.
    void SetCircleShape(float radius);
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    // Points follow through AddPoint: at most 8, convex and clockwise on screen.
    void SetPolygonShape();
    void SetChainShape(bool loop);
    // False for a ninth polygon point, a concave or anticlockwise polygon
    // (reported), a shape without points, or no shape at all (reported).
    bool AddPoint(float x, float y);

    int32_t PointCount() const { return m_pointCount; }
    int32_t PointCapacity() const { return m_pointCapacity; }
    const PhysicsVec* Points() const { return m_points.get(); }
    PhysicsShapeKind Shape() const { return m_shape; }

    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool awake = true;
    bool kinematic = false;
    int32_t id = 0;
    float friction = 0.2f;
    float restitution = 0.0f;
    float density = 0.0f;
    bool sensor = false;
    int16_t collisionGroup = 0;

    // Shape parameters, in metres.
    float radius = 0.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    bool loop = false;

private:
    void ClearShape(PhysicsShapeKind shape, int32_t capacity);
    void Grow(int32_t capacity);

    PhysicsShapeKind m_shape = PHYSICS_SHAPE_NONE;
    int32_t m_pointCount = 0;
    int32_t m_pointCapacity = 0;
    std::unique_ptr<PhysicsVec[]> m_points;
};

// The fixture table: ids from 1, never reused.
CPhysicsFixture* PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
bool PhysicsFixture_Delete(int32_t id);
void PhysicsFixtureTable_Clear();
// The next definition gets id 1 again (tests and a fresh run only).
void PhysicsFixture_ResetIds();
// A definition outside the table (id 0), for an object's own body.
CPhysicsFixture* Physics_CreateFixture();
void Physics_ReleaseFixture(CPhysicsFixture* fixture);

// One of the world's 32 collision categories; object -1 is a free entry.
struct PhysicsCategory {
    int32_t object = -1;
    uint32_t bit = 0;
    uint32_t mask = 0;
};
constexpr int32_t PHYSICS_CATEGORY_COUNT = 32;

// What the world needs of instances and their objects; the instance layer
// fills it. A null member answers as if there were no such instance data.
struct PhysicsInstanceHooks {
    uint32_t (*flags)(const CInstance* instance) = nullptr;
    int32_t (*objectIndex)(const CInstance* instance) = nullptr;
    // Room position in pixels and image angle in degrees.
    void (*placement)(const CInstance* instance, float* x, float* y, float* imageAngle) = nullptr;
    // Moves the instance after a step: the angle through its setter, the box
    // marked for refreshing, the collision index told.
    void (*writeBack)(CInstance* instance, float x, float y, float imageAngle) = nullptr;
    CPhysicsObject* (*objectOf)(const CInstance* instance) = nullptr;
    // Stores the instance's physics object (null to clear it).
    void (*attach)(CInstance* instance, CPhysicsObject* object) = nullptr;
    // Runs self's Collision event with other.
    void (*collision)(CInstance* self, CInstance* other) = nullptr;
    // Advances the running room's path followers (the paused world's motion too).
    void (*movePathFollowers)(CPhysicsWorld* world) = nullptr;
    const char* (*objectName)(int32_t objectIndex) = nullptr;
    // The parent's index, -1 when there is none or it does not exist.
    int32_t (*objectParent)(int32_t objectIndex) = nullptr;
    // The pairs of objects between which a Collision event exists; a key holds
    // the larger index in its upper 32 bits.
    void (*forEachCollisionPair)(void (*visit)(uint64_t key, void* context), void* context) = nullptr;
    // The running room's world, or null.
    CPhysicsWorld* (*currentWorld)() = nullptr;
    // What a frame's steps need of a body's instance, asked once a body
    // before them: PHYSICS_STEP_DESTROYED (its body goes) and
    // PHYSICS_STEP_QUIET (quietCollision would run no code for it as self).
    // While null, flags tells the destroyed and none is quiet.
    uint32_t (*stepState)(const CInstance* instance) = nullptr;
    // The collision hook for which stepState answers. While collision is
    // this one, a contact of two quiet instances is only counted: no record,
    // no events. Any other collision hook gets every contact, as it may do
    // anything with them.
    void (*quietCollision)(CInstance* self, CInstance* other) = nullptr;
};
constexpr uint32_t PHYSICS_STEP_DESTROYED = 0x1;
constexpr uint32_t PHYSICS_STEP_QUIET = 0x2;
extern PhysicsInstanceHooks g_PhysicsInstanceHooks;

// How the debug drawer reaches the draw layer; a null member draws nothing.
struct PhysicsDrawHooks {
    uint32_t (*getColour)() = nullptr;
    void (*setColour)(uint32_t colour) = nullptr;
    void (*line)(float x1, float y1, float x2, float y2) = nullptr;
    void (*triangle)(float x1, float y1, float x2, float y2, float x3, float y3) = nullptr;
    void (*ellipse)(float x1, float y1, float x2, float y2, bool outline) = nullptr;
};
extern PhysicsDrawHooks g_PhysicsDrawHooks;

// The scale a new world takes: every pixel position divides by it, so 0 or a
// scale that is not finite would fill the world with inf and NaN; 0.1 stands
// in for them. A negative scale only mirrors the kit's coordinates and is kept.
inline float PhysicsWorld_UsableScale(float scale)
{
    return std::isfinite(scale) && scale != 0.0f ? scale : 0.1f;
}

class CPhysicsWorld {
public:
    explicit CPhysicsWorld(float scale = 0.1f, int32_t updateSpeed = 60);
    // A new world with other's settings and current gravity, without bodies,
    // joints or categories.
    explicit CPhysicsWorld(const CPhysicsWorld& other);
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;
    ~CPhysicsWorld();

    // Any non-zero component wakes every sleeping dynamic body.
    void SetGravity(float gx, float gy);
    PhysicsVec Gravity() const;

    // One frame: path followers, sub-steps, write-back, Collision events.
    void Update(int32_t fps, bool anyPaths);

    int32_t AssignCollisionCategory(int32_t objectIndex);
    const PhysicsCategory& Category(int32_t slot) const { return m_categories[slot]; }

    // Game flags: 0x1 shapes, 0x2 joints, 0x4 centres of mass, 0x8 boxes, 0x40 pairs.
    void DrawDebug(uint32_t flags);

    // Binds the definition to the instance; the per-object fixture id, or -1
    // after a reported error.
    int32_t BindFixture(CPhysicsFixture* fixture, CInstance* instance, float xoffset, float yoffset, bool offsetOnBody);
    // Removes the object's body with its joints; the object stays for its owner to free.
    void DestroyBody(CPhysicsObject* object);
    // Whether a's fixtures at (x, y) metres and angle radians overlap b's.
    bool TestOverlap(const CInstance* a, const CInstance* b, float x, float y, float angle) const;

    // Joints between two objects' bodies (positions in pixels, angles in
    // radians): the new joint id, or -1 after a reported error. Each wakes
    // both bodies.
    int32_t CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float x1, float y1, float x2, float y2,
                                bool collide);
    int32_t CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, float x1, float y1, float x2, float y2,
                            float maxLength, bool collide);
    int32_t CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float lower, float upper,
                                bool limitOn, float maxMotorTorque, float motorSpeed, bool motorOn, bool collide);
    int32_t CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX, float axisY,
                                 float lower, float upper, bool limitOn, float maxMotorForce, float motorSpeed,
                                 bool motorOn, bool collide);
    int32_t CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float gx1, float gy1, float gx2, float gy2,
                              float lx1, float ly1, float lx2, float ly2, float ratio, bool collide);
    int32_t CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX, float axisY,
                             bool motorOn, float maxMotorTorque, float motorSpeed, float frequency, float damping,
                             bool collide);
    int32_t CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float angle, float frequency,
                            float damping, bool collide);
    int32_t CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float maxForce, float maxTorque,
                                bool collide);
    // -1 unless both joints are revolute or prismatic.
    int32_t CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, int32_t joint1, int32_t joint2, float ratio);
    // Through the joint's own world while it lives (see PhysicsJoint_Delete).
    bool DestroyJoint(int32_t id);

    // Contacts of the Collision event running now (points in pixels).
    int32_t GetCollisionPointCount(const CInstance* instance) const;
    bool GetCollisionPoint(const CInstance* instance, int32_t index, float* x, float* y) const;
    bool GetCollisionNormal(const CInstance* instance, int32_t index, float* nx, float* ny) const;

    // Particles. Positions and lengths in pixels, angles in degrees; a
    // colour is the engine's 0xBBGGRR and alpha 0 to 1.
    void BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float xvel, float yvel,
                            float angularVelocity, int32_t colour, float alpha, float strength, int32_t category);
    void SetParticleGroupCircle(float radius);
    // A half extent of exactly 0 is taken as 1.
    void SetParticleGroupBox(float halfWidth, float halfHeight);
    // An empty polygon that AddParticleGroupPoint fills (8 points at most).
    void SetParticleGroupPolygon();
    void AddParticleGroupPoint(float x, float y);
    // The slot of the new group (an empty one while no shape was given);
    // -1 after a reported error (a polygon the kit would refuse). The
    // pending definition stays.
    int32_t EndParticleGroup();
    void JoinParticleGroups(int32_t to, int32_t from);
    void DeleteParticleGroup(int32_t slot);
    enum class GroupQuery { Angle, CentreX, CentreY, Count, Flags, Inertia, Mass, AngularVelocity, VelX, VelY, X, Y };
    // 0 for a slot out of range or free.
    double ParticleGroupValue(int32_t slot, GroupQuery query) const;
    void SetParticleGroupFlags(int32_t slot, uint32_t flags);
    // The group's first particle index and count; false for no group.
    bool ParticleGroupRange(int32_t slot, int32_t* first, int32_t* count) const;

    int32_t CreateParticle(uint32_t flags, float x, float y, float xvel, float yvel, int32_t colour, float alpha,
                           int32_t category);
    // Marks the particle for removal at the next step.
    void DestroyParticle(int32_t index);
    void DestroyParticlesInBox(float x, float y, float halfWidth, float halfHeight);
    void DestroyParticlesInCircle(float x, float y, float radius);
    // xy holds n points as x, y pairs; the first 8 are used. False, after a
    // reported error, for a polygon the kit would refuse.
    bool DestroyParticlesInPolygon(const float* xy, int32_t n);
    void SetParticleFlags(int32_t index, uint32_t flags);
    // Category 0 sets every particle's flags.
    void SetParticleFlagsByCategory(int32_t category, uint32_t flags);
    int32_t ParticleCount() const;
    float ParticleRadius() const;  // pixels
    void SetParticleRadius(float radius);
    float ParticleDensity() const;
    void SetParticleDensity(float density);
    float ParticleDamping() const;
    void SetParticleDamping(float damping);
    float ParticleGravityScale() const;
    void SetParticleGravityScale(float scale);
    int32_t ParticleMaxCount() const;
    void SetParticleMaxCount(int32_t count);
    PhysicsParticleState& ParticleState() const { return *m_particles; }

    // Draws the matching particles (flags 0 or sharing a bit with typeMask;
    // category 0 or equal) with one image: its page entry and origin.
    void DrawParticles(uint32_t typeMask, int32_t category, const TexturePageEntry* entry, float xOrigin, float yOrigin,
                       float depth) const;
    // The same with one scale, angle (radians), colour and alpha for all.
    void DrawParticlesExt(uint32_t typeMask, int32_t category, const TexturePageEntry* entry, float xOrigin,
                          float yOrigin, float depth, float xscale, float yscale, float angle, int32_t colour,
                          float alpha) const;
    // Fields by mask bit for particles first .. last - 1: 0x1 flags (u32),
    // 0x2 position and 0x4 velocity (f32 pairs, pixels), 0x8 colour (u32
    // 0xAARRGGBB), 0x10 category (s32); the buffer's position is restored.
    void WriteParticleData(IBuffer* buffer, uint32_t mask, int32_t first, int32_t last) const;

    b2World* Kit() const { return m_world; }
    PhysicsContactStack& Contacts() { return m_contacts; }
    // Whether the world is inside a kit step (bodies, fixtures and joints
    // cannot be made or removed then).
    bool Locked() const;

    float m_metresPerPixel = 0.1f;
    int32_t m_updateSpeed = 60;
    int32_t m_iterations = 10;
    bool m_paused = false;

private:
    void Build(float gx, float gy);
    void TearDownBodies();
    void RefreshFilters();
    void DispatchContacts();
    const PhysicsContactRecord* ContactOf(const CInstance* instance) const;

    PhysicsContactStack m_contacts;
    const PhysicsContactRecord* m_currentContact = nullptr;
    b2World* m_world = nullptr;
    PhysicsKitListener* m_listener = nullptr;
    PhysicsKitFilter* m_filter = nullptr;
    PhysicsKitDrawer* m_drawer = nullptr;
    std::unique_ptr<PhysicsParticleState> m_particles;
    PhysicsCategory m_categories[PHYSICS_CATEGORY_COUNT];
    std::vector<int32_t> m_partners;  // scratch of AssignCollisionCategory

    friend class PhysicsKitListener;
};

// Installs the kit-check hook; the kit's own checks are made before each call.
void Physics_SetAssertHandler();
// Raises a failed kit check as a runtime error: the expression and a blank.
void Physics_AssertHandler(bool ok, const wchar_t* expression);
