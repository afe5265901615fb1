// The typed form of the arithmetic handlers: each operand popped by its type
// nibble, a variable re-typed by its kind, and the result put back with the
// width of its type, or as a whole value when an operand was a variable.
#pragma once

#include <cstdint>

#include "runner/bytecode/vm_stack_items.h"

struct VMContext;

enum class VMTypedKind : uint8_t { Double, Float, Int32, Int64, Bool, String, Failed };

struct VMTyped {
    VMTypedKind kind = VMTypedKind::Failed;
    bool fromVariable = false;
    union {
        double d;
        float f;
        int32_t i;
        int64_t l;
        RefString* s;  // owns one reference until VM_ReleaseTyped
    };
    VMTyped() : l(0) {}
};

// The texts of a handler's fatal operand errors: `right` and `left` start the
// texts of the right (top) and left operand ("DoSub :1: ", "DoSub :2: ").
struct VMOperandTexts {
    const char* right;
    const char* left;
    const char* malformed = "Malformed variable";
    const char* reference = nullptr;  // a reference value's text; null: reference values are malformed
};

// Pops the item of the type into out. A variable of a kind the handler cannot
// use is a fatal machine error: out is then Failed (and anything it held is
// released). `right` picks the text of the right operand.
uint8_t* VM_PopTyped(uint8_t* sp, uint32_t type, VMTyped* out, const VMOperandTexts& texts, bool right,
                     VMContext* context);
void VM_ReleaseTyped(VMTyped* operand);

// Releases what two operands still hold when a script exception thrown by a
// report passes through the handler; released operands hold nothing more.
struct VMTypedPairGuard {
    VMTyped* a;
    VMTyped* b;
    ~VMTypedPairGuard()
    {
        VM_ReleaseTyped(a);
        VM_ReleaseTyped(b);
    }
};

// Pushes the result: with its type's width, or as a whole value when
// asValue is set (a bool result becomes kind 13).
uint8_t* VM_PushTyped(uint8_t* sp, const VMTyped& result, bool asValue);

inline VMTyped VM_DoubleResult(double d)
{
    VMTyped r;
    r.kind = VMTypedKind::Double;
    r.d = d;
    return r;
}
inline VMTyped VM_Int32Result(int32_t i)
{
    VMTyped r;
    r.kind = VMTypedKind::Int32;
    r.i = i;
    return r;
}
inline VMTyped VM_Int64Result(int64_t l)
{
    VMTyped r;
    r.kind = VMTypedKind::Int64;
    r.l = l;
    return r;
}
inline VMTyped VM_BoolResult(bool b)
{
    VMTyped r;
    r.kind = VMTypedKind::Bool;
    r.i = b ? 1 : 0;
    return r;
}
inline VMTyped VM_StringResult(RefString* s)
{
    VMTyped r;
    r.kind = VMTypedKind::String;
    r.s = s;
    return r;
}
inline bool VM_IsInteger(const VMTyped& v) { return v.kind == VMTypedKind::Int32 || v.kind == VMTypedKind::Int64; }
inline int64_t VM_AsInt64(const VMTyped& v) { return v.kind == VMTypedKind::Int64 ? v.l : v.i; }

// A string operand's text parsed as for subtraction: a double, reporting
// "unable to convert string \"%s\" to float" when it is no number.
double VM_StringAsReal(const RefString* text, bool* failed);
