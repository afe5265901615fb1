// The script built-ins: script_exists, script_get_name, script_execute and
// script_execute_ext.
#include "runner/script/script_builtins.h"

#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/routine_arguments.h"
#include "runner/core/value/js_conversions.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"
#include "runner/script/compiled_value.h"
#include "runner/script/link_record.h"
#include "runner/script/script.h"

namespace {

// Lets game code test, name and run functions chosen at run time. One number space covers both
// kinds of function: below CALLABLE_SCRIPT_BASE it indexes the built-in table, from there up it is
// a script's slot plus the base. Both execute handlers turn their first argument into such a
// number with ScriptArgument, then call the built-in's routine or go through RunScript to
// Script_Execute. They differ in where the arguments come from: the rest of the call's own list,
// or copies of array elements.
constexpr char kNoSuchScript[] = "Trying to execute non-existing script.";

// The function id of a method: 100000 + the index of the script it runs, or
// the index of its built-in; -1 when neither is found.
int32_t MethodFunctionId(const CScriptRef* method)
{
    // Either pointer marks a method that runs a script; only a method with neither is looked up
    // among the built-ins.
    if (method->m_pScript != nullptr || method->m_pCompiledRoutine != nullptr) {
        // The search runs downwards, so when several slots share one compiled routine the highest
        // slot gives the id.
        for (int32_t i = Script_Count() - 1; i >= 0; --i) {
            const CScript* script = Script_Get(i);
            if (script == nullptr) continue;
            // A script with a code unit is matched by its record, one without by the routine in
            // its compiled row.
            const bool matches =
                script->GetCode() != nullptr
                    ? script == method->m_pScript
                    : script->m_pScriptRow != nullptr &&
                          script->m_pScriptRow->routine == reinterpret_cast<void*>(method->m_pCompiledRoutine);
            if (matches) return CALLABLE_SCRIPT_BASE + i;
        }
        return -1;
    }
    for (int32_t i = Builtin_Count() - 1; i >= 0; --i)
        if (Builtin_Row(i)->routine == method->m_pNativeRoutine) return i;
    return -1;
}

// The first argument: a method object gives its function id; a script
// reference holds one, and a plain number stands for itself.
int32_t ScriptArgument(RValue* args)
{
    if (args[0].kind == VALUE_OBJECT && args[0].obj != nullptr && Object_IsMethod(args[0].obj))
        return MethodFunctionId(static_cast<const CScriptRef*>(args[0].obj));
    return Arg_GetRefInRange(args, 0, REFTYPE_SCRIPT, 0, nullptr, true);
}

// A plain number below the base thus means a built-in, never a script slot: 3 runs built-in 3, and
// script 3 has to be given as 100003.
bool IsBuiltinIndex(int32_t index) { return index >= 0 && index < CALLABLE_SCRIPT_BASE && index < Builtin_Count(); }

// Runs a script with the running frame's argument count set to the script's
// own, and copies its result into the built-in's.
void RunScript(RValue& result, CInstance* self, CInstance* other, int32_t index, int32_t argc, RValue* args)
{
    const int32_t savedCount = g_CurrentArgumentCount;
    g_CurrentArgumentCount = argc;
    // Starts as undefined, so a script that sets no result gives undefined to the caller.
    qwl::Value scriptResult;
    Script_Execute(index, self, other, argc, scriptResult.get(), args);
    g_CurrentArgumentCount = savedCount;
    RValue_Assign(&result, scriptResult.get());
}

}  // namespace

void F_ScriptExecute(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    // Without arguments there is no script to name.
    if (argc < 1) {
        Error_Show(kNoSuchScript);
        return;
    }
    const int32_t index = ScriptArgument(args);
    if (IsBuiltinIndex(index)) {
        const BuiltinFunction* row = Builtin_Row(index);
        CurrentBuiltinScope running(row);
        // The first argument names the function, so the callee gets the list from the second on
        // and a count one smaller.
        Routine_CallBuiltin(row->routine, row->argumentCount, result, self, other, argc - 1, args + 1);
        return;
    }
    // On failure the error is shown and result is left as it came in.
    if (!Script_Exists(index - CALLABLE_SCRIPT_BASE)) {
        Error_Show(kNoSuchScript);
        return;
    }
    RunScript(result, self, other, index - CALLABLE_SCRIPT_BASE, argc - 1, args + 1);
}

namespace {

// Counted copies of a range of array elements, released however the call
// ends; a short range needs no allocation.
class ElementCopies {
public:
    // Bytecode scripts release their arguments and set them to undefined when they end, so passing
    // the array's own elements would wipe the array. The copies take that instead. Up to 16
    // elements stay in m_inline; 17 need an allocation.
    ElementCopies(const RefArray* array, int32_t offset, int32_t count)
        : m_count(count),
          m_values(count <= kInline ? m_inline
                                    : static_cast<RValue*>(MM_Alloc(sizeof(RValue) * static_cast<uint64_t>(count))))
    {
        for (int32_t i = 0; i < count; ++i) RValue_CopyConstruct(&m_values[i], &array->m_pItems[offset + i]);
    }
    ~ElementCopies()
    {
        // Only the first m_count slots were constructed, so only those are released.
        for (int32_t i = 0; i < m_count; ++i) RValue_Release(&m_values[i]);
        if (m_values != m_inline) MM_Free(m_values);
    }
    // m_values may point into the object's own m_inline, and the elements are released once, so a
    // copied object would break both.
    ElementCopies(const ElementCopies&) = delete;
    ElementCopies& operator=(const ElementCopies&) = delete;

    int32_t Count() const { return m_count; }
    RValue* Values() { return m_values; }

private:
    static constexpr int32_t kInline = 16;
    RValue m_inline[kInline];
    int32_t m_count;
    RValue* m_values;
};

}  // namespace

void F_ScriptExecuteExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc < 1) {
        Error_Show(kNoSuchScript);
        return;
    }
    const RefArray* array = nullptr;
    int32_t offset = 0;
    int32_t count = 0;
    if (argc >= 2) {
        if (RValue_Kind(&args[1]) != VALUE_ARRAY || args[1].arr == nullptr) {
            Error_Show("script_execute_ext : argument 2 is not an array");
            return;
        }
        array = args[1].arr;
        count = array->m_length;
    }
    if (argc >= 3) {
        // An offset equal to the length is allowed and passes no arguments.
        offset = Arg_GetInt32(args, 2);
        if (offset < 0 || offset > array->m_length) {
            Error_Show("array base offset %d is out of range 0..%d", offset, array->m_length);
            return;
        }
        count = array->m_length - offset;
    }
    if (argc >= 4) {
        // The wanted count can only shorten the range. With 5 elements and offset 2 there are 3
        // left: asking for 10 gives 3, asking for 2 gives 2, and asking for -1 gives 0.
        const int32_t wanted = Arg_GetInt32(args, 3);
        count = wanted < count ? wanted : count;
        if (count < 0) count = 0;
    }

    const int32_t index = ScriptArgument(args);
    ElementCopies copies(array, offset, count);
    if (IsBuiltinIndex(index)) {
        const BuiltinFunction* row = Builtin_Row(index);
        Routine_CallBuiltin(row->routine, row->argumentCount, result, self, other, copies.Count(), copies.Values());
    } else if (Script_Exists(index - CALLABLE_SCRIPT_BASE)) {
        RunScript(result, self, other, index - CALLABLE_SCRIPT_BASE, copies.Count(), copies.Values());
    } else {
        Error_Show(kNoSuchScript);
    }
}

void F_ScriptExists(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t, RValue* args)
{
    // Hands the number on without taking the base off, and does not look in the built-in table.
    const int32_t index = Arg_GetRefInRange(args, 0, REFTYPE_SCRIPT, 0, nullptr, true, true);
    RValue_InitReal(&result, Script_Exists(index) ? 1.0 : 0.0);
}

void F_ScriptGetName(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t, RValue* args)
{
    if (JS_IsCallable(&args[0])) {
        auto* method = static_cast<CScriptRef*>(args[0].obj);
        // A compiled method without a name takes its script's name and keeps it in the object, so
        // the next call skips the search. If no name is found, result is left untouched.
        if (method->m_pName == nullptr && method->m_pCompiledRoutine != nullptr) {
            if (const CScript* script = Script_FindByFunction(method->m_pCompiledRoutine))
                method->m_pName = CScript_GetName(script);
        }
        if (method->m_pName != nullptr) RValue_SetString(&result, method->m_pName);
        return;
    }
    const int32_t index = Arg_GetRefInRange(args, 0, REFTYPE_SCRIPT, 0, nullptr, true);
    // Stays for numbers between the last built-in and the base: with 2000 built-ins, 5 gives a
    // built-in's name, 50000 gives this text and 100007 is looked up as a script.
    const char* name = "<unknown>";
    if (index < 0)
        name = "<undefined>";
    else if (index >= CALLABLE_SCRIPT_BASE)
        name = Script_GetName(index);
    else if (index < Builtin_Count())
        name = Builtin_Row(index)->name;
    RValue_SetString(&result, name);
}
