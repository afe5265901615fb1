// Stands in for instance physics bodies until the physics world exists: no
// room has a world, so no instance ever gets a body.
#include "runner/instance/instance.h"
#include "runner/instance/instance_services.h"

void Instance_CreatePhysicsBody(CInstance* /*instance*/, CRoom* /*room*/) {}

void Instance_ReleasePhysics(CInstance* instance) { instance->m_pPhysicsObject = nullptr; }
