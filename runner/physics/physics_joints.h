// The joint table: records by id (from 1, never reused) of the kit joints
// that game code made, with the kind and spring settings the kit does not
// keep in our terms.
#pragma once

#include <cstdint>

class CPhysicsWorld;
class b2Body;
class b2Joint;

enum PhysicsJointKind : int32_t {
    PHYSICS_JOINT_REVOLUTE = 1,
    PHYSICS_JOINT_PRISMATIC = 2,
    PHYSICS_JOINT_DISTANCE = 3,
    PHYSICS_JOINT_PULLEY = 4,
    PHYSICS_JOINT_GEAR = 6,
    PHYSICS_JOINT_WHEEL = 7,
    PHYSICS_JOINT_WELD = 8,
    PHYSICS_JOINT_FRICTION = 9,
    PHYSICS_JOINT_ROPE = 10,
};

struct PhysicsJoint {
    // Null once the world was destroyed while its room was not running: the
    // record is then only a name, which deleting drops.
    CPhysicsWorld* world = nullptr;
    b2Joint* joint = nullptr;
    int32_t id = 0;
    int32_t kind = 0;
    // Springs (distance, wheel, weld) as game code set them.
    float frequency = 0.0f;
    float dampingRatio = 0.0f;
};

// The kit joint already made in world gets the next id.
PhysicsJoint* PhysicsJoint_Add(CPhysicsWorld* world, b2Joint* joint, int32_t kind, float frequency, float dampingRatio);
// Sets the kit's stiffness and damping from the record's frequency and ratio.
void PhysicsJoint_ApplySpring(PhysicsJoint* record);
PhysicsJoint* PhysicsJoint_Find(int32_t id);
PhysicsJoint* PhysicsJoint_FindByKitJoint(const b2Joint* joint);
// Destroys the kit joint through the record's own world while that lives,
// then drops the record; false when the id is unknown.
bool PhysicsJoint_Delete(int32_t id);
// Removes the records (and kit joints) of every joint attached to the body.
void PhysicsJoint_DestroyAttached(b2Body* body);
// The world is going: its records are dropped while its room runs, otherwise
// kept without a kit joint.
void PhysicsJoint_ForgetWorld(const CPhysicsWorld* world, bool current);
void PhysicsJoint_Reset();

// Codes 0-24; a code the joint's kind lacks reads 0 and writes nothing.
float PhysicsJoint_GetValue(const PhysicsJoint* record, int32_t code);
void PhysicsJoint_SetValue(PhysicsJoint* record, int32_t code, float value);
// Revolute, prismatic and wheel joints only; wakes both bodies.
void PhysicsJoint_EnableMotor(PhysicsJoint* record, bool on);
