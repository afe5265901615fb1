// Choosing each instruction's form in place when a unit is prepared: the
// single forms from the instruction's kind and word, then the forms that
// take a constant push, a comparison and a branch together.
#include <cstring>

#include "runner/bytecode/vm_fast_ops.h"
#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_variables.h"

namespace {

uint32_t FormWord(const uint8_t* code, int32_t at)
{
    uint32_t word;
    std::memcpy(&word, code + at, 4);
    return word;
}

// The form of add, sub, mul or div: the loop's pair of doubles or of int32s
// (no division of int32s), except in the script-language modes their
// handlers keep to themselves.
VMForm PairForm(VMFastKind kind, uint32_t word)
{
    const uint32_t mode = VM_Mode(word);
    if (mode == 1 || (kind == VM_FAST_ADD && mode == 2)) return VM_FORM_NONE;
    const uint32_t types = VM_TypeByte(word);
    if (types == 0x00) {
        switch (kind) {
        case VM_FAST_ADD: return VM_FORM_ADD_DOUBLE;
        case VM_FAST_SUB: return VM_FORM_SUB_DOUBLE;
        case VM_FAST_MUL: return VM_FORM_MUL_DOUBLE;
        default: return VM_FORM_DIV_DOUBLE;
        }
    }
    if (types != 0x22) return VM_FORM_NONE;
    switch (kind) {
    case VM_FAST_ADD: return VM_FORM_ADD_INT;
    case VM_FAST_SUB: return VM_FORM_SUB_INT;
    case VM_FAST_MUL: return VM_FORM_MUL_INT;
    default: return VM_FORM_NONE;
    }
}

// The single form of the step's instruction, with what the step needs;
// steps is the unit's table, which branch targets point into.
VMForm SingleForm(VMFastKind kind, const uint8_t* code, int32_t size, const int32_t* index, VMStep* steps,
                  VMStep* step)
{
    const int32_t at = step->at;
    const uint32_t word = FormWord(code, at);
    switch (kind) {
    case VM_FAST_PUSH_DOUBLE:
        std::memcpy(&step->constant, code + at + 4, 8);
        return VM_FORM_PUSH_DOUBLE;
    case VM_FAST_PUSH_IMMEDIATE: step->immediate = VM_Immediate(word); return VM_FORM_PUSH_INT;
    case VM_FAST_ADD:
    case VM_FAST_SUB:
    case VM_FAST_MUL:
    case VM_FAST_DIV: return PairForm(kind, word);
    case VM_FAST_SET:
        if (VM_TypeByte(word) != 0x00 || VM_Mode(word) < 1 || VM_Mode(word) > 6) return VM_FORM_NONE;
        step->mode = static_cast<uint8_t>(VM_Mode(word));
        return VM_FORM_COMPARE;
    case VM_FAST_BRANCH:
    case VM_FAST_BRANCH_TRUE:
    case VM_FAST_BRANCH_FALSE: {
        // A target outside the code, or inside an instruction, is left to
        // the handler's jump, which reports it.
        const int32_t to = VM_BranchTarget(word, at);
        if (to < 0 || to >= size || index[to / 4] < 0) return VM_FORM_NONE;
        step->target = steps + index[to / 4];
        step->onTrue = kind == VM_FAST_BRANCH_TRUE;
        return kind == VM_FAST_BRANCH ? VM_FORM_BRANCH
               : kind == VM_FAST_BRANCH_TRUE ? VM_FORM_BRANCH_TRUE
                                             : VM_FORM_BRANCH_FALSE;
    }
    case VM_FAST_DUP:
        // One copy of a double or an int32; counts, swaps and the other types
        // are the handler's.
        if ((word & 0xffff) != 0) return VM_FORM_NONE;
        if (VM_TypeByte(word) == VM_TYPE_DOUBLE) return VM_FORM_DUP_DOUBLE;
        if (VM_TypeByte(word) == VM_TYPE_INT32) return VM_FORM_DUP_INT;
        return VM_FORM_NONE;
    case VM_FAST_NONE: break;
    }
    return VM_FORM_NONE;
}

// The form of a variable push or pop, from its prepared handler: only a
// whole value named in the operand without an index, with the instance code
// in the instruction (no lenient read, no instance id), has one. push.l and
// push.g read the operand's id whatever its flags.
VMForm VariableForm(VMHandler handler, const uint8_t* code, int32_t size, VMStep* step)
{
    const int32_t at = step->at;
    const uint32_t word = FormWord(code, at);
    if (!VM_HasOperand(word) || at + 8 > size) return VM_FORM_NONE;
    const uint32_t reference = FormWord(code, at + 4);
    step->variable = static_cast<int32_t>(reference & VM_VARREF_ID_MASK);
    if (handler == DoPushLocal) return VM_FORM_PUSH_LOCAL;
    if (handler == DoPushGlobal) return VM_FORM_PUSH_GLOBAL;
    constexpr uint32_t kFlags =
        VM_VARREF_NO_INDEX | VM_VARREF_IMMEDIATE_TARGET | VM_VARREF_LENIENT | VM_VARREF_INSTANCE_ID;
    if ((reference & kFlags) != (VM_VARREF_NO_INDEX | VM_VARREF_IMMEDIATE_TARGET)) return VM_FORM_NONE;
    if (handler == DoPopLocal) return VM_FORM_POP_LOCAL;
    const int32_t instanceCode = VM_Immediate(word);
    if (handler == Pop) {
        if (VM_TypeByte(word) != (VM_TYPE_VARIABLE << 4 | VM_TYPE_VARIABLE)) return VM_FORM_NONE;
        return instanceCode == -9 ? VM_FORM_POP_MEMBER : VM_FORM_NONE;
    }
    if (handler != Push || VM_Type1(word) != VM_TYPE_VARIABLE) return VM_FORM_NONE;
    switch (instanceCode) {
    case -15: {
        // The numbered arguments; `argument` without an index is the general read's.
        const int32_t relative = VM_ArgumentRelativeId();
        if (step->variable <= relative + 1) return VM_FORM_NONE;
        step->immediate = step->variable - relative - 2;
        return VM_FORM_PUSH_ARGUMENT;
    }
    case -9: return VM_FORM_PUSH_MEMBER;
    case -7: return VM_FORM_PUSH_LOCAL;
    case -5: return VM_FORM_PUSH_GLOBAL;
    case -2: return VM_FORM_PUSH_OTHER_MEMBER;
    case -1: return VM_FORM_PUSH_SELF_MEMBER;
    default: return VM_FORM_NONE;
    }
}

// The forms of whole values that are not variables: popz.v, and add of two
// values or of a value and a double in the typed mode (script-language
// modes are their handler's).
VMForm ValueForm(VMHandler handler, uint32_t word)
{
    if (handler == DoPopNull)
        return VM_OpcodeByte(word) != VM_OP_EXTENDED && VM_Type1(word) == VM_TYPE_VARIABLE ? VM_FORM_DROP_VALUE
                                                                                         : VM_FORM_NONE;
    if (handler != DoAdd || VM_Mode(word) == 1 || VM_Mode(word) == 2) return VM_FORM_NONE;
    if (VM_TypeByte(word) == (VM_TYPE_VARIABLE << 4 | VM_TYPE_VARIABLE)) return VM_FORM_JOIN_TEXTS;
    if (VM_TypeByte(word) == (VM_TYPE_VARIABLE << 4 | VM_TYPE_DOUBLE)) return VM_FORM_ADD_VALUE_DOUBLE;
    return VM_FORM_NONE;
}

bool IsConditional(uint8_t form) { return form == VM_FORM_BRANCH_TRUE || form == VM_FORM_BRANCH_FALSE; }

}  // namespace

void VM_PrepareForms(const uint8_t* code, int32_t size, const int32_t* index, int32_t count,
                     const VMHandler* handlers, uint8_t* forms, VMStep* steps)
{
    int32_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t next = at + VM_InstructionSize(FormWord(code, at));
        steps[i] = VMStep{};
        steps[i].at = at;
        // An instruction cut off by the code's end is its handler's to report.
        forms[i] = next <= size ? SingleForm(VM_FastKind(handlers[i]), code, size, index, steps, &steps[i])
                                : VM_FORM_NONE;
        if (forms[i] == VM_FORM_NONE && next <= size) forms[i] = VariableForm(handlers[i], code, size, &steps[i]);
        if (forms[i] == VM_FORM_NONE && next <= size) forms[i] = ValueForm(handlers[i], FormWord(code, at));
        at = next;
    }
    steps[count] = VMStep{};
    steps[count].at = size;
    forms[count] = VM_FORM_NONE;

    // Each instruction looks only at those after it, still in their single forms.
    for (int32_t i = 0; i + 1 < count; ++i) {
        const uint8_t second = forms[i + 1];
        if (forms[i] == VM_FORM_COMPARE && IsConditional(second)) {
            forms[i] = static_cast<uint8_t>(VM_FORM_COMPARE_BRANCH + steps[i].mode - 1);
            steps[i].target = steps[i + 1].target;
            steps[i].onTrue = steps[i + 1].onTrue;
            continue;
        }
        if (forms[i] == VM_FORM_PUSH_ARGUMENT && (second == VM_FORM_PUSH_MEMBER || second == VM_FORM_POP_MEMBER)) {
            forms[i] = second == VM_FORM_PUSH_MEMBER ? VM_FORM_PUSH_ARGUMENT_MEMBER : VM_FORM_POP_ARGUMENT_MEMBER;
            steps[i].variable = steps[i + 1].variable;
            continue;
        }
        if (forms[i] != VM_FORM_PUSH_DOUBLE) continue;
        switch (second) {
        case VM_FORM_ADD_DOUBLE: forms[i] = VM_FORM_ADD_CONSTANT; break;
        case VM_FORM_SUB_DOUBLE: forms[i] = VM_FORM_SUB_CONSTANT; break;
        case VM_FORM_MUL_DOUBLE: forms[i] = VM_FORM_MUL_CONSTANT; break;
        case VM_FORM_DIV_DOUBLE: forms[i] = VM_FORM_DIV_CONSTANT; break;
        case VM_FORM_ADD_VALUE_DOUBLE: forms[i] = VM_FORM_ADD_CONSTANT_TO_VALUE; break;
        case VM_FORM_COMPARE:
            if (i + 2 < count && IsConditional(forms[i + 2])) {
                forms[i] = static_cast<uint8_t>(VM_FORM_COMPARE_CONSTANT_BRANCH + steps[i + 1].mode - 1);
                steps[i].mode = steps[i + 1].mode;
                steps[i].target = steps[i + 2].target;
                steps[i].onTrue = steps[i + 2].onTrue;
            }
            break;
        default: break;
        }
    }
    // Joins of two arguments' members, over the pairs just made; the record
    // two on holds the second argument and member.
    for (int32_t i = 0; i + 4 < count; ++i) {
        if (forms[i] == VM_FORM_PUSH_ARGUMENT_MEMBER && forms[i + 2] == VM_FORM_PUSH_ARGUMENT_MEMBER &&
            forms[i + 4] == VM_FORM_JOIN_TEXTS)
            forms[i] = VM_FORM_JOIN_ARGUMENT_MEMBERS;
    }
    for (int32_t i = 0; i <= count; ++i) steps[i].form = forms[i];
}
