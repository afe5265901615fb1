// Replaced by the bytecode machine's second part (variable pushes and pops,
// dup, calls and frames, with-environments and the extended instructions):
// until then each of these instructions ends the run with a report, and a
// taken branch is only counted (the message pump rides on branches later).
#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/core/error/error.h"

namespace {

uint8_t* NotBuilt(uint32_t word, uint8_t* sp, VMContext* context)
{
    VM_Error(context, "Bytecode instruction %s is not built yet", VM_Mnemonic(VM_OpcodeByte(word), word & 0xffff));
    return sp;
}

}  // namespace

#define VM_PENDING(name)                    \
    VM_HANDLER(name)                        \
    {                                       \
        (void)operand;                      \
        return NotBuilt(word, sp, context); \
    }

VM_PENDING(VM_PushVariable)
VM_PENDING(DoPushLocal)
VM_PENDING(DoPushGlobal)
VM_PENDING(DoPushBuiltin)
VM_PENDING(Pop)
VM_PENDING(DoPopLocal)
VM_PENDING(DoDup)
VM_PENDING(DoCall)
VM_PENDING(DoCallBuiltin)
VM_PENDING(DoCallScript)
VM_PENDING(DoPushEnv)
VM_PENDING(DoPopEnv)
VM_PENDING(DoExtended)
VM_PENDING(VM_ReturnFromCall)

uint8_t* VM_PopFrame(uint8_t* sp, VMContext* context)
{
    VM_Error(context, "Bytecode frames are not built yet");
    context->callDepth = 0;
    return sp;
}

void VM_CountBranch() { ++g_VM.branchCount; }
