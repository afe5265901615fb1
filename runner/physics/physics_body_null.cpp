// Replaced by the later work on the physics world: until then no world makes a
// body, so the body operations are never reached, and no instance has a
// contact.
#include "runner/physics/physics_body.h"

PhysicsBodyState PhysicsObject_GetState(const CPhysicsObject* /*body*/) { return PhysicsBodyState{}; }

void PhysicsObject_SetPosition(CPhysicsObject* /*body*/, float /*x*/, float /*y*/) {}

void PhysicsObject_SetLinearVelocity(CPhysicsObject* /*body*/, float /*vx*/, float /*vy*/) {}

void PhysicsObject_SetAngleDegrees(CPhysicsObject* /*body*/, float /*degrees*/) {}

void PhysicsObject_SetAngularVelocityDegrees(CPhysicsObject* /*body*/, float /*degreesPerSecond*/) {}

void PhysicsObject_SetLinearDamping(CPhysicsObject* /*body*/, float /*damping*/) {}

void PhysicsObject_SetAngularDamping(CPhysicsObject* /*body*/, float /*damping*/) {}

void PhysicsObject_SetBullet(CPhysicsObject* /*body*/, bool /*bullet*/) {}

void PhysicsObject_SetFixedRotation(CPhysicsObject* /*body*/, bool /*fixed*/) {}

void PhysicsObject_SetActive(CPhysicsObject* /*body*/, bool /*active*/) {}

int32_t PhysicsWorld_GetContactCount(CPhysicsWorld* /*world*/, const CInstance* /*instance*/) { return 0; }

bool PhysicsWorld_GetCollisionPoint(CPhysicsWorld* /*world*/, const CInstance* /*instance*/, int32_t /*index*/,
                                    float* /*x*/, float* /*y*/)
{
    return false;
}

bool PhysicsWorld_GetCollisionNormal(CPhysicsWorld* /*world*/, const CInstance* /*instance*/, int32_t /*index*/,
                                     float* /*nx*/, float* /*ny*/)
{
    return false;
}
