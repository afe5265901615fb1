/*
 * Runs a method object with whichever code it carries, and looks methods up for the rest of the
 * runner. Method_CallValue and Method_CallValueEx first check that a value holds a method, then
 * pass it to Method_Invoke, which tries bytecode, a native routine and a compiled routine in that
 * order. The "length" variable id is cached in a file-level variable, so
 * Method_ForgetLengthVariableId has to run before other name tables come into use.
 */
#include "runner/core/object/method_call.h"

#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_runtime_bytecode.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/core/object/object_runtime_hooks.h"
#include "runner/core/object/object_runtime_internal.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/routine_arguments.h"
#include "runner/core/value/conversions.h"
#include "runner/core/variable_names.h"

namespace {

// Compiled code takes its arguments as pointers: on the stack for the usual
// few, from the memory manager beyond.
class ArgumentPointers {
public:
    // Up to 16 arguments use the inline array; 17 would allocate 17 pointers. The pointers refer
    // to the caller's values, so a routine that writes through one changes the caller's argument.
    ArgumentPointers(int32_t argc, RValue* args)
        : m_pointers(argc <= kInline ? m_inline
                                     : static_cast<RValue**>(MM_Alloc(sizeof(RValue*) * static_cast<uint64_t>(argc))))
    {
        for (int32_t i = 0; i < argc; ++i) m_pointers[i] = &args[i];
    }
    ~ArgumentPointers()
    {
        if (m_pointers != m_inline) MM_Free(m_pointers);
    }
    // A copy would keep pointing into the other object's inline array, or free the same allocation
    // twice.
    ArgumentPointers(const ArgumentPointers&) = delete;
    ArgumentPointers& operator=(const ArgumentPointers&) = delete;

    RValue** Get() { return m_pointers; }

private:
    static constexpr int32_t kInline = 16;
    RValue* m_inline[kInline];
    RValue** m_pointers;
};

}  // namespace

int32_t Method_Invoke(OVObjectBase* self, OVObjectBase* other, RValue* result, CScriptRef* method, int32_t argc,
                      RValue* args)
{
    // Only self is replaced, never other. It happens before the branches so that the GC context
    // and the routine both see the bound object.
    if (method->m_boundSelf.kind == VALUE_OBJECT) self = method->m_boundSelf.obj;
    if (method->m_pScript != nullptr) {
        Method_RunBytecode(self, other, result, method, argc, args);
    } else if (method->m_pNativeRoutine != nullptr) {
        GCContextScope context(self);
        Routine_CallBuiltin(method->m_pNativeRoutine, method->m_nativeArgumentCount, *result, AsInstance(self),
                            AsInstance(other), argc, args);
    } else if (method->m_pCompiledRoutine != nullptr) {
        GCContextScope context(self);
        ArgumentPointers pointers(argc, args);
        method->m_pCompiledRoutine(AsInstance(self), AsInstance(other), result, argc, pointers.Get());
    }
    // This is tested after every kind of code, and even when the method had none.
    return JS_ExceptionPending() ? 2 : 0;
}

int32_t Method_CallValue(OVObjectBase* self, RValue* result, const RValue* value, int32_t argc, RValue* args)
{
    return Method_CallValueEx(self, self, result, value, argc, args);
}

int32_t Method_CallValueEx(OVObjectBase* self, OVObjectBase* other, RValue* result, const RValue* value, int32_t argc,
                           RValue* args)
{
    // The kind is tested first because obj means something only for an object value. On 1 the
    // result is left untouched.
    if (RValue_Kind(value) != VALUE_OBJECT || !OVObjectBase_IsMethod(value->obj)) return 1;
    return Method_Invoke(self, other, result, static_cast<CScriptRef*>(value->obj), argc, args);
}

namespace {
int32_t s_lengthVariableId = -1;
}  // namespace

int32_t Method_LengthVariableId()
{
    // A failed lookup stays negative and is tried again on the next call; only a found id is kept.
    if (s_lengthVariableId < 0) s_lengthVariableId = Variable_LookupInstanceId("length");
    return s_lengthVariableId;
}

void Method_ForgetLengthVariableId() { s_lengthVariableId = -1; }

int32_t Method_DeclaredLength(const CScriptRef* method)
{
    const int32_t id = Method_LengthVariableId();
    const RValue* cell = id >= 0 ? OVObjectBase_FindOwnVar(method, id) : nullptr;
    if (cell == nullptr) return 0;
    switch (RValue_Kind(cell)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64: return RValue_ToInt32(cell);
    default: return 0;
    }
}

bool OVObjectBase_IsMethod(const OVObjectBase* object) { return Object_IsMethod(object); }

bool Object_FindMethodMember(OVObjectBase* object, const char* name, RValue* out)
{
    const int32_t id = Variable_LookupInstanceId(name);
    if (id < 0) return false;
    // The nearest holder of the name decides: a member that is no method hides a method further up
    // the chain and gives false. A null object skips the loop.
    for (OVObjectBase* holder = object; holder != nullptr; holder = holder->m_pPrototype) {
        const RValue* cell = OVObjectBase_FindOwnVar(holder, id);
        if (cell == nullptr) continue;
        if (RValue_Kind(cell) != VALUE_OBJECT || !OVObjectBase_IsMethod(cell->obj)) return false;
        *out = *cell;
        return true;
    }
    return false;
}

void Method_NewUnbound(RValue* out, int32_t callableId, CInstance* self, CInstance* other)
{
    // The method built-in itself, asked for no target: one cached method per id.
    RValue args[2];
    RValue_InitUndefined(&args[0]);
    RValue_InitReal(&args[1], callableId);
    // Set before the hook is tested, so that without a hook the caller still gets an initialised
    // value.
    RValue_InitUndefined(out);
    if (g_ObjectRuntimeHooks.method != nullptr) g_ObjectRuntimeHooks.method(*out, self, other, 2, args);
}
