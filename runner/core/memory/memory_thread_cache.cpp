// The threads' caches: the registry, refills, spills and the thread's end.
#include "runner/core/memory/memory_thread_cache.h"

#include "runner/core/memory/bucket.h"
#include "runner/core/mutex.h"

namespace memory_internal {

namespace {

constinit Mutex s_registryMutex{"MemoryCacheMutex"};
// Under s_registryMutex.
ThreadCache* s_caches = nullptr;

int IndexOfElementSize(int elementSize)
{
    for (int index = 0; index < kSharedPoolCount; ++index) {
        if (kSharedElementSizes[index] == elementSize) return index;
    }
    return -1;
}

// Gives a list's first `count` elements back to the pool.
void GiveBack(ThreadCache::List& list, int index, int32_t count)
{
    void* first = list.head;
    void* last = first;
    for (int32_t i = 1; i < count; ++i) last = CachedLink(last);
    list.head = CachedLink(last);
    SharedPool(index)->GiveBatch(first, last, count, list.count);
}

// Run by the thread's end: every cached element goes back to its pool, and
// the cache leaves the registry before the thread's storage goes.
struct CacheRelease {
    ThreadCache* cache = nullptr;
    ~CacheRelease()
    {
        if (cache == nullptr) return;
        cache->state = kCacheGone;
        for (int index = 0; index < kSharedPoolCount; ++index) {
            ThreadCache::List& list = cache->lists[index];
            const int32_t count = list.count.load(std::memory_order_relaxed);
            if (count > 0) GiveBack(list, index, count);
        }
        MutexLock lock(s_registryMutex);
        for (ThreadCache** link = &s_caches; *link != nullptr; link = &(*link)->next) {
            if (*link == cache) {
                *link = cache->next;
                break;
            }
        }
    }
};

}  // namespace

Mutex& CacheRegistryMutex() { return s_registryMutex; }

int32_t CachedElements(int elementSize)
{
    const int index = IndexOfElementSize(elementSize);
    if (index < 0) return 0;
    int32_t count = 0;
    for (const ThreadCache* cache = s_caches; cache != nullptr; cache = cache->next) {
        count += cache->lists[index].count.load(std::memory_order_relaxed);
    }
    return count;
}

bool CacheAdopt(ThreadCache* cache)
{
    if (cache->state != kCacheUnused) return cache->state == kCacheLive;
    {
        MutexLock lock(s_registryMutex);
        cache->next = s_caches;
        s_caches = cache;
    }
    // Its destructor is registered with the thread's end on this first use
    // (the C library records it on its own heap, not through the manager).
    static thread_local CacheRelease t_release;
    t_release.cache = cache;
    cache->state = kCacheLive;
    return true;
}

void* CacheRefill(ThreadCache* cache, int index, bool clear, bool report)
{
    CBucketBase* pool = SharedPool(index);
    ThreadCache::List& list = cache->lists[index];
    if (!CacheAdopt(cache) || pool->TakeBatch(&list.head, CacheBatch(index), list.count) == 0) {
        // The pool itself, which makes a page when it has none left.
        return pool->TakeElement(clear, report);
    }
    void* element = CachePop(list, index);
    if (clear) std::memset(element, 0, static_cast<size_t>(kSharedElementSizes[index]));
    return element;
}

void CacheSpill(ThreadCache* cache, int index) { GiveBack(cache->lists[index], index, CacheBatch(index)); }

}  // namespace memory_internal
