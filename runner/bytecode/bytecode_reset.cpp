/*
 * Overwrites the machine's state and debug hooks with defaults, resets the breakpoints and their
 * flags, then frees the code units.
 */
#include "runner/bytecode/bytecode_reset.h"

#include "runner/bytecode/vm_breakpoints.h"
#include "runner/bytecode/vm_code_units.h"
#include "runner/bytecode/vm_context.h"

void Bytecode_Reset()
{
    g_VM = VMState{};
    g_VMDebugHooks = VMDebugHooks{};
    Breakpoint_Reset();
    g_BreakpointsDisarmed = false;
    g_BreakpointsReceived = false;
    VM_FreeCodeUnits();
}
