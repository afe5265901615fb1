// The room's instance lists: instances enter the active list, move between
// it and the deactivated list as their deactivated flag says, and leave the
// room one at a time, in bulk, or as the dead instances of a frame.
#include <algorithm>
#include <initializer_list>

#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/object/object_def.h"
#include "runner/rollback/rollback_state.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_remove.h"
#include "runner/room/room.h"

RunRoomPointer g_RunRoom;

namespace {

// Above this many dead instances in one pass, the collision index is dropped
// and built once afterwards instead of losing each instance on its own.
constexpr int32_t kRoomDeadRebuildThreshold = 250;

// The instance leaves the room for good and is left to the collector.
void RoomList_TakeOut(CRoom* room, RoomInstanceList* list, CInstance* instance)
{
    Layer_RemoveInstance(room, instance);
    InstanceIdMap_Remove(instance->i_id);
    Instance_UnlinkFromLists(instance);
    GC_RemoveRoot(instance);
    list->Remove(instance);
}

// Destroy-pending instances whose frame is behind the threshold are destroyed
// now. They keep the pending mark: their events neither count nor meet them,
// and a destroy they ask for again finds them pending and adds nothing.
void RoomList_DestroyPending(RoomInstanceList* list, int64_t threshold)
{
    for (CInstance* instance = list->first; instance != nullptr && g_PendingDestroyCount > 0;) {
        CInstance* next = instance->m_pNext;
        if ((instance->m_Instflags & INSTANCE_DESTRUCTION_PENDING) != 0 && instance->m_destroyFrame < threshold) {
            if ((instance->m_Instflags & INSTANCE_PENDING_RUNS_DESTROY) == 0) {
                Instance_PerformEvent(instance, instance, EVENT_CLEAN_UP, 0);
                instance->m_Instflags |= INSTANCE_DESTROYED;
                ++g_DestroyedInstanceCount;
            } else {
                Instance_DestroyWithEvents(instance);
            }
            --g_PendingDestroyCount;
        }
        instance = next;
    }
}

void RoomList_RemoveDead(CRoom* room, RoomInstanceList* list)
{
    for (CInstance* instance = list->first; instance != nullptr && g_DestroyedInstanceCount > 0;) {
        CInstance* next = instance->m_pNext;
        if ((instance->m_Instflags & INSTANCE_DESTROYED) != 0) {
            RoomList_TakeOut(room, list, instance);
            --g_DestroyedInstanceCount;
        }
        instance = next;
    }
}

void RoomList_EraseSwapLast(std::vector<int32_t>* ids, int32_t id)
{
    auto found = std::find(ids->begin(), ids->end(), id);
    if (found == ids->end()) return;
    *found = ids->back();
    ids->pop_back();
}

}  // namespace

void CRoom::ClearActiveInstances()
{
    while (m_Active.first != nullptr) RoomList_TakeOut(this, &m_Active, m_Active.first);
}

void CRoom::ClearDeactivatedInstances()
{
    while (m_Deactive.first != nullptr) RoomList_TakeOut(this, &m_Deactive, m_Deactive.first);
}

void CRoom::RemoveAllInstances()
{
    ClearActiveInstances();
    ClearDeactivatedInstances();
}

void CRoom::RemoveManagedInstances()
{
    for (CInstance* instance = m_Active.first; instance != nullptr;) {
        CInstance* next = instance->m_pNext;
        if ((instance->m_Instflags & INSTANCE_MANAGED) != 0) {
            instance->m_Instflags &= ~INSTANCE_PERSISTENT;
            RoomList_TakeOut(this, &m_Active, instance);
        }
        instance = next;
    }
}

CInstance* CRoom::EnterNewInstance(CInstance* instance, CLayer* layer)
{
    Instance_CreatePhysicsBody(instance, this);
    GC_AddRoot(instance);
    m_Active.Append(instance);
    InstanceIdMap_Insert(instance);
    if (layer != nullptr)
        Layer_AddInstanceToLayer(this, layer, instance);
    else
        Layer_AddInstance(this, instance);
    Object_InheritCollision(instance->m_pObject);
    CollisionTree_AddInstance(instance);
    return instance;
}

CInstance* CRoom::CreateInstance(float x, float y, int32_t objectIndex)
{
    return EnterNewInstance(new CInstance(x, y, Instance_NextId(), objectIndex, true), nullptr);
}

namespace {

// A managed instance cannot be made while the rollback session is in one of
// its read-only phases.
bool RoomList_ManagedCreationRefused(int32_t objectIndex)
{
    const CObjectDef* object = Object_Get(objectIndex);
    if (object == nullptr || (object->m_flags & OBJECT_MANAGED) == 0 || g_ManagedGuardCount <= 0) return false;
    Error_Show("Unable to create managed object during draw or destroy event and before the rollback start event. %s",
               g_ManagedGuardText != nullptr ? g_ManagedGuardText : "No error");
    return true;
}

}  // namespace

CInstance* CRoom::CreateInstanceAtDepth(float x, float y, float depth, int32_t objectIndex)
{
    // A refused instance still uses up its id.
    const int32_t id = Instance_NextId();
    if (RoomList_ManagedCreationRefused(objectIndex)) return nullptr;
    auto* instance = new CInstance(x, y, id, objectIndex, true);
    instance->i_depth = depth;
    return EnterNewInstance(instance, nullptr);
}

CInstance* CRoom::CreateInstanceOnLayer(float x, float y, CLayer* layer, int32_t objectIndex)
{
    if (layer == nullptr) return nullptr;
    const int32_t id = Instance_NextId();
    if (RoomList_ManagedCreationRefused(objectIndex)) return nullptr;
    auto* instance = new CInstance(x, y, id, objectIndex, true);
    instance->i_depth = static_cast<float>(Layer_GetDepth(layer));
    return EnterNewInstance(instance, layer);
}

CLayer* CRoom::FindLayerById(int32_t layerId) { return Room_GetLayerById(this, layerId); }

CLayer* CRoom::FindLayerByName(const char* name) { return Room_GetLayerByName(this, name); }

void CRoom::AddInstance(CInstance* instance)
{
    GC_AddRoot(instance);
    m_Active.Append(instance);
    InstanceIdMap_Insert(instance);
    // An instance the room's layer data names joins the layer holding its element.
    CLayer* layer = Room_GetLayerById(this, Room_GetInstanceLayerId(this, instance->i_id));
    if (layer != nullptr)
        Layer_AddInstanceToLayer(this, layer, instance);
    else
        Layer_AddInstance(this, instance);
    Object_InheritCollision(instance->m_pObject);
    CollisionTree_AddInstance(instance);
}

void CRoom::RemoveInstance(CInstance* instance, bool releaseRoot, bool removeFromLayer, bool testMembership)
{
    if (releaseRoot || removeFromLayer) Layer_RemoveInstance(this, instance);
    InstanceIdMap_Remove(instance->i_id);
    Instance_UnlinkFromLists(instance);
    if (releaseRoot) GC_RemoveRoot(instance);
    RoomInstanceList* list = (instance->m_Instflags & INSTANCE_DEACTIVATED) != 0 ? &m_Deactive : &m_Active;
    if (testMembership && !list->Contains(instance)) return;
    list->Remove(instance);
}

void CRoom::UnlinkInstance(CInstance* instance)
{
    if (m_Deactive.Contains(instance))
        m_Deactive.Remove(instance);
    else if (m_Active.Contains(instance))
        m_Active.Remove(instance);
    GC_RemoveRoot(instance);
}

void CRoom::RemoveDeadInstances(bool forced)
{
    if (g_PendingDestroyCount > 0)
        RoomList_DestroyPending(&m_Active, forced ? Run_GetCurrentFrame() + 1 : Run_GetConfirmedFrame());
    const int32_t dead = g_DestroyedInstanceCount;
    if (dead <= 0) return;
    const bool rebuild = dead > kRoomDeadRebuildThreshold;
    if (rebuild) CollisionTree_Drop();
    RoomList_RemoveDead(this, &m_Active);
    RoomList_RemoveDead(this, &m_Deactive);
    if (rebuild) CollisionTree_Rebuild(false);
    g_DestroyedInstanceCount = 0;
}

void CRoom::UpdateActiveLists()
{
    // The lists are compared with the flags only when some activation
    // changed; the walk, not the order of the changes, decides where each
    // instance lands: reactivated ones first, in deactivated-list order.
    if (g_ActivationChangeList.count == 0) return;
    for (CInstance* instance = m_Deactive.first; instance != nullptr;) {
        CInstance* next = instance->m_pNext;
        if ((instance->m_Instflags & INSTANCE_DEACTIVATED) == 0) {
            m_Deactive.Remove(instance);
            m_Active.Append(instance);
            if (CObjectDef* object = Instance_ListedObject(instance)) Object_AddInstance(object, instance);
            instance->m_Instflags &= ~INSTANCE_IN_DEACTIVATED_LIST;
            Layer_RefileInstance(this, instance);
        }
        instance = next;
    }
    for (CInstance* instance = m_Active.first; instance != nullptr;) {
        CInstance* next = instance->m_pNext;
        if ((instance->m_Instflags & INSTANCE_DEACTIVATED) != 0) {
            // Deactivated instances are in no object's lists: loops over an
            // object's instances never meet them.
            CObjectDef* object = Instance_ListedObject(instance);
            m_Active.Remove(instance);
            m_Deactive.Append(instance);
            if (object != nullptr) Object_RemoveInstance(object, instance);
            instance->m_Instflags |= INSTANCE_IN_DEACTIVATED_LIST;
            Layer_RefileInstance(this, instance);
        }
        instance = next;
    }
    g_ActivationChangeList.Clear();
}

void CRoom::AddEffectLayerId(int32_t id)
{
    if (std::find(m_EffectLayerIds.begin(), m_EffectLayerIds.end(), id) == m_EffectLayerIds.end())
        m_EffectLayerIds.push_back(id);
}

void CRoom::RemoveEffectLayerId(int32_t id) { RoomList_EraseSwapLast(&m_EffectLayerIds, id); }

void CRoom::RemoveSequenceElementId(int32_t id) { RoomList_EraseSwapLast(&m_SequenceElementIds, id); }

void Room_MarkSpriteInstancesBBoxDirty(int32_t spriteIndex)
{
    if (g_RunRoom == nullptr) return;
    for (RoomInstanceList* list : {&g_RunRoom->m_Active, &g_RunRoom->m_Deactive})
        for (CInstance* instance = list->first; instance != nullptr; instance = instance->m_pNext) {
            if (instance->i_spriteindex != spriteIndex) continue;
            instance->m_Instflags |= INSTANCE_BBOX_DIRTY;
            CollisionTree_MarkDirty(instance);
        }
}
