// The room's physics world as the instance code sees it: an instance's body
// is made from a fixture that describes one shape and its material.
#pragma once

#include <cstdint>

class CInstance;

class CPhysicsFixture {
public:
    void SetCircle(float radius);
    // The shape becomes a polygon whose points follow.
    void SetPolygon();
    // At most 8 points, convex and clockwise; reports its own message otherwise.
    void AddPoint(float x, float y);

    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float density = 0.0f;
    float restitution = 0.0f;
    float friction = 0.0f;
    int32_t collisionGroup = 0;
    bool awake = true;
    bool kinematic = false;
    bool sensor = false;
};

CPhysicsFixture* Physics_CreateFixture();
void Physics_ReleaseFixture(CPhysicsFixture* fixture);

class CPhysicsWorld {
public:
    // Makes the instance's body from the fixture, its shape offset from the
    // instance's position by (offsetX, offsetY) pixels, and stores the
    // body's physics object in the instance.
    void CreateBody(const CPhysicsFixture* fixture, CInstance* instance, float offsetX, float offsetY);
    // Advances the world by a step; its bodies move their instances and
    // report their contacts (the motion and collision phases of a room with
    // a world).
    void Step();

    float m_metresPerPixel = 0.1f;
};

void Physics_SetAssertHandler();
