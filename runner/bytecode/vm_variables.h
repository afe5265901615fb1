// What the variable pushes and pops share: the decoded reference word, the
// argument family's ids, locals, and the names messages show.
#pragma once

#include <cstdint>

#include "runner/bytecode/vm_context.h"

class CInstance;
class OVObjectBase;
struct RValue;

// An instance's object base sits at its start: the machine's self is both.
inline CInstance* VM_AsInstance(OVObjectBase* object) { return reinterpret_cast<CInstance*>(object); }

struct VMVariableRef {
    int32_t id = -1;
    int32_t index;  // ARRAY_INDEX_NO_INDEX without one
    int32_t code = 0;
    bool lenient = false;
    bool second = false;  // a push with bits 31 and 28 both set
};

// Reads the reference word and takes the index and the instance code from
// the stack as the word says; returns the stack pointer past them.
uint8_t* VM_DecodeVariable(uint32_t word, const uint8_t* operand, uint8_t* sp, bool push, VMVariableRef* out);

// The id of `argument_relative`; the argument family follows it.
int32_t VM_ArgumentRelativeId();
// The argument number a -15 reference names; false when the id names none
// (below `argument`). `argument` takes the index, which is then used up:
// without one, and with a negative one, the number is outside every frame.
bool VM_ArgumentNumber(VMVariableRef* ref, int32_t* n);

// The captured variable a -13 reference names through the enclosing scopes,
// or null after the fatal report (or when a link holds no object).
RValue* VM_ScopeVariable(const VMVariableRef& ref, VMContext* context, bool* reported);

// The local variable's cell, created when asked; null without a locals object.
RValue* VM_LocalCell(OVObjectBase* locals, int32_t id, bool create);

// Names for messages.
const char* VM_VariableName(VMContext* context, int32_t id);
const char* VM_TargetName(VMContext* context, int32_t code);
