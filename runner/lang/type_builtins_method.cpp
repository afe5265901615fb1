// The method built-in: method values made from a function id or from another
// method, bound to a target or not, and the cache that gives every function
// id one unbound method for the whole run.
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_container.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/object/object_runtime_hooks.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/lang/internal_builtins.h"
#include "runner/lang/type_builtins.h"
#include "runner/lang/type_builtins_internal.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"
#include "runner/script/code.h"
#include "runner/script/link_record.h"
#include "runner/script/script.h"
#include "runner/script/script_lookup.h"
#include "runner/script/script_methods.h"

using namespace type_builtins;

MethodCache* g_MethodCache = nullptr;

namespace {

// The target that makes an unbound method without looking for an instance.
constexpr int32_t kUnboundTarget = -16;
// Set in a function id, it names nothing a method can run.
constexpr int32_t kForeignIdBit = 0x1000000;

// Keeps the cached methods alive (a GCObjectContainer). The cache does not rely
// on their own entries in the permanent roots: the unhandled-exception handler
// takes its method out of the roots when it is replaced, and that method may be
// a cached one. The collector clears it at shutdown, and with it goes the
// cache: the shutdown's collection frees the methods.
OVObjectBase* s_pCacheKeeper = nullptr;

GCObjectContainer* CacheKeeper() { return static_cast<GCObjectContainer*>(s_pCacheKeeper); }

void ForgetCacheOfEndedRun()
{
    if (s_pCacheKeeper != nullptr || g_MethodCache == nullptr) return;
    delete g_MethodCache;
    g_MethodCache = nullptr;
}

const BuiltinFunction* BuiltinOf(int32_t id)
{
    const int32_t index = id & 0xFFFFFF;
    return index < Builtin_Count() ? Builtin_Row(index) : nullptr;
}

// The script a function id that names no built-in stands for: an index of
// 100000 or more is a script id, a smaller one a code index.
CScript* ScriptOf(int32_t id)
{
    const int32_t index = id & 0xFFFFFF;
    return index >= CALLABLE_SCRIPT_BASE ? Script_Get(index - CALLABLE_SCRIPT_BASE) : Script_FindByCode(index);
}

CompiledScriptRoutine CompiledRoutineOf(const CScript* script)
{
    if (script->m_pScriptRow == nullptr) return nullptr;
    return reinterpret_cast<CompiledScriptRoutine>(script->m_pScriptRow->routine);
}

// Whether a cached method is still what the id names. Within a run the tables
// never change; a new game loaded into the same process (tests, a restart)
// brings new ones, and the old methods must not answer for them.
bool StillNamedBy(int32_t id, const CScriptRef* method)
{
    if (const BuiltinFunction* row = BuiltinOf(id)) return method->m_pNativeRoutine == row->routine;
    const CScript* script = ScriptOf(id);
    if (script == nullptr || method->m_pStatics != CScript_GetPrototype(script)) return false;
    return script->m_pCode != nullptr ? method->m_pScript == script
                                      : method->m_pCompiledRoutine == CompiledRoutineOf(script);
}

CScriptRef* CachedMethod(int32_t id)
{
    ForgetCacheOfEndedRun();
    if (g_MethodCache == nullptr) return nullptr;
    CScriptRef* const* found = g_MethodCache->Find(id);
    if (found == nullptr) return nullptr;
    if (StillNamedBy(id, *found)) return *found;
    CacheKeeper()->Remove(*found);
    g_MethodCache->Delete(id);
    return nullptr;
}

void RememberMethod(int32_t id, CScriptRef* method)
{
    ForgetCacheOfEndedRun();
    if (g_MethodCache == nullptr) {
        g_MethodCache = new MethodCache(8);
        s_pCacheKeeper = new GCObjectContainer();
        GC_AddStaticRoot(&s_pCacheKeeper);
    }
    g_MethodCache->Insert(id, method);
    CacheKeeper()->Add(method);
    GC_WriteBarrier(s_pCacheKeeper, method);
}

void SetMethodResult(RValue& result, OVObjectBase* method, uint32_t flags)
{
    RValue_InitObject(&result, method);
    result.flags = flags;
}

void Bind(CScriptRef* method, OVObjectBase* target)
{
    if (target == nullptr) return;
    RValue_InitObject(&method->m_boundSelf, target);
    method->m_boundSelf.flags = 0;
    GC_WriteBarrier(method, target);
}


// result becomes a new method of the script, bound to target when one is given.
void NewScriptMethod(RValue& result, CScript* script, OVObjectBase* target)
{
    RValue_SetNewScriptRef(&result);
    auto* method = static_cast<CScriptRef*>(result.obj);
    if (method == nullptr) return;
    method->m_pClassName = "method";
    method->m_pName = CScript_GetName(script);
    method->m_pStatics = Script_SharedPrototype(script);
    GC_WriteBarrier(method, method->m_pStatics);
    if (CScript_GetCodeIndex(script) < 0) method->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
    // A bytecode script runs through its code unit; a compiled one has none
    // and runs its table row's routine.
    if (script->m_pCode != nullptr)
        method->m_pScript = script;
    else
        method->m_pCompiledRoutine = CompiledRoutineOf(script);
    Bind(method, target);
}

// What argument 0 binds to: null for an unbound method. False when a target
// number names no instance, which has been reported.
bool FindTarget(CInstance* self, CInstance* other, int32_t argc, RValue* args, OVObjectBase** target)
{
    *target = nullptr;
    const RValue* value = ArgumentOr(argc, args, 0);
    switch (RValue_Kind(value)) {
    case VALUE_UNDEFINED: return true;
    case VALUE_OBJECT: *target = value->obj; return true;
    default: break;
    }
    const int32_t id = Arg_GetInt32(args, 0);
    if (id == kUnboundTarget) return true;
    *target = Target_FirstInstance(self, other, id);
    if (*target != nullptr) return true;
    Error_Show("Unable to find instance for id %d", id);
    return false;
}

// method(target, m) for a method value m: a new method of m's script, or m
// itself when it runs no script.
void MethodFromMethod(RValue& result, const RValue* function, OVObjectBase* target)
{
    if (!Object_IsMethod(function->obj)) return;
    auto* method = static_cast<CScriptRef*>(function->obj);
    CScript* script = method->m_pScript;
    if (script == nullptr && method->m_pCompiledRoutine != nullptr)
        script = Script_FindByFunction(method->m_pCompiledRoutine);
    if (script == nullptr) {
        SetMethodResult(result, method, 0);
        return;
    }
    NewScriptMethod(result, script, target);
}

void MethodFromId(RValue& result, int32_t id, OVObjectBase* target)
{
    const bool unbound = target == nullptr;
    if (unbound) {
        if (CScriptRef* cached = CachedMethod(id)) {
            SetMethodResult(result, cached, cached->m_pNativeRoutine != nullptr ? 1 : 0);
            return;
        }
    }
    if (id == -1) return;

    if (const BuiltinFunction* row = BuiltinOf(id)) {
        CScriptRef* function = JS_CreateNativeFunction(row->routine, row->argumentCount, false);
        Bind(function, target);
        if (unbound) RememberMethod(id, function);
        SetMethodResult(result, function, 1);
        return;
    }
    if ((id & kForeignIdBit) != 0) return;
    CScript* script = ScriptOf(id);
    if (script == nullptr) {
        SetMethodResult(result, nullptr, 1);
        return;
    }
    NewScriptMethod(result, script, target);
    if (unbound && result.obj != nullptr) RememberMethod(id, static_cast<CScriptRef*>(result.obj));
}

}  // namespace

void F_Method(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    OVObjectBase* target = nullptr;
    if (!FindTarget(self, other, argc, args, &target)) return;
    const RValue* function = ArgumentOr(argc, args, 1);
    if (RValue_Kind(function) == VALUE_OBJECT) {
        MethodFromMethod(result, function, target);
        return;
    }
    const int32_t id = RValue_Kind(function) == VALUE_REF && RValue_RefType(function) == REFTYPE_SCRIPT
                           ? ScriptReferenceId(function)
                           : Arg_GetInt32(args, 1);
    MethodFromId(result, id, target);
}

namespace {
// Method_NewUnbound makes its methods through the hook from start-up on.
[[maybe_unused]] const bool s_methodBuiltinHooked = (g_ObjectRuntimeHooks.method = F_Method, true);
}  // namespace
