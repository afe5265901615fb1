// The machine's stack: blocks of a private pool, grown through the memory
// manager when a run needs more.
#include <cstring>

#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_exec.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/bucket.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/script/script.h"

namespace {

using StackPool = CBucket<VM_STACK_BLOCK_BYTES, 1048576, 0>;

// Built on first use by the static's initialiser, which the language runs once even when threads
// race; nothing here deletes it, so blocks can be given back until the program ends.
StackPool& Pool()
{
    static StackPool* pool = [] {
        auto* made = new StackPool();
        made->Init();
        // Its free blocks count among the manager's free pool bytes.
        MemoryManager::RegisterFramePool(made);
        return made;
    }();
    return *pool;
}

// Shifts a pointer only if it points into the old block; null or an address elsewhere stays as it
// is. The upper end counts as inside, because an empty stack's pointer sits one past the last
// byte.
template <typename T>
void Move(T** pointer, const uint8_t* low, const uint8_t* high, ptrdiff_t distance)
{
    const auto* at = reinterpret_cast<const uint8_t*>(*pointer);
    if (at >= low && at <= high) *pointer = reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(*pointer) + distance);
}

// The pool's Free answers false for a block that is not its own, which then came from
// VM_ReserveStack's growth and goes back to the memory manager.
void GiveBack(uint8_t* block)
{
    if (block != nullptr && !Pool().Free(block)) MemoryManager::Free(block);
}

}  // namespace

uint8_t* VM_TakeStackBlock() { return static_cast<uint8_t*>(Pool().Alloc(false)); }

void VM_ReleaseStack(VMContext* context)
{
    GiveBack(context->stackBlock);
    context->stackBlock = nullptr;
}

uint8_t* VM_EnsureStack(uint8_t* sp, VMContext* context) { return VM_ReserveStack(sp, 0, context); }

// The stack grows downwards, so sp - stackBlock is the room left. Callers must go on with the
// returned pointer, as the old block may be gone; null means the limit was hit and the old stack
// is unchanged.
uint8_t* VM_ReserveStack(uint8_t* sp, int64_t bytes, VMContext* context)
{
    const int64_t missing = bytes + VM_STACK_MARGIN - (sp - context->stackBlock);
    if (missing <= 0) return sp;
    // Rounds up to whole steps: 1 missing byte takes one step, VM_STACK_GROWTH + 1 bytes take two.
    const int64_t steps = (missing + VM_STACK_GROWTH - 1) / VM_STACK_GROWTH;
    if (context->stackSize + steps * VM_STACK_GROWTH > VM_STACK_LIMIT) {
        VM_Error(context, "Bytecode stack of %s would grow past %d bytes at %d",
                 context->name != nullptr ? context->name : "<unknown>", VM_STACK_LIMIT, context->instructionPc);
        return nullptr;
    }
    const auto growth = static_cast<int32_t>(steps * VM_STACK_GROWTH);
    const int32_t size = context->stackSize + growth;
    auto* grown = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(size), __FILE__, __LINE__, true));
    uint8_t* old = context->stackBlock;
    // The old bytes go to the upper end, leaving the new room below them, where later pushes go.
    std::memcpy(grown + growth, old, static_cast<size_t>(context->stackSize));
    const ptrdiff_t distance = (grown + growth) - old;
    const uint8_t* high = old + context->stackSize;
    sp += distance;
    Move(&context->frameRecord, old, high, distance);
    Move(&context->arguments, old, high, distance);
    Move(&g_pCurrentArguments, old, high, distance);
    // The target's pointers are shifted only when they belong to this context's stack.
    if (g_VM.exceptionTarget.context == context) {
        Move(&g_VM.exceptionTarget.stackPosition, old, high, distance);
        Move(&g_VM.exceptionTarget.arguments, old, high, distance);
    }
    context->stackBlock = grown;
    context->stackSize = size;
    context->stackPointer = sp;
    GiveBack(old);
    return sp;
}
