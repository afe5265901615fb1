/*
 * Both lookups stop at the first instance that Instance_IsLive accepts, in the order their walk
 * meets them, and return null when the walk ends without one.
 */
#include "runner/room/variables/instance_targets.h"

#include "runner/room/room.h"

CInstance* Target_FirstLiveInRoom()
{
    if (g_RunRoom == nullptr) return nullptr;
    for (CInstance* instance = g_RunRoom->m_Active.first; instance != nullptr; instance = instance->m_pNext)
        if (Instance_IsLive(instance)) return instance;
    return nullptr;
}

CInstance* Target_FirstLiveOfObject(int32_t objectIndex)
{
    ObjectIterator iterator;
    ObjectIter_Begin(&iterator, objectIndex, nullptr, nullptr, false);
    // Advancing happens only after a candidate was rejected, as a live one returns at once.
    for (OVObjectBase* found; (found = ObjectIter_Next(&iterator)) != nullptr; ObjectIter_Advance(&iterator)) {
        auto* instance = static_cast<CInstance*>(found);
        if (Instance_IsLive(instance)) return instance;
    }
    return nullptr;
}
