// Binding an instance to its object, changing its object, and its place in
// the object's instance lists.
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/object/object_def.h"

namespace {

void SetFlag(CInstance* instance, uint32_t flag, bool on)
{
    if (on)
        instance->m_Instflags |= flag;
    else
        instance->m_Instflags &= ~flag;
}

// Solid, visible and persistent from the object; an instance that stops being
// solid leaves the collision index unless something else keeps it there.
void TakeObjectFlags(CInstance* instance, const CObjectDef* object)
{
    if ((object->m_flags & OBJECT_SOLID) != 0) {
        instance->m_Instflags |= INSTANCE_SOLID | INSTANCE_BBOX_DIRTY;
        CollisionTree_MarkDirty(instance);
    } else {
        instance->m_Instflags &= ~INSTANCE_SOLID;
        if (!g_CollisionAllObjects && (object->m_flags & (OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION_TREE)) == 0)
            CollisionTree_RemoveInstance(instance);
    }
    SetFlag(instance, INSTANCE_VISIBLE, (object->m_flags & OBJECT_VISIBLE) != 0);
    SetFlag(instance, INSTANCE_PERSISTENT, (object->m_flags & OBJECT_PERSISTENT) != 0);
}

}  // namespace

void Instance_SetObjectIndex(CInstance* instance, int32_t objectIndex, bool joinLists)
{
    instance->i_objectindex = objectIndex == -1 ? 0 : objectIndex;
    if (instance->m_pObject != nullptr) {
        Object_RemoveInstance(instance->m_pObject, instance);
        instance->m_pObject = nullptr;
    }
    CObjectDef* object = Object_Get(objectIndex);
    if (object == nullptr) return;

    instance->m_pObject = object;
    if (joinLists) Object_AddInstance(object, instance);
    instance->i_maskindex = object->m_maskIndex;
    instance->i_depth = static_cast<float>(object->m_depth);
    TakeObjectFlags(instance, object);
    Instance_SetSpriteIndex(instance, object->m_spriteIndex);
    SetFlag(instance, INSTANCE_MANAGED, (object->m_flags & OBJECT_MANAGED) != 0);
    instance->m_Instflags |= INSTANCE_BBOX_DIRTY;
    CollisionTree_MarkDirty(instance);
}

void Instance_ChangeObject(CInstance* instance, int32_t objectIndex)
{
    // Only the first change before the list update records the object whose
    // lists hold the instance; later objects were never joined.
    if (!g_RelinkList.Contains(instance)) {
        g_RelinkList.AppendUnique(instance);
        instance->m_pRelinkObject = instance->m_pObject;
    }
    instance->m_Instflags |= INSTANCE_QUEUED_FOR_RELINK;

    instance->i_objectindex = objectIndex;
    CObjectDef* object = Object_Get(objectIndex);
    instance->m_pObject = object;
    if (object == nullptr) return;

    instance->i_maskindex = object->m_maskIndex;
    TakeObjectFlags(instance, object);
    Instance_SetSpriteIndex(instance, object->m_spriteIndex);
    if (instance->m_pPhysicsObject != nullptr) Instance_ReleasePhysics(instance);
    if (object->m_usesPhysics) Instance_CreatePhysicsBody(instance, g_RunWorld);
    instance->m_Instflags |= INSTANCE_BBOX_DIRTY;
    CollisionTree_MarkDirty(instance);
}

CObjectDef* Instance_ListedObject(const CInstance* instance)
{
    return (instance->m_Instflags & INSTANCE_QUEUED_FOR_RELINK) != 0 ? instance->m_pRelinkObject : instance->m_pObject;
}

void Instance_RelinkObject(CInstance* instance)
{
    if (instance->m_pRelinkObject != nullptr) {
        Object_RemoveInstance(instance->m_pRelinkObject, instance);
        instance->m_pRelinkObject = nullptr;
    }
    // An instance held in the deactivated list is in no object's lists; it
    // joins its object's when it is activated again.
    if (instance->m_pObject != nullptr && (instance->m_Instflags & INSTANCE_IN_DEACTIVATED_LIST) == 0)
        Object_AddInstance(instance->m_pObject, instance);
}

void Instance_LeaveObjectLists(CInstance* instance)
{
    // While a change of object waits, the instance is still in the lists of
    // the object it had before.
    if (instance->m_pRelinkObject != nullptr && instance->m_pRelinkObject != instance->m_pObject)
        Object_RemoveInstance(instance->m_pRelinkObject, instance);
    if (instance->m_pObject != nullptr) Object_RemoveInstance(instance->m_pObject, instance);
    instance->m_pRelinkObject = nullptr;
    instance->m_pObject = nullptr;
    instance->m_Instflags &= ~INSTANCE_QUEUED_FOR_RELINK;
}

void Instance_UnlinkFromLists(CInstance* instance)
{
    Run_RemoveFromPendingLists(instance);
    CollisionTree_RemoveInstance(instance);
    Instance_LeaveObjectLists(instance);
}
