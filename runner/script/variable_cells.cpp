#include "runner/script/variable_cells.h"

#include "runner/core/array_thing.h"
#include "runner/core/conversions.h"
#include "runner/core/gc.h"
#include "runner/room/room.h"

int32_t Variable_TargetNumber(const RValue* target)
{
    switch (RValue_Kind(target)) {
    case VALUE_INT32:
    case VALUE_REF: return target->v32;
    case VALUE_REAL: return Real_TruncateToInt32(target->real);
    default: return RValue_ToInt32(target);
    }
}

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
    for (OVObjectBase* found; (found = ObjectIter_Next(&iterator)) != nullptr; ObjectIter_Advance(&iterator)) {
        auto* instance = static_cast<CInstance*>(found);
        if (Instance_IsLive(instance)) return instance;
    }
    return nullptr;
}

const char* Variable_ObjectNameOrNull(int32_t objectIndex)
{
    const char* name = Object_GetName(objectIndex);
    return name != nullptr ? name : "(null)";
}
