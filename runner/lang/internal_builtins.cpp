// The internal built-ins' small handlers.
#include "runner/lang/internal_builtins.h"

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_runtime_internal.h"
#include "runner/lang/internal_builtins_routines.h"
#include "runner/lang/lang_hooks.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"
#include "runner/script/variable_cells.h"

namespace {

void SetObject(RValue& result, OVObjectBase* object)
{
    RValue_Release(&result);
    RValue_InitObject(&result, object);
    result.flags = 0;
}

}  // namespace

void F_JSThis(RValue& result, CInstance* self, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    SetObject(result, AsObject(self));
}

void F_JSOther(RValue& result, CInstance* /*self*/, CInstance* other, int32_t /*argc*/, RValue* /*args*/)
{
    SetObject(result, AsObject(other));
}

void F_JSGlobal(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    SetObject(result, g_pGlobalObject);
}

void F_JSNull(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    RValue_Release(&result);
    result.v64 = 0;
    result.flags = 0;
    result.kind = VALUE_NULL;
}

void F_JSNullObject(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    SetObject(result, nullptr);
}

void F_JSGetInstance(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (args[0].kind == VALUE_OBJECT) return SetObject(result, args[0].obj);
    SetObject(result, Target_FirstInstance(self, other, Variable_TargetNumber(&args[0])));
}

// Serves the bytecode machine, whose arguments are its own stack values:
// the variable is freed where it lies.
void F_JSDelete(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    RValue_Release(&args[0]);
    RValue_InitUndefined(&args[0]);
}

void F_JSPrint(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    g_DebugConsole->Output("%s", argc > 0 ? Arg_GetString(args, 0) : "");
}

void F_JSFail(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    Error_Show("%s", argc > 0 ? Arg_GetString(args, 0) : "");
}

OVObjectBase* Target_FirstInstance(CInstance* self, CInstance* other, int32_t target)
{
    return LangHooks_FirstInstance(self, other, target);
}
