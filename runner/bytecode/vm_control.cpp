// Constants onto the stack, discarding the top, branches, the returns of a
// run's own level, and the breakpoint stop.
#include <cstring>

#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/bytecode/vm_value_forms.h"
#include "runner/bytecode/vm_verify.h"
#include "runner/core/error/error.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/gamedata/game_data.h"

namespace {

template <typename T>
T Operand(const uint8_t* operand)
{
    T value;
    std::memcpy(&value, operand, sizeof value);
    return value;
}

// Moves pc to a branch's target; a target outside the code or inside an
// instruction ends the run.
void Jump(uint32_t word, VMContext* context)
{
    const int32_t target = VM_BranchTarget(word, context->instructionPc);
    if (target < 0 || target > context->codeSize ||
        (target < context->codeSize && context->instructionIndex[target / 4] < 0)) {
        VM_Error(context, "Branch at %d of %s leads outside its code (%d)", context->instructionPc, context->name,
                 target);
        return;
    }
    context->pc = target;
    context->nextIndex = target < context->codeSize ? context->instructionIndex[target / 4] : 0;
}

}  // namespace

bool VM_StringConstant(uint32_t type, uint32_t index, const char** text)
{
    *text = nullptr;
    if (type == VM_TYPE_DEBUG_STRING) return g_VM.debugStringAt != nullptr && g_VM.debugStringAt(index, text);
    return g_VM.stringAt != nullptr ? g_VM.stringAt(index, text) : GameData_StringEntry(index, text);
}

VM_HANDLER(Push)
{
    const uint32_t type = VM_Type1(word);
    if (!VM_HasOperand(word) || type == VM_TYPE_VARIABLE) return VM_PushVariable(word, sp, operand, context);
    switch (type) {
    case VM_TYPE_DOUBLE: return VM_PushItem(sp, Operand<double>(operand));
    case VM_TYPE_INT64: return VM_PushItem(sp, Operand<int64_t>(operand));
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT32:
    case VM_TYPE_BOOL: return VM_PushItem(sp, Operand<uint32_t>(operand));
    case VM_TYPE_STRING:
    case VM_TYPE_DEBUG_STRING: {
        const uint32_t index = Operand<uint32_t>(operand);
        const char* text = nullptr;
        if (!VM_StringConstant(type, index, &text)) {
            VM_Error(context, "Push :: no string constant %u", index);
            return sp;
        }
        // An entry without text pushes a null item, which reads as the empty text.
        return VM_PushItem(sp, text != nullptr ? VM_NewString(text) : static_cast<RefString*>(nullptr));
    }
    case VM_TYPE_IMMEDIATE: return VM_PushItem<int32_t>(sp, VM_Immediate(word));
    default: return sp;
    }
}

VM_HANDLER(DoPushDouble)
{
    (void)word;
    (void)context;
    return VM_PushItem(sp, Operand<double>(operand));
}

VM_HANDLER(DoPushImmediate)
{
    (void)operand;
    (void)context;
    return VM_PushItem<int32_t>(sp, VM_Immediate(word));
}

VM_HANDLER(DoPopNull)
{
    if (VM_OpcodeByte(word) == VM_OP_EXTENDED) return DoBreak(word, sp, operand, context);
    if (VM_Type1(word) == VM_TYPE_VARIABLE) {
        RValue value = VM_ValueAt(sp);
        const bool set = RValue_Kind(&value) != VALUE_UNSET;
        RValue_Release(&value);
        RValue undefined;
        RValue_InitUndefined(&undefined);
        VM_PutValue(sp, undefined);
        if (!set) JS_ThrowReferenceError("DoPopNull : Could not find variable");
        return sp + 16;
    }
    return VM_DropItem(sp, VM_Type1(word));
}

VM_HANDLER(DoBranch)
{
    (void)operand;
    if (VM_CountBranch(context)) Jump(word, context);
    return sp;
}

VM_HANDLER(DoBranchTrue)
{
    (void)operand;
    const bool goesOn = VM_CountBranch(context);
    const int32_t flag = VM_Peek<int32_t>(sp);
    if (goesOn && flag != 0) Jump(word, context);
    return sp + 4;
}

VM_HANDLER(DoBranchFalse)
{
    (void)operand;
    const bool goesOn = VM_CountBranch(context);
    const int32_t flag = VM_Peek<int32_t>(sp);
    if (goesOn && flag == 0) Jump(word, context);
    return sp + 4;
}

VM_HANDLER(DoRet)
{
    if (context->callDepth > 0) return VM_ReturnFromCall(word, sp, operand, context);
    context->pc = context->codeSize;
    context->returned = true;
    // The item on top becomes the run's result, a whole value made by its
    // type as the typed forms make one; a return without one gives undefined.
    const uint32_t type = VM_Type1(word);
    if (type == VM_TYPE_VARIABLE) return sp;
    if (type > VM_TYPE_DEBUG_STRING && type != VM_TYPE_UNDEFINED) return VM_PushUndefined(sp);
    RValue value;
    RValue_InitUndefined(&value);
    sp = VM_ReadOperand(&value, type, sp);
    return VM_PushValue(sp, &value);
}

VM_HANDLER(DoExit)
{
    if (context->callDepth > 0) return VM_ReturnFromCall(word, sp, operand, context);
    context->pc = context->codeSize;
    context->returned = true;
    return VM_PushUndefined(sp);
}

VM_HANDLER(DoBreak)
{
    const uint32_t subOpcode = word & 0xffff;
    if (subOpcode >= VM_EXT_PUSHREF) return DoExtended(word, sp, operand, context);
    if (subOpcode != VM_EXT_BREAK) {
        VM_Error(context, "Unhandled break instruction %08x", subOpcode);
        return sp;
    }
    // A breakpoint or a single step: the instruction it stands in for runs
    // once. The words stay restored until the debugger link's next tick
    // plants them again, so a breakpoint in a loop stops once per tick.
    // The break's own offset: a break word read from the file may carry an
    // operand, which is no instruction to run.
    const bool hit = VM_BreakpointHit(context->instructionPc, context);
    context->pc = context->instructionPc;
    VM_RestoreBreakpoints();
    if (hit && g_VMDebugHooks.pause != nullptr) g_VMDebugHooks.pause(context);
    uint32_t original;
    std::memcpy(&original, context->bytecode + context->pc, 4);
    if (VM_OpcodeByte(original) == VM_OP_EXTENDED && (original & 0xffff) == VM_EXT_BREAK) {
        VM_Error(context, "Unhandled break instruction %08x", original & 0xffff);
        return sp;
    }
    const int32_t at = context->pc;
    context->pc += VM_InstructionSize(original);
    if (context->pc > context->codeSize) {
        VM_Error(context, "Bytecode of %s ends inside an instruction at %d", context->name, at);
        return sp;
    }
    g_VM.current = context;
    return VM_CheckedHandler(original, sp, context->bytecode + at + 4, context);
}
