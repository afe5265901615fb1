/*
 * Maps instruction words to the functions that run them. Preparation first tries narrower
 * handlers, picked by the word's types and operand, and falls back to the entry of the word's
 * slot. A second mapping turns a handler into its fast kind by comparing function pointers, so a
 * handler it doesn't list gets no fast kind.
 */
#include "runner/bytecode/vm_fast_ops.h"
#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_handlers.h"

// The position is the slot number, so moving an entry sends its opcode to another handler.
VMHandler g_VMHandlers[32] = {
    Push,          DoPushLocal, DoPushGlobal, DoPushBuiltin, DoPushImmediate, Pop,    DoDup,     DoConv,
    DoMul,         DoDiv,       DoRem,        DoMod,         DoAdd,           DoSub,  DoAnd,     DoOr,
    DoXor,         DoNeg,       DoNot,        DoShl,         DoShr,           DoSet,  DoBranch,  DoBranchTrue,
    DoBranchFalse, DoCall,      DoPushEnv,    DoPopEnv,      DoRet,           DoExit, DoPopNull, DoPopNull,
};

VMHandler VM_PreparedHandler(uint32_t word, const uint8_t* operand)
{
    const uint32_t slot = VM_Slot(word);
    if (slot == VM_SLOT_POP && VM_TypeByte(word) == 0x55 && VM_HasOperand(word) && VM_Immediate(word) == -7)
        return DoPopLocal;
    if (slot == VM_SLOT_PUSH && VM_Type1(word) == VM_TYPE_DOUBLE && VM_HasOperand(word) && operand != nullptr)
        return DoPushDouble;
    if (slot == VM_SLOT_CONV && VM_Mode(word) == 0 && VM_TypeByte(word) == 0x52) return DoConvIntToVar;
    // The callee's index is read here, so a call without its operand at hand stays with the slot's
    // handler.
    if (slot == VM_SLOT_CALL && VM_Type1(word) == VM_TYPE_INT32 && VM_HasOperand(word) && operand != nullptr) {
        int32_t index;
        __builtin_memcpy(&index, operand, 4);
        if (index >= 0 && index < VM_INSTANCE_ID_BASE) return DoCallBuiltin;
        // An index outside both ranges, such as a negative one, also falls through to the slot's
        // handler.
        if (index >= VM_INSTANCE_ID_BASE && index <= 500000 && index != 499999) return DoCallScript;
    }
    return g_VMHandlers[slot];
}

VMFastKind VM_FastKind(VMHandler handler)
{
    if (handler == DoPushDouble) return VM_FAST_PUSH_DOUBLE;
    if (handler == DoPushImmediate) return VM_FAST_PUSH_IMMEDIATE;
    if (handler == DoAdd) return VM_FAST_ADD;
    if (handler == DoSub) return VM_FAST_SUB;
    if (handler == DoMul) return VM_FAST_MUL;
    if (handler == DoDiv) return VM_FAST_DIV;
    if (handler == DoSet) return VM_FAST_SET;
    if (handler == DoBranch) return VM_FAST_BRANCH;
    if (handler == DoBranchTrue) return VM_FAST_BRANCH_TRUE;
    if (handler == DoBranchFalse) return VM_FAST_BRANCH_FALSE;
    if (handler == DoDup) return VM_FAST_DUP;
    return VM_FAST_NONE;
}
