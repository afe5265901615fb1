// Frame records: the bottom one of a run, the guard check, popping a frame
// back into its caller, ret and exit inside a call, and locals objects.
#include "runner/bytecode/vm_frames.h"

#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/bytecode/vm_value_forms.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_runtime_bytecode.h"
#include "runner/core/profile_marks.h"
#include "runner/script/code.h"
#include "runner/script/script.h"

void VM_WriteBottomFrame(uint8_t* at, int32_t argumentCount)
{
    VMFrameRecord record{};
    record.guard = VM_FRAME_GUARD;
    record.callerArgumentCount = argumentCount;
    record.callerFrame = -1;
    VM_StoreFrame(at, record);
}

bool VM_CheckFrame(const uint8_t* at, VMContext* context)
{
    uint32_t guard = 0;
    if (at != nullptr) std::memcpy(&guard, at, 4);
    if (guard == VM_FRAME_GUARD) return true;
    VM_Error(context, "Bytecode stack of %s is corrupted: a frame record has lost its guard",
             context != nullptr && context->name != nullptr ? context->name : "<unknown>");
    if (context != nullptr) VM_EndRun(context);
    return false;
}

OVObjectBase* Locals_Create(int32_t slotCount)
{
    OVObjectBase* locals = OVObjectBase_Alloc(slotCount > 0 ? slotCount : 0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    locals->m_pClassName = "Locals";
    locals->m_pPoolPrevious = nullptr;
    return locals;
}

OVObjectBase* VM_MakeOwedLocals(VMContext* context)
{
    context->locals = Locals_Create(context->buffer != nullptr ? context->buffer->m_localsCount : 0);
    context->localsBorrowed = 0;
    return context->locals;
}

void Locals_Free(OVObjectBase* locals)
{
    if (locals == nullptr) return;
    GC_ForgetObject(locals);
    OVObjectBase_Free(locals, false);
}

void VM_FreeTryRecords(TryRecord* record)
{
    while (record != nullptr) {
        TryRecord* previous = record->previous;
        delete record;
        record = previous;
    }
}

namespace {

void SetNextIndex(VMContext* context)
{
    context->nextIndex = context->pc >= 0 && context->pc < context->codeSize && context->instructionIndex != nullptr
                             ? context->instructionIndex[context->pc / 4]
                             : 0;
}

}  // namespace

uint8_t* VM_PopFrame(uint8_t* sp, VMContext* context)
{
    uint8_t* at = context->frameRecord;
    if (!VM_CheckFrame(at, context)) return sp;
    const VMFrameRecord record = VM_LoadFrame(at);
    if (record.profiled != 0) g_ProfileMarkHooks.pop();
    --context->callDepth;
    if (record.callerBuffer == nullptr) return at + VM_FRAME_RECORD_BYTES;

    // A constructor's self gets back the prototype it had before the call.
    if (record.calleeConstructor != 0 && context->self != nullptr)
        context->self->m_pPrototype = record.savedPrototype;
    if (context->localsBorrowed == 0) Locals_Free(context->locals);
    VM_FreeTryRecords(record.tryRecord);

    // The frame's arguments go; the caller's come back.
    for (int32_t i = 0; i < context->argumentCount; ++i) RValue_Release(&context->arguments[i]);
    uint8_t* above = at + VM_FRAME_RECORD_BYTES + 16 * static_cast<int64_t>(context->argumentCount) + record.alignPad;

    context->self = record.callerSelf;
    context->other = record.callerOther;
    context->code = record.callerCode;
    context->pc = record.callerPc;
    context->buffer = record.callerBuffer;
    context->lineTable = record.callerLineTable;
    context->source = record.callerSource;
    context->name = record.callerName;
    context->frameRecord = record.callerFrame < 0 ? nullptr : VM_StackTop(context) - record.callerFrame;
    context->bytecode = record.callerBuffer->m_pCode;
    context->codeSize = record.callerBuffer->m_size > 0 ? record.callerBuffer->m_size & ~3 : 0;
    context->locals = record.callerLocals;
    context->localsBorrowed = record.callerLocalsBorrowed;
    VMBuffer_Prepare(record.callerBuffer);
    context->handlers = record.callerBuffer->m_pHandlers;
    context->kinds = record.callerBuffer->m_pKinds;
    context->instructionIndex = record.callerBuffer->m_pIndex;
    SetNextIndex(context);
    context->arguments = reinterpret_cast<RValue*>(VM_StackTop(context) - record.callerArguments);
    context->argumentCount = record.callerArgumentCount;
    g_pCurrentArguments = context->arguments;
    g_CurrentArgumentCount = context->argumentCount;
    g_CurrentArrayOwner = reinterpret_cast<uint64_t>(context->self);
    return above;
}

VM_HANDLER(VM_ReturnFromCall)
{
    (void)operand;
    RValue value;
    RValue_InitUndefined(&value);
    if (VM_Slot(word) == VM_SLOT_RET && VM_Type1(word) != VM_TYPE_IMMEDIATE && VM_Type1(word) <= VM_TYPE_STRING)
        VM_ReadOperand(&value, VM_Type1(word), sp);
    uint8_t* above = VM_PopFrame(sp, context);
    if (context->failed) {
        RValue_Release(&value);
        return sp;
    }
    return VM_PushValue(above, &value);
}

bool VMFrames_InTryBlock()
{
    for (VMContext* context = g_VM.current; context != nullptr; context = context->previous) {
        if (context->stackBlock == nullptr) continue;
        uint8_t* at = context->frameRecord;
        for (int32_t depth = context->callDepth; depth >= 0 && at != nullptr; --depth) {
            if (!VM_CheckFrame(at, context)) return false;
            const VMFrameRecord record = VM_LoadFrame(at);
            if (record.tryRecord != nullptr)
                return record.tryRecord->catchOffset != -1 || record.tryRecord->finallyOffset != -1;
            at = record.callerFrame < 0 ? nullptr : VM_StackTop(context) - record.callerFrame;
        }
    }
    return false;
}
