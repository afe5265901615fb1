// State shared by the memory manager's source files.
#pragma once

#include <cstdint>

class CBucketBase;
class Mutex;

namespace memory_internal {

// Guards the large-block counters, changes to the page table and the lazy
// set-up of the pools. Never held while a pool lock is taken.
Mutex& GlobalMutex();

// Under GlobalMutex.
extern uint64_t g_largeBytes;
extern uint64_t g_largePeak;

constexpr int kSharedPoolCount = 8;
CBucketBase* SharedPool(int index);

struct PageRange {
    uintptr_t first;
    uintptr_t last;
};

// Under GlobalMutex; false when the C heap has no room for it.
bool CreatePageTable();
// Takes no lock. Null when the address lies in no shared page.
CBucketBase* FindPage(const void* address, PageRange* page);

}  // namespace memory_internal
