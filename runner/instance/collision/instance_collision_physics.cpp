// An instance's body in the room's physics world, made from its object's
// physics shape scaled by the instance's image scale.
#include <cmath>

#include "runner/assets/sprite.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/object/object_def.h"
#include "runner/physics/physics_world.h"

namespace {

enum PhysicsShape : int32_t {
    PHYSICS_SHAPE_CIRCLE = 0,
    PHYSICS_SHAPE_BOX = 1,
    PHYSICS_SHAPE_POLYGON = 2,
};

const char* NameOf(const CObjectDef* object) { return object->m_pName != nullptr ? object->m_pName : ""; }

// Gives the fixture its shape and the body's offset from the instance; false
// (after the report) for a shape no body can be made from.
bool ShapeFixture(CPhysicsFixture* fixture, const CInstance* instance, const CObjectDef* object, float metresPerPixel,
                  float* offsetX, float* offsetY)
{
    const PhysicsPoint* points = object->m_pPhysicsPoints;
    const float xscale = instance->i_imagescalex;
    const float yscale = instance->i_imagescaley;
    switch (object->m_shapeKind) {
    case PHYSICS_SHAPE_CIRCLE:
        // Point 0 is the centre; point 1's x is the radius.
        if (object->m_physicsPointCount < 2) {
            Physics_ReleaseFixture(fixture);
            Error_Show("Corrupt shape data for %s\n", NameOf(object));
            return false;
        }
        if (std::fabs(xscale - yscale) >= 0.0001f) {
            Physics_ReleaseFixture(fixture);
            Error_Show("Image scale for physics object using circle collision should not vary across axes: %s\n",
                       NameOf(object));
            return false;
        }
        fixture->SetCircle(metresPerPixel * points[1].x * xscale);
        *offsetX = -(points[0].x * xscale);
        *offsetY = -(points[0].y * xscale);
        return true;
    case PHYSICS_SHAPE_BOX:
    case PHYSICS_SHAPE_POLYGON: {
        fixture->SetPolygon();
        // A mirrored instance would turn the points anticlockwise.
        const bool mirrored = xscale * yscale < 0.0f;
        const int32_t count = object->m_physicsPointCount;
        for (int32_t i = 0; i < count; ++i) {
            const PhysicsPoint& point = points[mirrored ? count - 1 - i : i];
            fixture->AddPoint(metresPerPixel * point.x * xscale, metresPerPixel * point.y * yscale);
        }
        return true;
    }
    default: return true;
    }
}

}  // namespace

void Instance_CreatePhysicsBody(CInstance* instance, CInstanceWorld* room)
{
    const CObjectDef* object = instance->m_pObject;
    if (object == nullptr || !object->m_usesPhysics || !Sprite_Exists(instance->i_spriteindex) || room == nullptr ||
        room->m_pPhysicsWorld == nullptr)
        return;
    CPhysicsWorld* world = room->m_pPhysicsWorld;
    if (object->m_physicsPointCount <= 0) {
        g_DebugConsole->Output("Physics data with no vertices found, ignoring\n");
        return;
    }

    CPhysicsFixture* fixture = Physics_CreateFixture();
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    if (!ShapeFixture(fixture, instance, object, world->m_metresPerPixel, &offsetX, &offsetY)) return;
    fixture->linearDamping = object->m_linearDamping;
    fixture->angularDamping = object->m_angularDamping;
    fixture->sensor = object->m_sensor;
    fixture->collisionGroup = object->m_collisionGroup;
    fixture->density = object->m_density;
    fixture->restitution = object->m_restitution;
    fixture->friction = object->m_friction;
    fixture->awake = object->m_awake;
    fixture->kinematic = object->m_kinematic;
    world->CreateBody(fixture, instance, offsetX, offsetY);
    Physics_ReleaseFixture(fixture);
}

void Instance_ResetPhysics(CInstance* instance, CInstanceWorld* room)
{
    if (instance->m_pPhysicsObject != nullptr) Instance_ReleasePhysics(instance);
    if (instance->m_pObject != nullptr && instance->m_pObject->m_usesPhysics)
        Instance_CreatePhysicsBody(instance, room);
}
