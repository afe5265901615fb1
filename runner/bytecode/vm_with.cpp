// Branches with the message pump, and the with-environments pushenv and
// popenv that run a block once for each instance of a target.
#include <cstring>

#include "platform/kernel/process.h"
#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/bytecode/vm_target_hooks.h"
#include "runner/bytecode/vm_verify.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/timing.h"
#include "runner/core/value/conversions.h"

namespace {

// The record's words are 8 bytes each; the array form starts with this marker.
constexpr uint64_t kArrayForm = ~uint64_t{0};
constexpr int32_t kFirstInstanceId = 100000;

uint8_t* PushWord(uint8_t* sp, const void* word)
{
    return VM_PushItem<uint64_t>(sp, reinterpret_cast<uint64_t>(word));
}

template <typename T>
T* WordAt(const uint8_t* sp)
{
    return reinterpret_cast<T*>(VM_Peek<uint64_t>(sp));
}

uint8_t* PushRecord(uint8_t* sp, VMContext* context)
{
    sp = PushWord(sp, context->self);
    sp = PushWord(sp, context->other);
    return PushWord(sp, nullptr);
}

// Past the block: pushenv's branch leads to its popenv, which finds the empty record.
uint8_t* SkipBlock(uint32_t word, uint8_t* sp, VMContext* context)
{
    sp = PushRecord(sp, context);
    const int32_t target = VM_BranchTarget(word, context->instructionPc);
    if (target < 0 || target > context->codeSize ||
        (target < context->codeSize && context->instructionIndex[target / 4] < 0)) {
        VM_Error(context, "pushenv at %d of %s leads outside its code (%d)", context->instructionPc, context->name,
                 target);
        return sp;
    }
    // A skip that leads back is a loop like any other: it counts as a branch,
    // so that the message pump runs.
    if (target <= context->instructionPc && !VM_CountBranch(context)) return sp;
    context->pc = target;
    context->nextIndex = target < context->codeSize ? context->instructionIndex[target / 4] : 0;
    return sp;
}

void BranchBack(uint32_t word, VMContext* context)
{
    const int32_t target = VM_BranchTarget(word, context->instructionPc);
    if (target < 0 || target >= context->codeSize || context->instructionIndex[target / 4] < 0) {
        VM_Error(context, "popenv at %d of %s leads outside its code (%d)", context->instructionPc, context->name,
                 target);
        return;
    }
    context->pc = target;
    context->nextIndex = context->instructionIndex[target / 4];
}

uint8_t* EnterObject(uint8_t* sp, VMContext* context, OVObjectBase* object)
{
    sp = PushRecord(sp, context);
    context->other = context->self;
    context->self = object;
    return sp;
}

// All instances (-3) and an object index make self the other before the
// record is pushed, so after the block (or when nothing was gathered) other
// is the old self; an instance id saves the caller's other.
uint8_t* EnterGathered(uint32_t word, uint8_t* sp, VMContext* context, int32_t target)
{
    const bool otherFirst = target == -3 || (target >= 0 && target < kFirstInstanceId);
    if (otherFirst) context->other = context->self;
    OVObjectBase* const* gathered = nullptr;
    const int32_t n = g_VMTargetHooks.gather != nullptr ? g_VMTargetHooks.gather(target, &gathered) : 0;
    if (n <= 0) return SkipBlock(word, sp, context);
    if (n <= 2) {
        sp = PushRecord(sp, context);
        if (n == 2) sp = PushWord(sp, gathered[1]);
        context->other = context->self;
        context->self = gathered[0];
        return sp;
    }
    // A null, then every instance but the last, which runs first.
    auto** array = static_cast<OVObjectBase**>(MM_Alloc(sizeof(OVObjectBase*) * static_cast<uint64_t>(n)));
    array[0] = nullptr;
    for (int32_t i = 0; i < n - 1; ++i) array[i + 1] = gathered[i];
    sp = PushWord(sp, context->self);
    sp = PushWord(sp, context->other);
    sp = PushWord(sp, array);
    sp = PushWord(sp, array + n);
    sp = VM_PushItem<uint64_t>(sp, kArrayForm);
    context->other = context->self;
    context->self = gathered[n - 1];
    return sp;
}

// Restores self and other from the two words at sp; returns the stack past them.
uint8_t* Restore(uint8_t* sp, VMContext* context)
{
    context->other = WordAt<OVObjectBase>(sp);
    context->self = WordAt<OVObjectBase>(sp + 8);
    return sp + 16;
}

}  // namespace

int32_t VM_EndWithRecord(uint8_t* record, const uint8_t* end)
{
    if (end - record < 8) return -1;
    const uint64_t top = VM_Peek<uint64_t>(record);
    if (top == kArrayForm) {
        if (end - record < 40) return -1;
        // Its form stays, for a second release of the same stop to read.
        MM_Free(WordAt<void>(record + 16));
        std::memset(record + 16, 0, 8);
        return 40;
    }
    // A null, or the second of two instances over it, then other and self.
    const int32_t null = top == 0 ? 0 : 8;
    if (end - record < null + 24 || VM_Peek<uint64_t>(record + null) != 0) return -1;
    return null + 24;
}

bool VM_CountBranch(VMContext* context)
{
    if ((++g_VM.branchCount & 0xfff) != 0) return true;
    if (g_ProcessMessagesHook != nullptr) g_ProcessMessagesHook();
    if (!Process_StopRequested()) return true;
    VM_EndRun(context);
    return false;
}

VM_HANDLER(DoPushEnv)
{
    (void)operand;
    if ((word & (1u << 23)) != 0) {
        const RValue value = VM_ValueAt(sp);
        if (RValue_Kind(&value) != VALUE_OBJECT || value.obj == nullptr) {
            VM_Error(context, "FOo");
            return sp;
        }
        RValue held = value;
        sp += 16;
        sp = EnterObject(sp, context, held.obj);
        RValue_Release(&held);
        return sp;
    }
    int32_t target = VM_Peek<int32_t>(sp);
    sp += 4;
    if (target == -9) {
        if (!VM_StackHolds(context, sp, 16)) return sp;
        RValue value = VM_ValueAt(sp);
        sp += 16;
        const uint32_t kind = RValue_Kind(&value);
        OVObjectBase* object = nullptr;
        bool skip = false;
        if (kind == VALUE_OBJECT && value.obj != nullptr) {
            object = value.obj;
        } else if (kind == VALUE_REAL || kind == VALUE_STRING || kind == VALUE_INT32 || kind == VALUE_INT64 ||
                   kind == VALUE_BOOL || kind == VALUE_REF) {
            target = RValue_ToInt32(&value);
        } else if (kind == VALUE_UNDEFINED) {
            skip = true;
        } else {
            // While errors are suppressed the report returns: the block is skipped.
            Error_Show("invalid with reference");
            skip = true;
        }
        RValue_Release(&value);
        if (skip) return SkipBlock(word, sp, context);
        if (object != nullptr) return EnterObject(sp, context, object);
    }
    switch (target) {
    case -7: VM_Error(context, "Cannot use local in with statement"); return sp;
    case -5: VM_Error(context, "Cannot use global in with statement"); return sp;
    case -1:
    case -6:
        sp = PushRecord(sp, context);
        context->other = context->self;
        return sp;
    case -2: {
        sp = PushRecord(sp, context);
        OVObjectBase* self = context->self;
        context->self = context->other;
        context->other = self;
        return sp;
    }
    case -3: return EnterGathered(word, sp, context, target);
    default: break;
    }
    if (target < 0) return SkipBlock(word, sp, context);
    return EnterGathered(word, sp, context, target);
}

// The record's words are measured against the frame as they are read.
VM_HANDLER(DoPopEnv)
{
    (void)operand;
    if (!VM_StackHolds(context, sp, 8)) return sp;
    const bool arrayForm = VM_Peek<uint64_t>(sp) == kArrayForm;
    if (arrayForm && !VM_StackHolds(context, sp, 40)) return sp;
    if (VM_TypeByte(word) == 0xF0) {
        if (arrayForm) {
            MM_Free(WordAt<void>(sp + 16));
            return Restore(sp + 24, context);
        }
        while (WordAt<void>(sp) != nullptr) {
            sp += 8;
            if (!VM_StackHolds(context, sp, 8)) return sp;
        }
        if (!VM_StackHolds(context, sp, 24)) return sp;
        return Restore(sp + 8, context);
    }
    if (!arrayForm) {
        OVObjectBase* next = WordAt<OVObjectBase>(sp);
        if (next == nullptr) return VM_StackHolds(context, sp, 24) ? Restore(sp + 8, context) : sp;
        context->self = next;
        BranchBack(word, context);
        return sp + 8;
    }
    auto** cursor = WordAt<OVObjectBase*>(sp + 8) - 1;
    if (*cursor == nullptr) {
        MM_Free(WordAt<void>(sp + 16));
        return Restore(sp + 24, context);
    }
    context->self = *cursor;
    std::memcpy(sp + 8, &cursor, 8);
    BranchBack(word, context);
    return sp;
}
