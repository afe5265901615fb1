// The instances a target number names, for the variable reads and writes by
// target and the `with` loop: the first live one of the room or of an
// object, and the walk over an object's instances.
#pragma once

#include <cstdint>

#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_variable_write.h"
#include "runner/script/targets.h"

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
