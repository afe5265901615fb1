// Replaced by a later wave's physics world: until then fixtures keep only
// their material, and a world makes no bodies, so instances never get one,
// and a step moves nothing.
#include "runner/physics/physics_world.h"

void CPhysicsFixture::SetCircle(float /*radius*/) {}

void CPhysicsFixture::SetPolygon() {}

void CPhysicsFixture::AddPoint(float /*x*/, float /*y*/) {}

CPhysicsFixture* Physics_CreateFixture() { return new CPhysicsFixture(); }

void Physics_ReleaseFixture(CPhysicsFixture* fixture) { delete fixture; }

void CPhysicsWorld::CreateBody(const CPhysicsFixture* /*fixture*/, CInstance* /*instance*/, float /*offsetX*/,
                               float /*offsetY*/)
{
}

void CPhysicsWorld::Step() {}
