// Construction, release and collector operations of CInstance.
#include "runner/instance/instance.h"

#include "runner/assets/skeleton_instance.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_registry.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/object/object_def.h"
#include "runner/lang/lang_hooks.h"

namespace {

// A link that is in no list forms a ring of one, pointing at itself both ways, with no owning
// list.
void InitLink(InstanceListLink* link)
{
    link->next = link;
    link->previous = link;
    link->owningList = nullptr;
}

// Runs from PreFree and again from the destructor, so each pointer is cleared at once; otherwise
// the second run would free the same skeleton again.
void FreeSkeletons(CInstance* instance)
{
    Skeleton_FreeInstance(instance->m_pMaskSkeletonInstance);
    instance->m_pMaskSkeletonInstance = nullptr;
    Skeleton_FreeInstance(instance->m_pSkeletonInstance);
    instance->m_pSkeletonInstance = nullptr;
}

// The cast is unchecked, so the caller must pass an object that really is a CInstance. The name is
// null when the instance has no object.
const char* InstanceObjectName(const OVObjectBase* instance)
{
    const CObjectDef* definition = static_cast<const CInstance*>(instance)->m_pObject;
    return definition != nullptr ? definition->m_pName : nullptr;
}

OVObjectBase* FirstInstance(CInstance* self, CInstance* other, int32_t target)
{
    ObjectIterator iterator;
    ObjectIter_Begin(&iterator, target, self, other, false);
    return ObjectIter_Next(&iterator);
}

// The value built-ins learn of instances once any can be made.
[[maybe_unused]] const bool s_langHooked =
    (g_LangHooks.instanceObjectName = InstanceObjectName, g_LangHooks.firstInstance = FirstInstance, true);

}  // namespace

CInstance::CInstance(float x, float y, int32_t id, int32_t objectIndex, bool joinObjectLists)
    : OVObjectBase(g_DefaultSlotCount, VALUE_UNSET)
{
    InitLink(&m_candidateLink);
    InitLink(&m_updateLink);
    InitLink(&m_withLink);
    m_creationSerial = g_EventSerial;

    // Runs before the assignments below, so those have the last word on the fields they write.
    Instance_SetObjectIndex(this, objectIndex, joinObjectLists);

    i_x = x;
    i_y = y;
    i_id = id;
    i_imageindex = 0.0f;
    i_imagespeed = 1.0f;
    i_imagescalex = 1.0f;
    i_imagescaley = 1.0f;
    i_imageangle = 0.0f;
    i_imagealpha = 1.0f;
    i_imageblend = 0xFFFFFF;
    i_xstart = i_xprevious = x;
    i_ystart = i_yprevious = y;
    i_direction = i_speed = i_friction = i_gravity = i_hspeed = i_vspeed = 0.0f;
    i_gravitydir = 270.0f;
    // The array has no default in the class, so this loop gives the alarms their first value.
    for (int32_t& alarm : timer) alarm = -1;
    for (float& edge : i_bbox) edge = 0.0f;
    m_destroyFrame = -1;

    OVObjectBase_Register(this);
    // Instance_IsInstance tests this kind to tell an instance from a struct passed as self or
    // other.
    m_objectKind = OBJECT_KIND_INSTANCE;
    m_pPrototype = Instance_GetPrototype();
    // The collector has to be told of a reference stored in an object it manages, so the barrier
    // follows the store.
    GC_WriteBarrier(this, m_pPrototype);
}

CInstance::~CInstance()
{
    // After PreFree the instance is in no list or table; the collector may
    // delete it on its own thread, which must not touch those.
    if (!m_preFreed) Run_RemoveFromPendingLists(this);
    if (m_pPhysicsObject != nullptr) Instance_ReleasePhysics(this);
    // PreFree leaves the path record alone, so it is released here whether or not PreFree ran.
    delete pPath;
    pPath = nullptr;
    if (!m_preFreed) {
        CollisionTree_RemoveInstance(this);
        Instance_LeaveObjectLists(this);
    }
    FreeSkeletons(this);
    // Only forgotten, not deleted: the collector owns the sequence instance, which Mark4GC keeps
    // alive for as long as this instance refers to it.
    m_pSequenceInstance = nullptr;
    if (m_registryIndex >= 0) {
        ObjectRegistry_Remove(&g_ObjectRegistry, m_registryIndex);
        m_registryIndex = -1;
    }
    // Freeing a skeleton can put the instance back into the collision index.
    if (!m_preFreed) CollisionTree_RemoveInstance(this);
}

bool CInstance::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    GC_GreyObject(m_pSequenceInstance, false, this);
    return true;
}

// The variables must go while the object still exists. The instance deletes itself, so the caller
// may not touch it afterwards.
void CInstance::Free(bool keepMap)
{
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    delete this;
}

// Works as Free does, but passes the caller's release list to the variable release, where Free
// passes null.
void CInstance::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    delete this;
}

void CInstance::PreFree()
{
    Run_RemoveFromPendingLists(this);
    if (m_pPhysicsObject != nullptr) Instance_ReleasePhysics(this);
    CollisionTree_RemoveInstance(this);
    Instance_LeaveObjectLists(this);
    FreeSkeletons(this);
    // Freeing the skeletons can enter the instance in the tree again. The destructor skips its own
    // removal once m_preFreed is set, so without this call the tree could keep a pointer to a
    // deleted instance.
    CollisionTree_RemoveInstance(this);
    OVObjectBase::PreFree();
    m_preFreed = true;
}

// Calling this allocates the record, so code that only wants to know whether one exists should
// test pPath. The instance owns the result.
InstancePathRecord* CInstance::Path()
{
    if (pPath == nullptr) pPath = new InstancePathRecord();
    return pPath;
}
