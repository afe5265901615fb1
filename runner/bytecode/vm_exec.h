// Running a code unit of bytecode: the entry that sets up a run, the two
// loops, and the machine's reset for tests.
#pragma once

#include <cstdint>

#include "runner/bytecode/vm_context.h"

class CCode;
class CInstance;
class OVObjectBase;
struct RValue;

// Runs the unit with self and other; the result (when given) receives what
// the unit returns and keeps its value when the unit returns nothing. The
// caller's arguments are passed by reference: afterwards argument i holds
// what the unit left in it, unless an exception is pending. locals, when
// given, is the caller's and stays; else the run makes its own.
void VM_ExecCode(CCode* code, OVObjectBase* self, OVObjectBase* other, RValue* result, OVObjectBase* locals,
                 int32_t argc, RValue* args);

// Code_Execute's way into the machine: the unit runs with the script layer's
// current arguments (those a script call set).
void VM_RunCodeUnit(CCode* code, CInstance* self, CInstance* other, RValue* result);

// The watch evaluation's run: a context of its own with a small stack from
// the memory manager, no arguments, the loop with the debugger's hooks, and
// a locals object of its own (freed at the end) unless one is given.
void VM_ExecWatch(CCode* code, OVObjectBase* self, OVObjectBase* other, RValue* result, OVObjectBase* locals);

// The loop with the debugger's hooks, and the one over the prepared handlers.
// Both settle the frames and hand the arguments back (VM_CloseFrames), then
// give the stack block back; VM_Run frees an owned locals object when asked,
// VM_RunFast always.
void VM_Run(VMContext* context, RValue* result, bool freeLocals);
void VM_RunFast(VMContext* context, RValue* result);

// What a run keeps in its stack block, settled before the block goes back:
// frames left above the bottom one are popped, the bottom frame's try records
// freed, and its arguments released, the first callerArgumentCount of them
// moved into the caller's array when handBack is set and no exception is
// pending. Nothing happens once the block is gone.
void VM_CloseFrames(VMContext* context, bool handBack);

// A stack block for a context: 32768 bytes from the machine's pool.
uint8_t* VM_TakeStackBlock();
// Gives the context's stack block back (to the pool or the memory manager).
void VM_ReleaseStack(VMContext* context);

// Tells the error path where the machine is, and lets it end a run.
void VM_InstallErrorHooks();

// The code unit's run-time parts: its code buffer and line table.
VMBuffer* VM_CodeBuffer(const CCode* code);
VMBuffer* VM_CodeLineTable(const CCode* code);
