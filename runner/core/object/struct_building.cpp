#include "runner/core/object/struct_building.h"

#include <new>

#include "runner/core/gc/gc.h"
#include "runner/core/hash_map.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_cells.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/variable_names.h"

// --- new structs and methods -------------------------------------------------------

void RValue_SetNewStruct(RValue* value)
{
    OVObjectBase* object = OVObjectBase_Alloc(g_DefaultSlotCount, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    // A pooled struct may still carry what its last life gave it.
    object->m_pPrototype = nullptr;
    object->m_pClassName = nullptr;
    object->m_getHook = nullptr;
    object->m_deleteHook = nullptr;
    object->m_defineHook = nullptr;
    value->obj = object;
    value->flags = 0;
    value->kind = VALUE_OBJECT;
}

void RValue_SetNewScriptRef(RValue* value)
{
    value->obj = new (std::nothrow) CScriptRef(g_DefaultSlotCount, VALUE_UNSET);
    value->flags = 0;
    value->kind = VALUE_OBJECT;
}

// --- members by name ---------------------------------------------------------------

namespace {

// The member's cell, or null when the object takes no new members or the name
// names nothing.
RValue* MemberCell(OVObjectBase* object, const char* name)
{
    if (!object->IsExtensible()) return nullptr;
    const int32_t id = Variable_InstanceIdByName(object, name);
    // A name first seen now may lie beyond an instance's slots: it goes to the map.
    return id < 0 ? nullptr : VariableCell_GetOrCreate(object, id);
}

// The cell's old content is released only now: the new value may have been
// made from it (a text or a value read out of the same member).
void StoreMember(RValue* cell, const RValue& fresh, uint32_t flags)
{
    RValue_Release(cell);
    *cell = fresh;
    cell->flags = flags;
}

}  // namespace

void OVObjectBase_SetMemberObject(OVObjectBase* object, const char* name, OVObjectBase* member, uint32_t flags)
{
    RValue* cell = MemberCell(object, name);
    if (cell == nullptr) return;
    RValue fresh;
    RValue_InitObject(&fresh, member);
    StoreMember(cell, fresh, flags);
    GC_WriteBarrier(object, member);
}

void OVObjectBase_SetMemberString(OVObjectBase* object, const char* name, const char* text, uint32_t flags)
{
    RValue* cell = MemberCell(object, name);
    if (cell == nullptr) return;
    RValue fresh;
    RValue_InitString(&fresh, text);
    StoreMember(cell, fresh, flags);
}

void OVObjectBase_SetMemberValue(OVObjectBase* object, const char* name, const RValue* value, uint32_t flags)
{
    RValue* cell = MemberCell(object, name);
    if (cell == nullptr) return;
    RValue fresh;
    {
        GCContextScope context(object);
        RValue_CopyConstruct(&fresh, value);
    }
    StoreMember(cell, fresh, flags);
}

void OVObjectBase_SetMemberInt(OVObjectBase* object, const char* name, int32_t integer, uint32_t flags)
{
    OVObjectBase_SetMemberReal(object, name, integer, flags);
}

void OVObjectBase_SetMemberReal(OVObjectBase* object, const char* name, double real, uint32_t flags)
{
    RValue* cell = MemberCell(object, name);
    if (cell == nullptr) return;
    RValue fresh;
    RValue_InitReal(&fresh, real);
    StoreMember(cell, fresh, flags);
}

void OVObjectBase_SetMemberInt64(OVObjectBase* object, const char* name, int64_t integer, uint32_t flags)
{
    RValue* cell = MemberCell(object, name);
    if (cell == nullptr) return;
    RValue fresh;
    fresh.v64 = integer;
    fresh.kind = VALUE_INT64;
    StoreMember(cell, fresh, flags);
}

void OVObjectBase_SetMemberBool(OVObjectBase* object, const char* name, bool flag, uint32_t flags)
{
    RValue* cell = MemberCell(object, name);
    if (cell == nullptr) return;
    RValue fresh;
    RValue_InitBool(&fresh, flag);
    StoreMember(cell, fresh, flags);
}

void OVObjectBase_SetMemberPointer(OVObjectBase* object, const char* name, void* pointer, uint32_t flags)
{
    RValue* cell = MemberCell(object, name);
    if (cell == nullptr) return;
    RValue fresh;
    fresh.ptr = pointer;
    fresh.kind = VALUE_PTR;
    StoreMember(cell, fresh, flags);
}
