// Stands in for instance physics bodies until the physics world exists: no
// world makes a body, so there is nothing to tear down.
#include "runner/instance/instance.h"
#include "runner/instance/instance_services.h"

void Instance_ReleasePhysics(CInstance* instance) { instance->m_pPhysicsObject = nullptr; }
