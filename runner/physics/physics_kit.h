// The one place where the kit's own rules are met. The kit (Box2D 2.4)
// differs from what the world offers game code in a few ways, settled here:
// - the filter's category and mask are 32-bit words: they live in the kit
//   fixture's user data and a contact filter of ours applies them (the
//   kit's 16-bit group index is used as it stands);
// - a rope is a distance joint with minimum 0 and maximum the rope's length;
// - springs are set by stiffness and damping: frequency and damping ratio
//   are turned into those and kept on the joint record for reading back;
// - forces are cleared once after all of a frame's sub-steps;
// - chain shapes collide on one side only (the right of their direction):
//   a chain fixture is two kit chains over the same points, one each way;
// - the kit ends the process on a failed check, so everything it checks is
//   checked here first and raised as the runtime error of a failed check.
#pragma once

#include <box2d/box2d.h>
#include <cstdint>

#include "runner/physics/physics_world.h"

class CPhysicsObject;

// The 32-bit filter words packed into a kit fixture's user data.
inline uintptr_t PhysicsKit_PackFilter(uint32_t category, uint32_t mask)
{
    static_assert(sizeof(uintptr_t) >= 8, "the filter words need a 64-bit user-data word");
    return (static_cast<uintptr_t>(mask) << 32) | category;
}
inline uint32_t PhysicsKit_Category(const b2Fixture* fixture)
{
    return static_cast<uint32_t>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer & 0xFFFFFFFFu);
}
inline uint32_t PhysicsKit_Mask(const b2Fixture* fixture)
{
    return static_cast<uint32_t>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer >> 32);
}
void PhysicsKit_SetFilter(b2Fixture* fixture, uint32_t category, uint32_t mask);

// The physics object a body belongs to (its user data), or null.
inline CPhysicsObject* PhysicsKit_Object(const b2Body* body)
{
    // The kit offers its user data only through a non-const accessor.
    return body != nullptr ? reinterpret_cast<CPhysicsObject*>(const_cast<b2Body*>(body)->GetUserData().pointer)
                           : nullptr;
}

class PhysicsKitFilter final : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
};

class PhysicsKitListener final : public b2ContactListener {
public:
    explicit PhysicsKitListener(CPhysicsWorld* world) : m_world(world) {}
    void BeginContact(b2Contact* contact) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
    CPhysicsWorld* m_world;
};

class PhysicsKitDrawer final : public b2Draw {
public:
    explicit PhysicsKitDrawer(const CPhysicsWorld* world) : m_world(world) {}
    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    void DrawTransform(const b2Transform& transform) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;

private:
    const CPhysicsWorld* m_world;
};

// Checks made before a kit call; each raises the failed check's runtime
// error and answers false.
bool PhysicsKit_Check(bool ok, const wchar_t* expression);
bool PhysicsKit_Finite(float value);
// 3 to 8 points, none too close to another, a hull of them all with area.
bool PhysicsKit_CheckPolygon(const PhysicsVec* points, int32_t count);
// Enough points, consecutive ones apart (and the ends apart for a loop).
bool PhysicsKit_CheckChain(const PhysicsVec* points, int32_t count, bool loop);
// The kit may not make or remove bodies, fixtures or joints during a step.
bool PhysicsKit_CheckUnlocked(const b2World* world);
