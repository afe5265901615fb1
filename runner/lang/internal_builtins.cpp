// The registration list of the internal built-ins and their small rows.
#include "runner/lang/internal_builtins.h"

#include "runner/core/console.h"
#include "runner/core/error.h"
#include "runner/core/gc.h"
#include "runner/lang/internal_builtins_routines.h"
#include "runner/core/object_base.h"
#include "runner/core/object_runtime_internal.h"
#include "runner/instance/object_def.h"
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
    if (argc < 1) return SetObject(result, nullptr);
    if (args[0].kind == VALUE_OBJECT) return SetObject(result, args[0].obj);
    SetObject(result, Target_FirstInstance(self, other, Variable_TargetNumber(&args[0])));
}

// Serves the bytecode machine, whose arguments are its own stack values:
// the variable is freed where it lies.
void F_JSDelete(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc < 1) return;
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

struct InternalRow {
    const char* name;
    BuiltinRoutine routine;
    int32_t argumentCount;
};

constexpr InternalRow kInternalRows[] = {
    {"@@NewQWLObject@@", F_JSNewQWLObject, 0},
    {"@@NewQWLArray@@", F_JSNewQWLArray, 0},
    {"@@This@@", F_JSThis, 0},
    {"@@Global@@", F_JSGlobal, 0},
    {"@@try_hook@@", F_JSTryHook, 2},
    {"@@try_unhook@@", F_JSTryUnhook, 0},
    {"@@throw@@", F_JSThrow, 1},
    {"@@finish_catch@@", F_JSFinishCatch, 0},
    {"@@finish_finally@@", F_JSFinishFinally, 0},
    {"$PRINT", F_JSPrint, 1},
    {"$FAIL", F_JSFail, 1},
    {"$ERROR", F_JSFail, 1},
    {"ERROR", F_JSFail, 1},
    {"testFailed", F_JSFail, 1},
    {"@@typeof@@", F_JSTypeOf, 1},
    {"@@new@@", F_JSNew, 1},
    {"@@delete@@", F_JSDelete, 1},
    {"exception_unhandled_handler", F_ExceptionUnhandledHandler, 1},
    {"@@instanceof@@", F_JSInstanceOf, 2},
    {"@@Null@@", F_JSNull, 0},
    {"@@NullObject@@", F_JSNullObject, 0},
    {"@@Other@@", F_JSOther, 0},
    {"@@GetInstance@@", F_JSGetInstance, 1},
    {"@@GlobalScope@@", F_JSGlobal, 0},
    {"@@NewObject@@", F_JSNewObject, 0},
    {"@@NewProperty@@", F_JSNewProperty, 0},
    {"@@CopyStatic@@", F_JSCopyStatic, 1},
};

}  // namespace

void JS_RegisterInternalBuiltins()
{
    for (const InternalRow& row : kInternalRows) Builtin_Register(row.name, row.routine, row.argumentCount);
}

OVObjectBase* Target_FirstInstance(CInstance* self, CInstance* other, int32_t target)
{
    ObjectIterator iterator;
    ObjectIter_Begin(&iterator, target, self, other, false);
    return ObjectIter_Next(&iterator);
}
