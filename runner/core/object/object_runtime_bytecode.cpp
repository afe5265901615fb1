/*
 * Passes bytecode methods, accessors and exception checks to hooks that another layer installs,
 * with a fallback for each hook left null.
 */
#include "runner/core/object/object_runtime_bytecode.h"

#include "runner/core/error/error.h"
#include "runner/core/object/script_ref.h"

VMTryFrame* g_pVMTryFrame = nullptr;
BytecodeRuntimeHooks g_BytecodeRuntimeHooks;

namespace {

void ReportNoMachine(const CScriptRef* method)
{
    Error_Show("Unable to run bytecode function %s: this runner has no bytecode machine",
               method->m_pName != nullptr ? method->m_pName : "<unnamed>");
}

}  // namespace

void Method_RunBytecode(OVObjectBase* self, OVObjectBase* other, RValue* result, CScriptRef* method, int32_t argc,
                        RValue* args)
{
    // The result is left untouched when there is no machine to run the method.
    if (g_BytecodeRuntimeHooks.runMethod == nullptr) return ReportNoMachine(method);
    g_BytecodeRuntimeHooks.runMethod(self, other, result, method, argc, args);
}

void Accessor_RunBytecode(OVObjectBase* self, RValue* out, CScriptRef* method, int32_t argc, RValue* args)
{
    if (g_BytecodeRuntimeHooks.runAccessor == nullptr) return ReportNoMachine(method);
    g_BytecodeRuntimeHooks.runAccessor(self, out, method, argc, args);
}

bool VM_TakeException()
{
    // A missing hook counts as no handler: the answer is false, as when the machine finds no try
    // record to take the exception.
    return g_BytecodeRuntimeHooks.takeException != nullptr && g_BytecodeRuntimeHooks.takeException();
}
