// The common cases of variable pushes and pops, shared by their handlers and
// the loop's in-place forms: a cell found without the general read's or
// store's layers, copied out or stored into where nothing but the value
// itself changes hands. Each answers false (or null) for everything else,
// which the general forms then do whole.
#pragma once

#include <cstdint>

#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_cells.h"
#include "runner/core/value/value.h"
#include "runner/script/builtin_variables.h"

// A copy of a cell as the general read makes it with no container on the
// collector's context (the write barrier has none to note); false for what
// only that read handles: an unset cell, an array, a property object.
inline bool VM_CopyPlainCell(RValue* out, const RValue* cell)
{
    const uint32_t kind = RValue_Kind(cell);
    if (kind == VALUE_UNSET || kind == VALUE_ARRAY) return false;
    if (kind == VALUE_OBJECT && cell->obj != nullptr && cell->obj->m_objectKind == OBJECT_KIND_PROPERTY) return false;
    *out = *cell;
    if (kind == VALUE_STRING && cell->str != nullptr) ++cell->str->m_refCount;
    return true;
}

// A struct's own member cell, the holder being a struct value; null for any
// other holder and for a member the struct does not have itself.
inline RValue* VM_StructMemberCell(const RValue& holder, int32_t id)
{
    if (RValue_Kind(&holder) != VALUE_OBJECT || holder.obj == nullptr || holder.obj->m_objectKind != OBJECT_KIND_STRUCT)
        return nullptr;
    return VariableCell_Find(holder.obj, id);
}

// The own cell a read of self's or other's member finds without a getter:
// null for no object, an instance's built-in variable, and a member the
// object does not have itself.
inline RValue* VM_ObjectMemberCell(const OVObjectBase* object, int32_t id)
{
    if (object == nullptr || (object->m_objectKind == OBJECT_KIND_INSTANCE && BuiltinVar_IsPerInstance(id)))
        return nullptr;
    return VariableCell_Find(object, id);
}

// Moves a whole value taken off the stack into a cell of the owner, as the
// store under the owner's collector context does (the value's reference
// goes to the cell, the cell's old value is released, an object stored is
// noted by the write barrier); false, with nothing done, for a cell that is
// an array or a property and for an array value, which only the general
// store handles.
inline bool VM_MoveIntoCell(RValue* cell, const RValue& value, OVObjectBase* owner)
{
    const uint32_t old = RValue_Kind(cell);
    if (old == VALUE_ARRAY || Variable_HoldsProperty(cell)) return false;
    const uint32_t kind = RValue_Kind(&value);
    if (kind == VALUE_ARRAY) return false;
    if (kind == VALUE_OBJECT && value.obj != nullptr) GC_WriteBarrier(owner, value.obj);
    RValue before = *cell;
    *cell = value;
    RValue_Release(&before);
    return true;
}
