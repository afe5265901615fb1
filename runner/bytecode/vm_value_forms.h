// What the script-language forms of the handlers share: the operands read as
// whole values, the reference error of an operand that is not set, and the
// conversions to numbers. A failed step leaves an undefined value in the
// result's place; a script exception that a bytecode handler took is left to
// the loop.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

struct VMContext;

// Two operands read as values, right first; both are released by the destructor.
struct VMValuePair {
    RValue left;
    RValue right;
    VMValuePair();
    ~VMValuePair();
    VMValuePair(const VMValuePair&) = delete;
    VMValuePair& operator=(const VMValuePair&) = delete;
};

// Pops the right operand (type t1) and the left (t2) as values.
uint8_t* VM_PopValuePair(uint32_t word, uint8_t* sp, VMValuePair* pair);

// False, after raising the "ReferenceError" with the text, when the value is not set.
bool VM_RequireSet(const RValue* value, const char* text);

// The value as a double through the script language's conversion; false
// (after reporting `failure` through Error_Show unless a script exception
// is pending) when it has no number.
bool VM_ValueToNumber(const RValue* value, double* out, const char* failure);

// Pushes a whole value of the kind.
uint8_t* VM_PushReal(uint8_t* sp, double real);
uint8_t* VM_PushUndefined(uint8_t* sp);
// A value (moved: the stack takes its references).
uint8_t* VM_PushValue(uint8_t* sp, const RValue* value);

// add.v.v of two text values on top, joined in place (the joined text takes
// their place, both released); false leaves the stack untouched for the
// typed add, which reports the other pairs (vm_arith.cpp).
bool VM_JoinTextValues(uint8_t** sp);
// A new text value holding the left text followed by the right; the two
// keep their counts.
void VM_JoinTexts(RValue* out, const RefString* left, const RefString* right);
