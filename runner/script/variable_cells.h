// What the variable readers and writers share: an object's cell for an id,
// the instances a target number names, and the read container's scope.
#pragma once

#include <cstdint>

#include "runner/core/indexed_access.h"
#include "runner/core/object_cells.h"
#include "runner/core/object_base.h"
#include "runner/instance/instance.h"
#include "runner/instance/object_def.h"
#include "runner/script/targets.h"

// A target value as a number: the payload of an int32 or a reference, a real
// truncated toward zero, any other kind converted.
int32_t Variable_TargetNumber(const RValue* target);

// The first live instance of the current room's active list, or null.
CInstance* Target_FirstLiveInRoom();
// The first live instance of the object or a descendant, or null.
CInstance* Target_FirstLiveOfObject(int32_t objectIndex);
// Calls visit(instance) for every instance the object's walk meets: its
// instance list (descendants included), then the instances whose object
// changed or which were activated this step; dead ones too.
template <typename Visit>
void Target_ForEachOfObject(int32_t objectIndex, Visit&& visit)
{
    ObjectIterator iterator;
    ObjectIter_Begin(&iterator, objectIndex, nullptr, nullptr, false);
    while (OVObjectBase* found = ObjectIter_Next(&iterator)) {
        ObjectIter_Advance(&iterator);
        visit(static_cast<CInstance*>(found));
    }
}

// The object's name for messages: "(null)" for an object without one.
const char* Variable_ObjectNameOrNull(int32_t objectIndex);

// Makes an object the read container for the life of a scope.
class ReadContainerScope {
public:
    explicit ReadContainerScope(OVObjectBase* object) : m_saved(g_pVariableReadContainer)
    {
        g_pVariableReadContainer = object;
    }
    ~ReadContainerScope() { g_pVariableReadContainer = m_saved; }
    ReadContainerScope(const ReadContainerScope&) = delete;
    ReadContainerScope& operator=(const ReadContainerScope&) = delete;

private:
    OVObjectBase* m_saved;
};
