/*
 * Carries calls from compiled code to built-ins and method values. Both built-in entry points
 * resolve a row and meet in CallRow, which packs the argument pointers into one contiguous array,
 * resets the result and runs the routine with that row marked as current. Method_Call first turns
 * a numeric id or script reference into a temporary method, then either jumps straight to a
 * compiled routine or hands counted argument copies to Method_Invoke. Failures go through
 * Error_Show and then return the caller's result pointer.
 */
#include "runner/script/calls.h"

#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/profile_marks.h"
#include "runner/core/routine_arguments.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/script/builtin_table.h"
#include "runner/script/link_record.h"
#include "runner/script/script_lookup.h"

namespace {

// A contiguous array of argument values: on the stack for the usual few, from
// the memory manager beyond. Counted copies are released when it goes.
class ArgumentArray {
public:
    ArgumentArray(int32_t count, bool counted) : m_count(count), m_counted(counted)
    {
        // Sixteen values fit inline; a seventeenth moves the whole set to a zeroed block from the
        // memory manager.
        m_values = count <= kInline
                       ? m_inline
                       : static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count)));
    }
    ~ArgumentArray()
    {
        // With counted set, every one of the count slots is released here, also when an exception
        // unwinds through the call, so each must hold a value by then.
        if (m_counted)
            for (int32_t i = 0; i < m_count; ++i) RValue_Release(&m_values[i]);
        // Comparing with the inline buffer tells which storage was chosen; only an allocated block
        // goes back to the memory manager.
        if (m_values != m_inline) MM_Free(m_values);
    }
    ArgumentArray(const ArgumentArray&) = delete;
    ArgumentArray& operator=(const ArgumentArray&) = delete;

    RValue* Values() { return m_values; }

private:
    static constexpr int32_t kInline = 16;
    RValue m_inline[kInline];
    RValue* m_values;
    int32_t m_count;
    bool m_counted;
};

RValue* CallRow(const BuiltinFunction* row, int32_t index, CInstance* self, CInstance* other, RValue* result,
                int32_t argc, RValue** args)
{
    // Built-ins neither free nor keep their arguments: a bitwise copy will do.
    RoutineArguments copy(args, argc, row->argumentCount);
    RValue_Release(result);
    RValue_InitUndefined(result);
    // Both scopes end with this function, so after a nested built-in returns the outer one's row
    // is current again and messages name the right function.
    CurrentBuiltinScope running(row);
    ProfileMarkScope mark(PROFILE_KIND_BUILTIN, static_cast<uint32_t>(index));
    row->routine(*result, self, other, argc, copy.Values());
    return result;
}

// The script a compiled method runs, for the profiler; null for other
// methods (the bytecode machine marks the units it runs).
const CScript* MethodScript(const CScriptRef* method)
{
    if (method->m_pScript != nullptr || method->m_pCompiledRoutine == nullptr) return nullptr;
    return Script_FindByFunction(method->m_pCompiledRoutine);
}

bool IsValidFunctionId(int32_t id)
{
    // With 2000 rows, 1999 passes, 2000 to 99999 fail, and 100004 passes only if script 4 exists.
    if (id < 0) return false;
    if (id < Builtin_Count()) return true;
    return id >= CALLABLE_SCRIPT_BASE && Script_Exists(id - CALLABLE_SCRIPT_BASE);
}

}  // namespace

int32_t ScriptRef_FunctionId(const RValue* reference) { return RValue_RefIndex(reference); }

RValue* Builtin_Call(CInstance* self, CInstance* other, RValue* result, int32_t argc, int32_t index, RValue** args)
{
    const BuiltinFunction* row = Builtin_Row(index);
    // The result is left as it was here, unlike in Builtin_CallRow, which sets it to undefined
    // before reporting.
    if (row == nullptr) {
        Error_Show("unable to find function with index %d", index);
        return result;
    }
    return CallRow(row, index, self, other, result, argc, args);
}

RValue* Builtin_CallRow(CInstance* self, CInstance* other, RValue* result, int32_t argc, const OVCVarRow* row,
                        RValue** args)
{
    const BuiltinFunction* builtin = Builtin_Row(row->id);
    if (builtin == nullptr) {
        // Whatever the result held, the call answers undefined.
        RValue_Release(result);
        RValue_InitUndefined(result);
        // The link row still carries the name when its id finds no row, which lets an open
        // built-in be told apart from an unknown function.
        if (Builtin_IsOpen(row->name))
            Error_Show("%s is not built yet", row->name);
        else
            Error_Show("unable to find function %s", row->name);
        return result;
    }
    return CallRow(builtin, row->id, self, other, result, argc, args);
}

RValue* Method_Call(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue* callee, RValue** args)
{
    // Backs the method made from an id. It is declared outside the switch because method points at
    // it until the call is over.
    RValue fresh;
    const RValue* method = callee;
    switch (RValue_Kind(callee)) {
    case VALUE_REF:
        if (RValue_RefType(callee) != REFTYPE_SCRIPT) {
            Error_Show("argument is not a method, unable to call");
            return result;
        }
        [[fallthrough]];
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: {
        const int32_t id =
            RValue_Kind(callee) == VALUE_REF ? ScriptRef_FunctionId(callee) : RValue_ToInt32(callee);
        // Checked before a method is built, so a bad id is reported with the result untouched.
        if (!IsValidFunctionId(id)) {
            Error_Show("attempting to call invalid function with script index %d", id);
            Error_Show("argument is not a method, unable to call");
            return result;
        }
        Method_NewUnbound(&fresh, id, self, other);
        method = &fresh;
        break;
    }
    case VALUE_OBJECT: break;
    default: Error_Show("argument is not a method, unable to call"); return result;
    }
    // An object value can be any struct, so the cast below depends on this test.
    if (!Object_IsMethod(method->obj)) {
        Error_Show("argument is not a method, unable to call");
        return result;
    }

    auto* ref = static_cast<CScriptRef*>(method->obj);
    RValue_Release(result);
    RValue_InitUndefined(result);
    // The script lookup is paid for only while the profiler is active; a null script also turns
    // the mark below off.
    const CScript* profiled = g_ProfilerActive ? MethodScript(ref) : nullptr;
    ProfileMarkScope mark(profiled != nullptr, PROFILE_KIND_SCRIPT,
                          profiled != nullptr ? static_cast<uint32_t>(CScript_GetCodeIndex(profiled)) : 0);
    if (ref->m_pCompiledRoutine != nullptr) {
        // A bound object replaces the caller's self; any other kind in the binding keeps it. On
        // this path the routine receives the caller's own argument pointers, with no copies made.
        CInstance* callSelf =
            ref->m_boundSelf.kind == VALUE_OBJECT ? reinterpret_cast<CInstance*>(ref->m_boundSelf.obj) : self;
        ref->m_pCompiledRoutine(callSelf, other, result, argc, args);
        return result;
    }
    // Everything else takes counted copies of its arguments.
    ArgumentArray copy(argc, true);
    for (int32_t i = 0; i < argc; ++i) RValue_CopyConstruct(&copy.Values()[i], args[i]);
    Method_Invoke(reinterpret_cast<OVObjectBase*>(self), reinterpret_cast<OVObjectBase*>(other), result, ref, argc,
                  copy.Values());
    return result;
}
