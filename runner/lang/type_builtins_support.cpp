/*
 * Supplies default arguments and checks function ids for the type built-ins.
 */
#include "runner/lang/type_builtins_internal.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/script/script_lookup.h"

namespace type_builtins {

const RValue* ArgumentOr(int32_t argc, const RValue* args, int32_t i)
{
    // Static, so the returned pointer stays good after the call.
    static const RValue kUndefined = {{0.0}, 0, VALUE_UNDEFINED};
    return i < argc ? &args[i] : &kUndefined;
}

int32_t ScriptReferenceId(const RValue* reference)
{
    return ScriptRef_FunctionId(reference);
}

bool FunctionId_IsValid(int32_t id)
{
    if (id < 0) return false;
    if (id < Builtin_Count()) return true;
    // Script ids start at the base: 100002 tests script slot 2. Ids between the built-ins and the
    // base are invalid.
    return id >= CALLABLE_SCRIPT_BASE && Script_Exists(id - CALLABLE_SCRIPT_BASE);
}

}  // namespace type_builtins
