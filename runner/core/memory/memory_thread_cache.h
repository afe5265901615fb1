// The threads' caches of free elements of the shared pools.
//
// Each thread keeps, for every shared size class, a short list of free
// elements of that class's pool: a block that thread frees goes on it, and
// its next request of the class comes off it, with no lock and no atomic
// read-modify-write. The list is filled from the pool, and given back to it,
// half a list at a time under the pool's lock, and wholly when the thread
// ends. A thread may free blocks another one made: every element of a pool
// is alike.
//
// The cached elements are free memory, and the pool's counts say so: each
// list's length is published beside it, written only by its thread, and a
// pool's in-use and free counts take the lists of every living thread into
// account (CBucketBase::InUseCount, FreeCount), reading them under the
// registry lock and the pool's lock, under which the lengths and the pool's
// own counts move together.
//
// Internal to the memory manager's source files.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "runner/core/memory/memory_internal.h"
#include "runner/core/memory/memory_poison.h"

class Mutex;

namespace memory_internal {

struct ThreadCache {
    struct List {
        void* head;
        // The list's length, read by other threads for the pool counts.
        std::atomic<int32_t> count;
    };
    List lists[kSharedPoolCount];
    // The pages this thread's frees found last, by bits 17 to 19 of the
    // address (pages are larger than 128 KiB). Pages never go, nor change
    // pools, so a page found stays right.
    struct Page {
        uintptr_t first;
        uintptr_t last;
        CBucketBase* pool;
    };
    Page pages[8];
    ThreadCache* next;  // in the registry
    uint8_t state;      // kCacheUnused, kCacheLive, kCacheGone
};

// A thread's cache is made live by its first request; once the thread's end
// has given it back, the thread's later requests go to the pools themselves.
constexpr uint8_t kCacheUnused = 0;
constexpr uint8_t kCacheLive = 1;
constexpr uint8_t kCacheGone = 2;

// The longest list a class keeps, and what a refill or a spill moves.
constexpr int32_t CacheCapacity(int index) { return index == kSharedPoolCount - 1 ? 4 : 64; }
constexpr int32_t CacheBatch(int index) { return CacheCapacity(index) / 2; }

// The element sizes of the shared classes, by index.
constexpr int kSharedElementSizes[kSharedPoolCount] = {8, 16, 32, 64, 128, 256, 512, 16384};

// A cached element is marked free (in the sanitized build) but for the
// moments its link is read or written.
inline void* CachedLink(const void* element)
{
    memory_poison::Unpoison(element, sizeof(void*));
    void* next;
    std::memcpy(&next, element, sizeof next);
    memory_poison::Poison(element, sizeof(void*));
    return next;
}

inline void* CachePop(ThreadCache::List& list, int index)
{
    void* element = list.head;
    memory_poison::Unpoison(element, static_cast<size_t>(kSharedElementSizes[index]));
    std::memcpy(&list.head, element, sizeof list.head);
    list.count.store(list.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    return element;
}

inline void CachePush(ThreadCache::List& list, int index, void* element)
{
    std::memcpy(element, &list.head, sizeof list.head);
    memory_poison::Poison(element, static_cast<size_t>(kSharedElementSizes[index]));
    list.head = element;
    list.count.store(list.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Guards the registry of living caches.
Mutex& CacheRegistryMutex();
// The elements of the class of this element size held in every living
// cache; the caller holds the registry lock and the pool's lock.
int32_t CachedElements(int elementSize);

// The out-of-line halves of the manager's fast paths. Refill gives an
// element of the class (null as TakeElement gives it), from a fresh batch
// where it can; Spill gives half the list back to the pool; Adopt makes an
// unused cache live and arranges for the thread's end to give it back, and
// is false when the cache can no longer be used.
void* CacheRefill(ThreadCache* cache, int index, bool clear, bool report);
void CacheSpill(ThreadCache* cache, int index);
bool CacheAdopt(ThreadCache* cache);

}  // namespace memory_internal
