// The room's instance lists: instances enter the active list, move between
// it and the deactivated list as their deactivated flag says, and leave the
// room when they are destroyed.
#include "runner/core/gc.h"
#include "runner/instance/instance.h"
#include "runner/instance/object_def.h"
#include "runner/room/room.h"

CRoom* g_RunRoom = nullptr;

void RoomInstanceList::Append(CInstance* instance)
{
    instance->m_pNext = nullptr;
    instance->m_pPrevious = last;
    (last != nullptr ? last->m_pNext : first) = instance;
    last = instance;
    ++count;
}

void RoomInstanceList::Remove(CInstance* instance)
{
    (instance->m_pPrevious != nullptr ? instance->m_pPrevious->m_pNext : first) = instance->m_pNext;
    (instance->m_pNext != nullptr ? instance->m_pNext->m_pPrevious : last) = instance->m_pPrevious;
    instance->m_pNext = nullptr;
    instance->m_pPrevious = nullptr;
    --count;
}

void RoomInstanceList::Prepend(CInstance* instance)
{
    instance->m_pPrevious = nullptr;
    instance->m_pNext = first;
    (first != nullptr ? first->m_pPrevious : last) = instance;
    first = instance;
    ++count;
}

bool RoomInstanceList::Contains(const CInstance* instance) const
{
    for (const CInstance* member = first; member != nullptr; member = member->m_pNext)
        if (member == instance) return true;
    return false;
}

namespace {

// The instance leaves the room for good and is left to the collector.
void TakeOut(RoomInstanceList* list, CInstance* instance)
{
    Instance_UnlinkFromLists(instance);
    InstanceIdMap_Remove(instance->i_id);
    GC_RemoveRoot(instance);
    list->Remove(instance);
}

void TakeOutAll(RoomInstanceList* list)
{
    while (list->first != nullptr) TakeOut(list, list->first);
}

void RemoveDead(RoomInstanceList* list)
{
    for (CInstance* instance = list->first; instance != nullptr;) {
        CInstance* next = instance->m_pNext;
        if ((instance->m_Instflags & INSTANCE_DESTROYED) != 0) TakeOut(list, instance);
        instance = next;
    }
}

}  // namespace

void CRoom::RemoveAllInstances()
{
    TakeOutAll(&m_Active);
    TakeOutAll(&m_Deactive);
}

CRoom::~CRoom()
{
    RemoveAllInstances();
    if (g_RunRoom == this) g_RunRoom = nullptr;
}

CInstance* CRoom::CreateInstanceAtDepth(float x, float y, float depth, int32_t objectIndex)
{
    auto* instance = new CInstance(x, y, Instance_NextId(), objectIndex, true);
    instance->i_depth = depth;
    AddInstance(instance);
    return instance;
}

void CRoom::AddInstance(CInstance* instance)
{
    GC_AddRoot(instance);
    m_Active.Append(instance);
    InstanceIdMap_Insert(instance);
}

void CRoom::RemoveDeadInstances()
{
    RemoveDead(&m_Active);
    RemoveDead(&m_Deactive);
}

void CRoom::UpdateActiveLists()
{
    for (int32_t i = 0; i < g_ActivationChangeList.count; ++i) {
        CInstance* instance = g_ActivationChangeList.items[i];
        const bool deactivated = (instance->m_Instflags & INSTANCE_DEACTIVATED) != 0;
        const bool held = (instance->m_Instflags & INSTANCE_IN_DEACTIVATED_LIST) != 0;
        if (deactivated == held) continue;  // switched back before this update
        CObjectDef* object = Instance_ListedObject(instance);
        if (deactivated) {
            // Deactivated instances are in no object's lists: loops over an
            // object's instances never meet them.
            m_Active.Remove(instance);
            m_Deactive.Append(instance);
            if (object != nullptr) Object_RemoveInstance(object, instance);
            instance->m_Instflags |= INSTANCE_IN_DEACTIVATED_LIST;
        } else {
            m_Deactive.Remove(instance);
            m_Active.Append(instance);
            if (object != nullptr) Object_AddInstance(object, instance);
            instance->m_Instflags &= ~INSTANCE_IN_DEACTIVATED_LIST;
        }
    }
    g_ActivationChangeList.Clear();
}
