// Replaced by the debugger's breakpoint table: until then no breakpoint is
// planted, so a stop is always a single step or a break request.
#include "runner/bytecode/vm_handlers.h"

bool VM_BreakpointHit(int32_t /*offset*/, VMContext* /*context*/) { return true; }
void VM_RestoreBreakpoints() {}
void VM_PlantBreakpoints() {}
