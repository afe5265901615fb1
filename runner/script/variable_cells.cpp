#include "runner/script/variable_cells.h"

#include "runner/core/array_thing.h"
#include "runner/core/conversions.h"
#include "runner/core/gc.h"

RValue* VariableCell_Find(const OVObjectBase* object, int32_t id)
{
    if (object->m_pSlots != nullptr && id >= 0 && id < object->m_slotCount) return &object->m_pSlots[id];
    return OVObjectBase_FindOwnVar(object, id);
}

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
    GC_WriteBarrier(object, array->m_pOwner);
}

bool Variable_HoldsProperty(const RValue* value)
{
    return value->kind == VALUE_OBJECT && value->obj != nullptr && value->obj->m_objectKind == OBJECT_KIND_PROPERTY;
}

int32_t Variable_TargetNumber(const RValue* target)
{
    switch (RValue_Kind(target)) {
    case VALUE_INT32:
    case VALUE_REF: return target->v32;
    case VALUE_REAL: return Real_TruncateToInt32(target->real);
    default: return RValue_ToInt32(target);
    }
}
