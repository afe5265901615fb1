// The machine's handlers, by opcode slot, and the specialised forms that
// preparing a unit picks for some instructions. Every slot always has a
// handler; the breakpoint table is vm_breakpoints.h's.
#pragma once

#include <cstdint>

#include "runner/bytecode/vm_buffer.h"

// The handler of each opcode slot (the low five bits of the opcode byte).
extern VMHandler g_VMHandlers[32];

// The handler preparation chooses for an instruction: a specialised form
// where one exists, else its slot's. operand is null when the code ends first.
VMHandler VM_PreparedHandler(uint32_t word, const uint8_t* operand);

#define VM_HANDLER(name) uint8_t* name(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* context)

// Constants and stack (vm_control.cpp, vm_push_variable.cpp, vm_pop_variable.cpp).
VM_HANDLER(Push);
VM_HANDLER(DoPushLocal);
VM_HANDLER(DoPushGlobal);
VM_HANDLER(DoPushBuiltin);
VM_HANDLER(DoPushImmediate);
// push of a double constant (prepared for push with a double operand).
VM_HANDLER(DoPushDouble);
VM_HANDLER(Pop);
VM_HANDLER(DoPopLocal);
VM_HANDLER(DoDup);
VM_HANDLER(DoPopNull);
// Arithmetic, comparison and conversion.
VM_HANDLER(DoConv);
VM_HANDLER(DoConvIntToVar);
VM_HANDLER(DoMul);
VM_HANDLER(DoDiv);
VM_HANDLER(DoRem);
VM_HANDLER(DoMod);
VM_HANDLER(DoAdd);
VM_HANDLER(DoSub);
VM_HANDLER(DoAnd);
VM_HANDLER(DoOr);
VM_HANDLER(DoXor);
VM_HANDLER(DoNeg);
VM_HANDLER(DoNot);
VM_HANDLER(DoShl);
VM_HANDLER(DoShr);
VM_HANDLER(DoSet);
// Control.
VM_HANDLER(DoBranch);
VM_HANDLER(DoBranchTrue);
VM_HANDLER(DoBranchFalse);
VM_HANDLER(DoCall);
VM_HANDLER(DoCallBuiltin);
VM_HANDLER(DoCallScript);
VM_HANDLER(DoPushEnv);
VM_HANDLER(DoPopEnv);
VM_HANDLER(DoRet);
VM_HANDLER(DoExit);
VM_HANDLER(DoBreak);
// The extended instructions other than break (sub-opcodes 0xFFF5 to 0xFFFF).
VM_HANDLER(DoExtended);

// A variable push: push with a variable operand, or pushv.
VM_HANDLER(VM_PushVariable);
// ret and exit of a frame that a call pushed.
VM_HANDLER(VM_ReturnFromCall);

// Counts a branch, taken or not: every 4096th runs the message pump. Once
// the process has been asked to stop, that pump also ends the run (a loop
// that never ends would hold the game's end for ever): false then, and the
// branch is not taken.
bool VM_CountBranch(VMContext* context);

// The breakpoint table: whether a breakpoint at the code address (an offset
// into the context's bytecode) stops the run (its condition, if any, holds);
// putting the saved words back.
bool VM_BreakpointHit(int32_t offset, VMContext* context);
void VM_RestoreBreakpoints();
// Pops the running frame of a call and continues in its caller: the context's
// pc, code and frame become the caller's. Returns the caller's stack pointer.
uint8_t* VM_PopFrame(uint8_t* sp, VMContext* context);
