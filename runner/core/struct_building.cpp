#include "runner/core/struct_building.h"

#include "runner/core/gc.h"
#include "runner/core/object_base.h"
#include "runner/core/script_ref.h"
#include "runner/script/variable_names.h"

void RValue_SetNewStruct(RValue* value)
{
    value->obj = OVObjectBase_Alloc(g_DefaultSlotCount, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    value->flags = 0;
    value->kind = VALUE_OBJECT;
}

void RValue_SetNewScriptRef(RValue* value)
{
    value->obj = new CScriptRef(g_DefaultSlotCount, VALUE_UNSET);
    value->flags = 0;
    value->kind = VALUE_OBJECT;
}

void OVObjectBase_SetMemberObject(OVObjectBase* object, const char* name, OVObjectBase* member, uint32_t flags)
{
    if (!object->IsExtensible()) return;
    RValue* cell = OVObjectBase_GetOrCreateSlotValue(object, Variable_InstanceIdByName(object, name));
    RValue_Release(cell);
    cell->obj = member;
    cell->flags = flags;
    cell->kind = VALUE_OBJECT;
    GC_WriteBarrier(object, member);
}

namespace {

// The member's cell with its old content released, or null when the object
// takes no new members.
RValue* ReleasedMemberCell(OVObjectBase* object, const char* name)
{
    if (!object->IsExtensible()) return nullptr;
    RValue* cell = OVObjectBase_GetOrCreateSlotValue(object, Variable_InstanceIdByName(object, name));
    RValue_Release(cell);
    return cell;
}

}  // namespace

void OVObjectBase_SetMemberString(OVObjectBase* object, const char* name, const char* text, uint32_t flags)
{
    RValue* cell = ReleasedMemberCell(object, name);
    if (cell == nullptr) return;
    RValue_InitString(cell, text);
    cell->flags = flags;
}

void OVObjectBase_SetMemberValue(OVObjectBase* object, const char* name, const RValue* value, uint32_t flags)
{
    if (!object->IsExtensible()) return;
    // Read before the cell is released: the value may live in the cell itself.
    RValue copy;
    {
        GCContextScope context(object);
        RValue_CopyConstruct(&copy, value);
    }
    RValue* cell = ReleasedMemberCell(object, name);
    *cell = copy;
    cell->flags = flags;
}

void OVObjectBase_SetMemberInt(OVObjectBase* object, const char* name, int32_t integer, uint32_t flags)
{
    OVObjectBase_SetMemberReal(object, name, integer, flags);
}

void OVObjectBase_SetMemberReal(OVObjectBase* object, const char* name, double real, uint32_t flags)
{
    RValue* cell = ReleasedMemberCell(object, name);
    if (cell == nullptr) return;
    RValue_InitReal(cell, real);
    cell->flags = flags;
}

void OVObjectBase_SetMemberInt64(OVObjectBase* object, const char* name, int64_t integer, uint32_t flags)
{
    RValue* cell = ReleasedMemberCell(object, name);
    if (cell == nullptr) return;
    cell->v64 = integer;
    cell->kind = VALUE_INT64;
    cell->flags = flags;
}

void OVObjectBase_SetMemberBool(OVObjectBase* object, const char* name, bool flag, uint32_t flags)
{
    RValue* cell = ReleasedMemberCell(object, name);
    if (cell == nullptr) return;
    RValue_InitBool(cell, flag);
    cell->flags = flags;
}

void OVObjectBase_SetMemberPointer(OVObjectBase* object, const char* name, void* pointer, uint32_t flags)
{
    RValue* cell = ReleasedMemberCell(object, name);
    if (cell == nullptr) return;
    cell->ptr = pointer;
    cell->kind = VALUE_PTR;
    cell->flags = flags;
}
