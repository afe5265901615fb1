// An object's cell for a variable id: the slot array or the variable map.
#pragma once

#include <cstdint>

#include "runner/core/object/object_base.h"

// The object's own cell: its slot array at position id when it has one that
// reaches the id, else its variable map. Find gives null when there is none;
// it is inline, as every member read and store starts with it.
inline RValue* VariableCell_Find(const OVObjectBase* object, int32_t id)
{
    if (object->m_pSlots != nullptr && id >= 0 && id < object->m_slotCount) return &object->m_pSlots[id];
    if (object->m_pVariables == nullptr) return nullptr;
    RValue** found = object->m_pVariables->Find(id);
    return found != nullptr ? *found : nullptr;
}
RValue* VariableCell_GetOrCreate(OVObjectBase* object, int32_t id);
// The cell's content is released and it holds a new empty array, made
// reachable from the object.
void VariableCell_MakeEmptyArray(RValue* cell, OVObjectBase* object);
// Only a value whose kind word is exactly 6 stands for a property object.
inline bool Variable_HoldsProperty(const RValue* value)
{
    return value->kind == VALUE_OBJECT && value->obj != nullptr && value->obj->m_objectKind == OBJECT_KIND_PROPERTY;
}
