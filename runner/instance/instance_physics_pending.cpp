// Replaced by the later work on the physics world: until then no world makes a
// body, so there is nothing to tear down.
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/instance.h"

void Instance_ReleasePhysics(CInstance* instance) { instance->m_pPhysicsObject = nullptr; }
