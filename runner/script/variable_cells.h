// What the variable readers and writers share: an object's cell for an id,
// a target value as a number, and the read container's scope. The instances
// a target number names are runner/room/instance_targets.h's.
#pragma once

#include <cstdint>

#include "runner/core/indexed_access.h"
#include "runner/core/object_base.h"

// The object's own cell: its slot array at position id when it has one that
// reaches the id, else its variable map. Find gives null when there is none.
RValue* VariableCell_Find(const OVObjectBase* object, int32_t id);
RValue* VariableCell_GetOrCreate(OVObjectBase* object, int32_t id);
// The cell's content is released and it holds a new empty array, made
// reachable from the object.
void VariableCell_MakeEmptyArray(RValue* cell, OVObjectBase* object);
// Only a value whose kind word is exactly 6 stands for a property object.
bool Variable_HoldsProperty(const RValue* value);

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
