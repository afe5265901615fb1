// Method values of compiled routines and the statics of scripts: what runner
// code hands to game code that needs the script tables.
#include "runner/script/script_methods.h"

#include "runner/core/gc/gc.h"
#include "runner/core/hash_map.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/variable_names.h"
#include "runner/script/code.h"
#include "runner/script/script.h"
#include "runner/script/script_lookup.h"

OVObjectBase* Script_SharedPrototype(CScript* script)
{
    CCode* code = script->GetCode();
    OVObjectBase* prototype = CScript_GetPrototype(script);
    if (prototype == nullptr && code != nullptr) prototype = code->m_pStatics;
    if (prototype == nullptr) {
        prototype = Prototype_Create();
        prototype->m_pClassName = CScript_GetName(script);
    }
    CScript_SetPrototype(script, prototype);
    if (code != nullptr) code->m_pStatics = prototype;
    return prototype;
}

// --- methods -----------------------------------------------------------------------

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
    method->m_pStatics = Script_SharedPrototype(script);
    GC_WriteBarrier(method, method->m_pStatics);
    // Only the flag: the constructor's own "prototype" member and its
    // instance test come with `new` or the method built-in.
    if (CScript_GetCodeIndex(script) < 0) method->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
}

void RValue_InitMethod(RValue* value, CompiledScriptRoutine routine, OVObjectBase* self)
{
    RValue_SetNewMethod(value, routine, self);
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
        statics = Script_SharedPrototype(script);
    else
        statics = BytecodeUnitStatics(index);
    s_pStaticsCache->Insert(index, reinterpret_cast<int64_t>(statics));
    return statics;
}

void Script_ForgetStatics()
{
    delete s_pStaticsCache;
    s_pStaticsCache = nullptr;
}
