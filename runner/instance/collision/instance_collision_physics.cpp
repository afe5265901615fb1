// An instance's body in the room's physics world, made from its object's
// physics shape scaled by the instance's image scale; and what the world
// needs of instances (PhysicsInstanceHooks).
#include <bit>
#include <cmath>
#include <cstdint>

#include "runner/assets/sprite.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/physics/physics_body.h"
#include "runner/physics/physics_object.h"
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
        fixture->SetCircleShape(metresPerPixel * points[1].x * xscale);
        *offsetX = -(points[0].x * xscale);
        *offsetY = -(points[0].y * xscale);
        return true;
    case PHYSICS_SHAPE_BOX:
    case PHYSICS_SHAPE_POLYGON: {
        fixture->SetPolygonShape();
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

// --- what the physics world asks of instances -----------------------------------

uint32_t PhysicsHookFlags(const CInstance* instance) { return instance->m_Instflags; }

int32_t PhysicsHookObjectIndex(const CInstance* instance) { return instance->i_objectindex; }

void PhysicsHookPlacement(const CInstance* instance, float* x, float* y, float* imageAngle)
{
    *x = instance->i_x;
    *y = instance->i_y;
    *imageAngle = instance->i_imageangle;
}

void PhysicsHookWriteBack(CInstance* instance, float x, float y, float imageAngle)
{
    // A body at rest leaves its instance as it is: its box and its place in
    // the collision tree still hold. Compared bit for bit, so that 0 still
    // replaces -0.
    const auto same = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
    if (same(instance->i_x, x) && same(instance->i_y, y) && same(instance->i_imageangle, imageAngle)) return;
    instance->i_x = x;
    instance->i_y = y;
    // A turn is marked by the angle's setter (by its own test of the value),
    // which leaves the box and the tree's lists as the marking below would.
    const bool turned = !(imageAngle == instance->i_imageangle);
    Instance_SetImageAngle(instance, imageAngle);
    if (turned) return;
    instance->m_Instflags |= INSTANCE_BBOX_DIRTY;
    CollisionTree_MarkDirty(instance);
}

CPhysicsObject* PhysicsHookObjectOf(const CInstance* instance) { return instance->m_pPhysicsObject; }

void PhysicsHookAttach(CInstance* instance, CPhysicsObject* object) { instance->m_pPhysicsObject = object; }

// Self's own object record, as the dispatch would look it up.
const CObjectDef* DispatchObject(const CInstance* self)
{
    const CObjectDef* object = self->m_pObject;
    return object != nullptr && object->m_index == self->i_objectindex ? object : Object_Get(self->i_objectindex);
}

// Whether self's Collision events are settled before the dispatch, each one
// without code: a dispatch too deep still goes there to be reported.
bool CollisionRunsNoCode(const CInstance* self)
{
    if (!Instance_IsInstance(self) || g_EventDispatchDepth >= EVENT_DISPATCH_DEPTH_LIMIT) return false;
    const CObjectDef* object = DispatchObject(self);
    return object == nullptr || (object->m_eventBits & OBJECT_EVENT_COLLISION_CODE) == 0;
}

void PhysicsHookCollide(CInstance* self, CInstance* other)
{
    // Most pairs meet in events without code (there only to let the bodies
    // collide) or in none at all: those are settled here, where the dispatch
    // would find nothing to run.
    if (Instance_IsInstance(self) && g_EventDispatchDepth < EVENT_DISPATCH_DEPTH_LIMIT) {
        if (CollisionRunsNoCode(self)) return;
        const CEvent* event = Object_FindEvent(DispatchObject(self), EVENT_COLLISION, other->i_objectindex);
        if (event == nullptr || event->m_pCode == nullptr) return;
    }
    Instance_PerformEvent(self, other, EVENT_COLLISION, other->i_objectindex);
}

// Nothing that runs between this and the frame's Collision events changes
// an answer: the steps run no game code, and an instance given another
// object loses its body.
uint32_t PhysicsHookStepState(const CInstance* instance)
{
    return ((instance->m_Instflags & INSTANCE_DESTROYED) != 0 ? PHYSICS_STEP_DESTROYED : 0u) |
           (CollisionRunsNoCode(instance) ? PHYSICS_STEP_QUIET : 0u);
}

// Path followers move along their paths; a static or kinematic body goes
// where its instance went (a dynamic one is written back after the step).
void PhysicsHookMovePaths(CPhysicsWorld* world)
{
    if (g_RunWorld == nullptr) return;
    for (CInstance* instance = g_RunWorld->m_Active.first; instance != nullptr;) {
        CInstance* next = instance->m_pNext;
        if (instance->pPath != nullptr && Instance_IsLive(instance)) {
            if (Instance_UpdatePath(instance))
                Instance_PerformEvent(instance, instance, EVENT_OTHER, EVENT_OTHER_END_OF_PATH);
            CPhysicsObject* object = instance->m_pPhysicsObject;
            if (object != nullptr && PhysicsObject_GetState(object).type != PHYSICS_BODY_DYNAMIC)
                PhysicsObject_SetPosition(object, world->m_metresPerPixel * instance->i_x,
                                          world->m_metresPerPixel * instance->i_y);
        }
        instance = next;
    }
}

int32_t PhysicsHookParent(int32_t objectIndex)
{
    const CObjectDef* object = Object_Get(objectIndex);
    if (object == nullptr || object->m_parentIndex < 0 || Object_Get(object->m_parentIndex) == nullptr) return -1;
    return object->m_parentIndex;
}

CPhysicsWorld* PhysicsHookCurrentWorld() { return g_RunWorld != nullptr ? g_RunWorld->m_pPhysicsWorld : nullptr; }

[[maybe_unused]] const bool s_physicsHooked =
    (g_PhysicsInstanceHooks =
         PhysicsInstanceHooks{PhysicsHookFlags, PhysicsHookObjectIndex, PhysicsHookPlacement, PhysicsHookWriteBack,
                              PhysicsHookObjectOf, PhysicsHookAttach, PhysicsHookCollide, PhysicsHookMovePaths,
                              Object_GetName, PhysicsHookParent, CollisionPair_ForEach, PhysicsHookCurrentWorld,
                              PhysicsHookStepState, PhysicsHookCollide},
     true);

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
    fixture->collisionGroup = static_cast<int16_t>(object->m_collisionGroup);
    fixture->density = object->m_density;
    fixture->restitution = object->m_restitution;
    fixture->friction = object->m_friction;
    fixture->awake = object->m_awake;
    fixture->kinematic = object->m_kinematic;
    world->BindFixture(fixture, instance, offsetX, offsetY, true);
    Physics_ReleaseFixture(fixture);
}

void Instance_ReleasePhysics(CInstance* instance)
{
    CPhysicsObject* object = instance->m_pPhysicsObject;
    instance->m_pPhysicsObject = nullptr;
    delete object;
}

void Instance_ResetPhysics(CInstance* instance, CInstanceWorld* room)
{
    if (instance->m_pPhysicsObject != nullptr) Instance_ReleasePhysics(instance);
    if (instance->m_pObject != nullptr && instance->m_pObject->m_usesPhysics)
        Instance_CreatePhysicsBody(instance, room);
}
