// The internal built-ins of `throw`, `try`, `catch` and `finally`, and the
// game's handler of exceptions nobody catches.
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_runtime_bytecode.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/core/object/object_runtime_internal.h"
#include "runner/core/value/js_conversions.h"
#include "runner/core/value/js_conversions_internal.h"
#include "runner/lang/internal_builtins_routines.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/script/script_lookup.h"

namespace {

// The running frame's try list, checked; null when no bytecode frame runs.
VMTryFrame* CurrentTryFrame()
{
    VMTryFrame* frame = g_pVMTryFrame;
    // A null frame passes as a normal case, and both try handlers then leave the try list alone.
    // The marker is checked before either of them changes the list.
    if (frame != nullptr && frame->marker != VMTryFrame::MARKER)
        VM_Error(nullptr, "Broken bytecode frame: its try list does not start with the frame marker");
    return frame;
}

// A function id as Method_Call reads one.
int32_t FunctionIdOf(const RValue* value)
{
    // A reference to anything but a script becomes -1, which IsValidFunctionId refuses.
    if (RValue_Kind(value) == VALUE_REF)
        return RValue_RefType(value) == REFTYPE_SCRIPT ? ScriptRef_FunctionId(value) : -1;
    // The getter expects an argument list, so the single value is passed as a list read at index
    // 0.
    return Arg_GetInt32(value, 0);
}

// Ids from 0 up to the built-in count are built-ins. An id between that count and
// CALLABLE_SCRIPT_BASE belongs to neither group and is refused.
bool IsValidFunctionId(int32_t id)
{
    if (id < 0) return false;
    if (id < Builtin_Count()) return true;
    return id >= CALLABLE_SCRIPT_BASE && Script_Exists(id);
}

// Only object values can be garbage collector roots. Undefined gives null, which lets the caller
// skip the root calls.
OVObjectBase* ThrownObject(const RValue* value) { return value->kind == VALUE_OBJECT ? value->obj : nullptr; }

}  // namespace

void F_JSTryHook(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    // At a context depth of 4 this is 3. The script receives the number even when no bytecode
    // frame runs, and the record keeps the same one.
    const int32_t depth = GCContext_Depth() - 1;
    RValue_AssignReal(&result, depth);
    VMTryFrame* frame = CurrentTryFrame();
    if (frame == nullptr) return;
    // Pushes a record in front of the list, saving the frame's state as it is now. Missing
    // arguments are stored as -1. The list owns the record until F_JSTryUnhook deletes it.
    frame->tryList = new TryRecord{frame->tryList,
                                   AsObject(self),
                                   AsObject(other),
                                   frame->stackPosition,
                                   argc > 0 ? Arg_GetInt32(args, 0) : -1,
                                   argc > 1 ? Arg_GetInt32(args, 1) : -1,
                                   frame->argc,
                                   frame->argsOffset,
                                   depth,
                                   frame->pc};
}

void F_JSTryUnhook(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    VMTryFrame* frame = CurrentTryFrame();
    if (frame == nullptr || frame->tryList == nullptr) return;
    // Removes the innermost record, so hooks and unhooks must pair up like a stack. Of the saved
    // state only self and other are put back here, and they must be read before the delete.
    TryRecord* record = frame->tryList;
    frame->tryList = record->previous;
    frame->self = record->self;
    frame->other = record->other;
    delete record;
}

void F_JSThrow(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    // A throw without an argument throws undefined.
    RValue none;
    RValue_InitUndefined(&none);
    JS_ThrowValue(argc > 0 ? &args[0] : &none);
}

void F_JSFinishCatch(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    JS_FinishCatch();
}

void F_JSFinishFinally(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    // With no exception in flight the finally block simply ends, and the result stays untouched.
    if (!JS_ExceptionInFlight()) return;
    JS_Throw();
    RValue_Assign(&result, JS_ThrownValue());
}

// Takes a function id, a callable value, or undefined to clear the handler, and answers the
// previous one. All checks come before the first change, so a refused argument leaves the old
// handler installed and rooted.
void F_ExceptionUnhandledHandler(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RValue none;
    RValue_InitUndefined(&none);
    const RValue* given = argc > 0 ? &args[0] : &none;
    // Owns the method made from an id until the function ends; the global keeps its own copy, made
    // in the last line.
    HeldValue made;
    if (js_conversions::IsNumberKind(RValue_Kind(given))) {
        const int32_t id = FunctionIdOf(given);
        if (!IsValidFunctionId(id)) {
            Error_Show("attempting to call invalid function with script index %d", id);
            return;
        }
        Method_NewUnbound(&made.value, id, self, other);
        given = &made.value;
    } else if (RValue_Kind(given) != VALUE_UNDEFINED && !JS_IsCallable(given)) {
        Error_Show("argument needs to be callable");
        return;
    }

    OVObjectBase* previous = ThrownObject(&g_UnhandledExceptionHandler);
    // Removing the old root before adding the new one keeps a handler rooted when it is installed
    // a second time.
    if (previous != nullptr) GC_RemoveRoot(previous);
    if (OVObjectBase* handler = ThrownObject(given)) GC_AddRoot(handler);
    // The previous handler's reference moves into the result.
    RValue_Release(&result);
    // A plain copy without counting, so the global's reference now belongs to the result. The next
    // line must therefore construct over the global; an assignment that released the old value
    // would drop the reference just handed out.
    result = g_UnhandledExceptionHandler;
    RValue_CopyConstruct(&g_UnhandledExceptionHandler, given);
}
