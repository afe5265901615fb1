#include "runner/core/struct_building.h"

#include <new>

#include "runner/core/gc.h"
#include "runner/core/hash_map.h"
#include "runner/core/object_base.h"
#include "runner/core/object_prototypes.h"
#include "runner/core/script_ref.h"
#include "runner/script/code.h"
#include "runner/script/script_lookup.h"
#include "runner/script/variable_cells.h"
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

namespace {

// The script's prototype struct, made on first use and kept in the script.
OVObjectBase* ScriptPrototype(CScript* script)
{
    OVObjectBase* prototype = CScript_GetPrototype(script);
    if (prototype == nullptr) {
        prototype = Prototype_Create();
        prototype->m_pClassName = CScript_GetName(script);
        CScript_SetPrototype(script, prototype);
    }
    return prototype;
}

}  // namespace

void RValue_SetNewMethod(RValue* value, CompiledScriptRoutine routine, OVObjectBase* self)
{
    RValue_SetNewScriptRef(value);
    auto* method = static_cast<CScriptRef*>(value->obj);
    if (method == nullptr) return;
    method->m_pCompiledRoutine = routine;
    if (self != nullptr) {
        RValue_InitObject(&method->m_boundSelf, self);
        GC_WriteBarrier(method, self);
    }
    CScript* script = Script_FindByFunction(routine);
    if (script == nullptr) return;
    method->m_pStatics = ScriptPrototype(script);
    GC_WriteBarrier(method, method->m_pStatics);
    if (CScript_GetCodeIndex(script) < 0) {
        method->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
        // instanceof works from the start, not only after the first `new`.
        Method_PrepareConstructor(method);
    }
}

void RValue_InitMethod(RValue* value, CompiledScriptRoutine routine, OVObjectBase* self)
{
    RValue_SetNewMethod(value, routine, self);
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

// --- statics of scripts ------------------------------------------------------------

namespace {

IdMap* s_pStaticsCache = nullptr;

// The statics of a bytecode unit with that code index; compiled units have none.
OVObjectBase* BytecodeUnitStatics(int32_t codeIndex)
{
    for (int32_t i = 0; i < Code_Count(); ++i) {
        CCode* code = Code_GetEntry(i);
        if (code != nullptr && code->m_pBytecode != nullptr && code->m_codeIndex == codeIndex)
            return Code_GetStatics(code);
    }
    return nullptr;
}

}  // namespace

OVObjectBase* Script_GetStatics(int32_t scriptId)
{
    if (scriptId < VARIABLE_ID_NAMED_BASE) return nullptr;
    const int32_t index = scriptId - VARIABLE_ID_NAMED_BASE;
    if (s_pStaticsCache == nullptr) s_pStaticsCache = new IdMap(8);
    if (const int64_t* cached = s_pStaticsCache->Find(index)) return reinterpret_cast<OVObjectBase*>(*cached);

    OVObjectBase* statics = nullptr;
    if (CScript* script = Script_Get(index))
        statics = ScriptPrototype(script);
    else
        statics = BytecodeUnitStatics(index);
    s_pStaticsCache->Insert(index, reinterpret_cast<int64_t>(statics));
    return statics;
}
