// An object's cell for a variable id: the slot array or the variable map.
#pragma once

#include <cstdint>

class OVObjectBase;
struct RValue;

// The object's own cell: its slot array at position id when it has one that
// reaches the id, else its variable map. Find gives null when there is none.
RValue* VariableCell_Find(const OVObjectBase* object, int32_t id);
RValue* VariableCell_GetOrCreate(OVObjectBase* object, int32_t id);
// The cell's content is released and it holds a new empty array, made
// reachable from the object.
void VariableCell_MakeEmptyArray(RValue* cell, OVObjectBase* object);
// Only a value whose kind word is exactly 6 stands for a property object.
bool Variable_HoldsProperty(const RValue* value);
