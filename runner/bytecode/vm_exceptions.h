// The machine's side of script exceptions and of bytecode methods, and the
// call stack built-in.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// Fills the object runtime's hooks: bytecode methods and accessors run here,
// and a thrown value looks for a bytecode try record here.
void VM_InstallRuntimeHooks();

// debug_get_callstack([max depth]): the compiled-code call chain, innermost
// first, each frame "name:line" (or the name alone without a line), ending
// with a real 0.
void F_DebugGetCallstack(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
