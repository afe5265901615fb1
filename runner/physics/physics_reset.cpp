// Puts the physics tables back to a fresh process's.
#include "runner/physics/physics_reset.h"

#include "runner/physics/physics_joints.h"
#include "runner/physics/physics_world.h"

void Physics_Reset()
{
    PhysicsFixtureTable_Clear();
    PhysicsFixture_ResetIds();
    PhysicsJoint_Reset();
}
