/*
 * Gets or creates an object's cell for a variable id, and turns a cell into a new empty array
 * tagged with the current array owner.
 */
#include "runner/core/object/object_cells.h"

#include "runner/core/array/array_thing.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"

RValue* VariableCell_GetOrCreate(OVObjectBase* object, int32_t id)
{
    if (object->m_pSlots != nullptr && id >= 0 && id < object->m_slotCount) return &object->m_pSlots[id];
    return OVObjectBase_GetOrCreateVar(object, id);
}

void VariableCell_MakeEmptyArray(RValue* cell, OVObjectBase* object)
{
    RValue_Release(cell);
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    cell->arr = array;
    cell->kind = VALUE_ARRAY;
    // The array's owner object is what the collector is told of.
    GC_WriteBarrier(object, array->m_pOwner);
}
