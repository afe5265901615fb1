/*
 * Serves requests by moving a cursor through the current block under one mutex; a request that
 * does not fit opens an overflow block, which then becomes the current one. Blocks never move
 * between resets, so earlier results stay in place. The reset frees the overflow chain, brings the
 * main block to the size reached meanwhile and points the cursor at its start.
 */
#include "runner/core/gc/nursery.h"

#include <cstddef>
#include <cstdint>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/mutex.h"

namespace {

// An overflow block: the link, then its bytes.
struct OverflowBlock {
    OverflowBlock* next;
};

struct Nursery {
    char* mainBlock = nullptr;
    size_t mainSize = 0;
    // The size the main block takes at the next reset; it starts at 0, so the
    // first frame's text all goes to overflow blocks.
    size_t configuredSize = 0;
    char* cursor = nullptr;
    size_t remaining = 0;
    char* last = nullptr;
    OverflowBlock* overflow = nullptr;
};

Nursery s_nursery;

Mutex& NurseryMutex()
{
    static Mutex mutex("NurseryMutex");
    return mutex;
}

}  // namespace

char* Nursery_Alloc(size_t n)
{
    if (n == 0) n = 1;
    MutexLock lock(NurseryMutex());
    Nursery& nursery = s_nursery;
    if (n > nursery.remaining) {
        // Bytes left in the old block go unused until the reset. From size 0, a request of 100
        // gives a block of 150; a following 60 exceeds the 50 left and gives one of 225.
        nursery.configuredSize = nursery.configuredSize * 3 / 2;
        if (nursery.configuredSize < n) nursery.configuredSize = n * 3 / 2;
        auto* block = static_cast<OverflowBlock*>(MM_AllocClear(sizeof(OverflowBlock) + nursery.configuredSize));
        block->next = nursery.overflow;
        nursery.overflow = block;
        nursery.cursor = reinterpret_cast<char*>(block + 1);
        nursery.remaining = nursery.configuredSize;
    }
    char* allocation = nursery.cursor;
    nursery.cursor += n;
    nursery.remaining -= n;
    nursery.last = allocation;
    return allocation;
}

void Nursery_Release(const void* pointer)
{
    MutexLock lock(NurseryMutex());
    Nursery& nursery = s_nursery;
    // Null is refused separately because last is itself null after a release or a reset. Only one
    // step back is possible.
    if (pointer == nullptr || pointer != nursery.last) return;
    nursery.remaining += static_cast<size_t>(nursery.cursor - nursery.last);
    nursery.cursor = nursery.last;
    nursery.last = nullptr;
}

void Nursery_Reset()
{
    MutexLock lock(NurseryMutex());
    Nursery& nursery = s_nursery;
    while (nursery.overflow != nullptr) {
        OverflowBlock* next = nursery.overflow->next;
        MM_Free(nursery.overflow);
        nursery.overflow = next;
    }
    if (nursery.configuredSize != nursery.mainSize) {
        nursery.mainBlock = static_cast<char*>(MM_ReAlloc(nursery.mainBlock, nursery.configuredSize));
        nursery.mainSize = nursery.configuredSize;
    }
    nursery.cursor = nursery.mainBlock;
    nursery.remaining = nursery.mainSize;
    nursery.last = nullptr;
}

RValue* Nursery_AllocValue()
{
    // Blocks are byte-aligned; a value wants its natural alignment.
    constexpr size_t kAlign = alignof(std::max_align_t) < 16 ? alignof(std::max_align_t) : 16;
    // Room for the worst shift: with an alignment of 16, raw address 0x1001 moves up to 0x1010,
    // and 16 of the 31 bytes remain.
    char* raw = Nursery_Alloc(16 + kAlign - 1);
    const auto aligned = (reinterpret_cast<uintptr_t>(raw) + kAlign - 1) & ~(uintptr_t{kAlign} - 1);
    return reinterpret_cast<RValue*>(aligned);
}
