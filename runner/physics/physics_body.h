// An instance's physics body and the room's physics world, as the physics
// variables use them. Bodies work in metres, radians and seconds; the
// variables convert to room units (pixels, degrees, steps).
#pragma once

#include <cstdint>

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;

enum PhysicsBodyType : int32_t {
    PHYSICS_BODY_STATIC = 0,
    PHYSICS_BODY_KINEMATIC = 1,
    PHYSICS_BODY_DYNAMIC = 2,
};

// A body as it stands now.
struct PhysicsBodyState {
    float x, y;
    float previousX, previousY;  // before the last world step
    float angle;                 // radians
    float linearVelocityX, linearVelocityY;
    float angularVelocity;  // radians per second
    float linearDamping, angularDamping;
    float mass;
    float centreInertia;  // rotational inertia about the centre of mass
    float localCentreX, localCentreY;
    float worldCentreX, worldCentreY;
    int32_t type;  // a PhysicsBodyType
    bool awake;
    bool bullet;
    bool fixedRotation;
    bool active;
};

PhysicsBodyState PhysicsObject_GetState(const CPhysicsObject* body);
// Metres; the angle is kept.
void PhysicsObject_SetPosition(CPhysicsObject* body, float x, float y);
void PhysicsObject_SetLinearVelocity(CPhysicsObject* body, float vx, float vy);
// Both wake the body; a static body ignores an angular velocity.
void PhysicsObject_SetAngleDegrees(CPhysicsObject* body, float degrees);
void PhysicsObject_SetAngularVelocityDegrees(CPhysicsObject* body, float degreesPerSecond);
void PhysicsObject_SetLinearDamping(CPhysicsObject* body, float damping);
void PhysicsObject_SetAngularDamping(CPhysicsObject* body, float damping);
void PhysicsObject_SetBullet(CPhysicsObject* body, bool bullet);
void PhysicsObject_SetFixedRotation(CPhysicsObject* body, bool fixed);
void PhysicsObject_SetActive(CPhysicsObject* body, bool active);

// The contact points of the instance's current contact.
int32_t PhysicsWorld_GetContactCount(CPhysicsWorld* world, const CInstance* instance);
// False when the contact has no point with that index.
bool PhysicsWorld_GetCollisionPoint(CPhysicsWorld* world, const CInstance* instance, int32_t index, float* x, float* y);
bool PhysicsWorld_GetCollisionNormal(CPhysicsWorld* world, const CInstance* instance, int32_t index, float* nx,
                                     float* ny);
