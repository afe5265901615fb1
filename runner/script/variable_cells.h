// What the variable readers and writers share: an object's cell for an id,
// a target value as a number, and the read container's scope. The instances
// a target number names are runner/room/variables/instance_targets.h's.
#pragma once

#include <cstdint>

#include "runner/core/array/indexed_access.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_cells.h"

// A target value as a number: the payload of an int32 or a reference, a real
// truncated toward zero, any other kind converted.
int32_t Variable_TargetNumber(const RValue* target);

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
