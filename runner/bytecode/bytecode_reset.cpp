#include "runner/bytecode/bytecode_reset.h"

#include "runner/bytecode/vm_context.h"

void Bytecode_Reset()
{
    g_VM = VMState{};
    g_VMDebugHooks = VMDebugHooks{};
}
