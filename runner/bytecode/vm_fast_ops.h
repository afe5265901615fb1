// The instructions whose common case the loop runs in place, without a
// handler call: the handler each one stands for does the same work, and the
// loop calls it whenever that case does not hold. These forms touch nothing
// but the stack items, so the loop need not publish its pc and stack pointer
// to the context around them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "runner/bytecode/vm_buffer.h"
#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/integer_arithmetic.h"

// What the loop may run in place for an instruction, by its prepared handler.
enum VMFastKind : uint8_t {
    VM_FAST_NONE,
    VM_FAST_PUSH_DOUBLE,
    VM_FAST_PUSH_IMMEDIATE,
    VM_FAST_ADD,
    VM_FAST_SUB,
    VM_FAST_MUL,
    VM_FAST_DIV,
    VM_FAST_SET,
    VM_FAST_BRANCH,
    VM_FAST_BRANCH_TRUE,
    VM_FAST_BRANCH_FALSE,
    VM_FAST_DUP,
};

// The kind for a prepared handler; VM_FAST_NONE for the checked handler and
// every handler with no form in place.
VMFastKind VM_FastKind(VMHandler handler);

// What the loop runs in place for one instruction, decided when the unit is
// prepared from its kind, its word and its operand, so that the run decodes
// nothing. The forms from VM_FORM_ADD_CONSTANT on take the instructions
// after the first with them: each stands for the first instruction's own
// form followed by the others', and runs that form alone whenever the
// run's common case does not hold as a whole. A jump into the middle of
// such a run meets that instruction's own record.
enum VMForm : uint8_t {
    VM_FORM_NONE,
    VM_FORM_PUSH_DOUBLE,
    VM_FORM_PUSH_INT,  // push.i: the immediate as an int32
    VM_FORM_ADD_DOUBLE,
    VM_FORM_SUB_DOUBLE,
    VM_FORM_MUL_DOUBLE,
    VM_FORM_DIV_DOUBLE,
    VM_FORM_ADD_INT,
    VM_FORM_SUB_INT,
    VM_FORM_MUL_INT,
    VM_FORM_COMPARE,  // set.d.d of modes 1-6
    VM_FORM_BRANCH,
    VM_FORM_BRANCH_TRUE,
    VM_FORM_BRANCH_FALSE,
    VM_FORM_DUP_DOUBLE,
    VM_FORM_DUP_INT,
    // push.d K, then add, sub, mul or div of two doubles: top := top op K.
    VM_FORM_ADD_CONSTANT,
    VM_FORM_SUB_CONSTANT,
    VM_FORM_MUL_CONSTANT,
    VM_FORM_DIV_CONSTANT,
    // push.d K, set.d.d of mode 1-6 (one form a mode, in their order), then bt
    // or bf: compares the top with K, pops it and branches.
    VM_FORM_COMPARE_CONSTANT_BRANCH,
    // set.d.d of mode 1-6, then bt or bf: compares the two doubles on top,
    // pops them and branches.
    VM_FORM_COMPARE_BRANCH = VM_FORM_COMPARE_CONSTANT_BRANCH + 6,
    // Variable pushes and pops of a whole value without an index, named in
    // the operand (vm_variable_forms.h has the cases they take): push.v of
    // an argument, of a struct's own member (the struct on the stack, -9),
    // of self's or other's own member, of a local and of a global; pop.v.v
    // into a struct's own member and into a local.
    VM_FORM_PUSH_ARGUMENT = VM_FORM_COMPARE_BRANCH + 6,
    VM_FORM_PUSH_MEMBER,
    VM_FORM_PUSH_SELF_MEMBER,
    VM_FORM_PUSH_OTHER_MEMBER,
    VM_FORM_PUSH_LOCAL,
    VM_FORM_PUSH_GLOBAL,
    VM_FORM_POP_MEMBER,
    VM_FORM_POP_LOCAL,
    // push.v of an argument, then push.v or pop.v.v of a member of the
    // struct it holds: the member read or stored without the struct ever
    // going on the stack.
    VM_FORM_PUSH_ARGUMENT_MEMBER,
    VM_FORM_POP_ARGUMENT_MEMBER,
    // Whole values: popz.v (a value dropped); add.v.v of two texts, add.d.v
    // of a real value and a double, and push.d K with that add.
    VM_FORM_DROP_VALUE,
    VM_FORM_JOIN_TEXTS,
    VM_FORM_ADD_VALUE_DOUBLE,
    VM_FORM_ADD_CONSTANT_TO_VALUE,
    // Two members of arguments' structs pushed (each a push of the argument
    // and of its member), then add.v.v: the two texts joined straight from
    // the members' cells, with no count taken and dropped on either.
    VM_FORM_JOIN_ARGUMENT_MEMBERS,
    VM_FORM_COUNT,
};

// The prepared record of one instruction: its form and what the form needs.
struct VMStep {
    double constant;        // push.d's operand, and that of the forms it begins
    const VMStep* target;   // a branch's target, or that of the branch a form ends in
    int32_t at;             // the instruction's offset (for the entry after the last: the code size)
    int32_t immediate;      // push.i's value; the argument number of the forms that read an argument
    int32_t variable;       // the variable id a variable form reads or stores
    uint8_t form;           // VMForm
    uint8_t mode;           // set's comparison kind
    bool onTrue;            // the branch a form ends in is bt
};

// Fills steps[i], and forms[i] with its form, for the count instructions and
// the entry after them (VM_FORM_NONE), from each instruction's prepared
// handler (after the stack check: the checked handler has no form) and its
// word. index gives the instruction starting at each word; size is the code's.
void VM_PrepareForms(const uint8_t* code, int32_t size, const int32_t* index, int32_t count,
                     const VMHandler* handlers, uint8_t* forms, VMStep* steps);

enum class VMPairOp { Add, Sub, Mul, Div };

// Two doubles or two int32s with add, sub, mul or div (doubles only), done in
// place without decoding the operands; false leaves the stack untouched.
inline bool VM_FastPair(VMPairOp op, uint32_t word, uint8_t** sp)
{
    const uint32_t types = VM_TypeByte(word);
    if (types == 0x00) {
        const double r = VM_Peek<double>(*sp);
        const double l = VM_Peek<double>(*sp + 8);
        double result = 0.0;
        switch (op) {
        case VMPairOp::Add: result = l + r; break;
        case VMPairOp::Sub: result = l - r; break;
        case VMPairOp::Mul: result = l * r; break;
        default: result = l / r; break;
        }
        std::memcpy(*sp + 8, &result, 8);
        *sp += 8;
        return true;
    }
    if (types == 0x22 && op != VMPairOp::Div) {
        const int32_t r = VM_Peek<int32_t>(*sp);
        const int32_t l = VM_Peek<int32_t>(*sp + 4);
        const int32_t result = op == VMPairOp::Add   ? Int32_WrapAdd(l, r)
                               : op == VMPairOp::Sub ? Int32_WrapSub(l, r)
                                                     : Int32_WrapMul(l, r);
        std::memcpy(*sp + 4, &result, 4);
        *sp += 4;
        return true;
    }
    return false;
}

// Whether the comparison epsilon puts the difference d in the relation of
// set's mode (1 <, 2 <=, 3 ==, 4 !=, 5 >=, 6 >); a NaN is in none.
inline bool VM_ByDifference(uint32_t mode, double d, double e)
{
    if (std::isnan(d)) return false;
    switch (mode) {
    case 1: return d < -e;
    case 2: return d <= e;
    case 3: return d >= -e && d <= e;
    case 4: return d < -e || d > e;
    case 5: return d >= -e;
    case 6: return d > e;
    default: return false;
    }
}

// set of two doubles (modes 1-6) whose difference is a number; false leaves
// the stack untouched.
inline bool VM_FastCompare(uint32_t word, uint8_t** sp)
{
    const uint32_t mode = VM_Mode(word);
    if (VM_TypeByte(word) != 0x00 || mode < 1 || mode > 6) return false;
    const double d = VM_Peek<double>(*sp + 8) - VM_Peek<double>(*sp);
    if (std::isnan(d)) return false;
    *sp = VM_PushItem<int32_t>(*sp + 16, VM_ByDifference(mode, d, g_MathEpsilon) ? 1 : 0);
    return true;
}
