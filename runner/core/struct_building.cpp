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
