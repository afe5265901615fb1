// Replaced by the later work on the physics world and motion grids: until then
// fixtures keep only their material, a world makes no bodies, so instances
// never get one, a step moves nothing, and there are no motion grids.
#include "runner/physics/physics_world.h"

void CPhysicsFixture::SetCircle(float /*radius*/) {}

void CPhysicsFixture::SetPolygon() {}

void CPhysicsFixture::AddPoint(float /*x*/, float /*y*/) {}

CPhysicsFixture* Physics_CreateFixture() { return new CPhysicsFixture(); }

void Physics_ReleaseFixture(CPhysicsFixture* fixture) { delete fixture; }

void CPhysicsWorld::CreateBody(const CPhysicsFixture* /*fixture*/, CInstance* /*instance*/, float /*offsetX*/,
                               float /*offsetY*/)
{}

void CPhysicsWorld::Step() {}

void Physics_SetAssertHandler() {}
