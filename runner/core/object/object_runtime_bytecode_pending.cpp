// Replaced by the later work on the bytecode machine: until then no bytecode
// context ever runs, so no try record can take an exception, and a bytecode
// method cannot run.
#include "runner/core/error/error.h"
#include "runner/core/object/object_runtime_bytecode.h"
#include "runner/core/object/script_ref.h"

VMTryFrame* g_pVMTryFrame = nullptr;

namespace {

void ReportNoMachine(const CScriptRef* method)
{
    Error_Show("Unable to run bytecode function %s: this runner has no bytecode machine",
               method->m_pName != nullptr ? method->m_pName : "<unnamed>");
}

}  // namespace

void Method_RunBytecode(OVObjectBase* /*self*/, OVObjectBase* /*other*/, RValue* /*result*/, CScriptRef* method,
                        int32_t /*argc*/, RValue* /*args*/)
{
    ReportNoMachine(method);
}

void Accessor_RunBytecode(OVObjectBase* /*self*/, RValue* /*out*/, CScriptRef* method, int32_t /*argc*/,
                          RValue* /*args*/)
{
    ReportNoMachine(method);
}

bool VM_TakeException() { return false; }
