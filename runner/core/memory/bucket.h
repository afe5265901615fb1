// Fixed-size block pools.
//
// A pool hands out equal elements carved from large pages. A page starts with
// two words (the previous page of the pool, the owning pool); its elements
// follow, each aligned to its own size. Pages are never given back: freed
// elements go on the pool's free list, whose link lives in an element's first
// 8 bytes.
//
// Shared pools (flag 1) are the memory manager's size classes: their pages are
// registered in the manager's page table, so a block can be traced back to its
// pool from its address alone. The manager keeps a short list of each shared
// pool's free elements per thread (memory_thread_cache.h), taken from and
// given back to the free list in batches; the pool's counts include them.
//
// A new page is not walked when it is made: its elements are handed out from
// its top down as they are first asked for, after the free list, which is the
// order pushing them all on the list would give. Parts of a page never asked
// for are never touched, so they cost no memory. Private pools (flag 0) belong to one owner, are
// not registered, and check that a block lies in one of their own pages before
// they take it back.
#pragma once

#include <atomic>
#include <cstdint>

#include "runner/core/mutex.h"

class CBucketBase {
public:
    virtual void Init() = 0;
    virtual void Check() = 0;
    virtual int ElementSize() const = 0;
    virtual bool Free(void* block) = 0;

    // A shared pool's elements held in the threads' caches count as free.
    int32_t InUseCount() const
    {
        int32_t inUse = 0;
        int32_t free = 0;
        ReadCounts(&inUse, &free);
        return inUse;
    }
    int32_t FreeCount() const
    {
        int32_t inUse = 0;
        int32_t free = 0;
        ReadCounts(&inUse, &free);
        return free;
    }
    uint64_t FreeBytes() const { return static_cast<uint64_t>(FreeCount()) * m_elementSize; }
    int PageSize() const { return m_pageSize; }
    // ElementSize without the virtual call.
    int ElementBytes() const { return m_elementSize; }
    // Bytes of one page allocation: the two link words, the elements and the
    // slack that lets the first element be aligned.
    uint64_t PageBytes() const { return static_cast<uint64_t>(m_pageSize) + m_elementSize + kPageHeaderBytes; }
    // True when block is the start of an element slot of the given page of this pool.
    bool IsElementOf(const void* page, const void* block) const;

    // Set once a free-list check has found an entry outside every page.
    static bool CorruptionSeen();

    static constexpr int kPageHeaderBytes = 16;

    // The pool's own element and free-list operations, each under its lock.
    // Take is null only when a page could not be made and report is false;
    // Return is false when a private pool does not own the block.
    void* TakeElement(bool clear, bool report);
    bool ReturnElement(void* block);

    // For the memory manager's thread caches. TakeBatch moves up to `want`
    // elements onto *list, linked through their first words in the order the
    // pool would have handed them out, and 0 when the pool needs a new page;
    // GiveBatch puts `count` linked elements, first to last, back at the head
    // of the free list. Each moves the count of elements it carries into or
    // out of `cached` under the pool's lock, so that a reader holding that
    // lock sees every element counted once.
    int TakeBatch(void** list, int want, std::atomic<int32_t>& cached);
    void GiveBatch(void* first, void* last, int count, std::atomic<int32_t>& cached);

protected:
    constexpr CBucketBase(int elementSize, int pageSize, bool shared)
        : m_elementSize(elementSize), m_pageSize(pageSize), m_shared(shared)
    {}
    ~CBucketBase() = default;

    void Reset();
    void CheckFreeList();

private:
    void ReadCounts(int32_t* inUse, int32_t* free) const;
    char* MakePage();
    void AddPage(char* page);
    bool OwnsElement(const void* block) const;
    bool InElementArea(const void* block) const;
    void Push(void* element);
    void* Pop();
    void* Carve();

    void* m_pPages = nullptr;
    void* m_pFreeList = nullptr;
    // The newest page's next element never handed out (null: none left) and
    // its first element, the last to go.
    char* m_pCarve = nullptr;
    char* m_pCarveLow = nullptr;
    // Changed under the pool's lock; atomic so that a private pool's
    // statistics can read them without it. A shared pool counts the elements
    // its threads' caches hold as in use here.
    std::atomic<int32_t> m_inUseCount{0};
    std::atomic<int32_t> m_freeCount{0};
    mutable Mutex m_mutex{"BucketMutex"};
    const int m_elementSize;
    const int m_pageSize;
    const bool m_shared;
};

template <int ElementSizeBytes, int PageSizeBytes, int Flag>
class CBucket final : public CBucketBase {
    static_assert(ElementSizeBytes >= 8 && (ElementSizeBytes & (ElementSizeBytes - 1)) == 0,
                  "elements hold the free-list link and are aligned to their size");
    static_assert(PageSizeBytes / ElementSizeBytes >= 2, "a page holds at least one element");
    // A shared page must be a large block itself, or the page table would hold
    // pages nested in other pages.
    static_assert(Flag == 0 || PageSizeBytes + ElementSizeBytes + kPageHeaderBytes > 16384,
                  "shared pages are large blocks");

public:
    constexpr CBucket() : CBucketBase(ElementSizeBytes, PageSizeBytes, Flag != 0) {}

    static constexpr int kElementsPerPage = PageSizeBytes / ElementSizeBytes - 1;

    void Init() override { Reset(); }
    void Check() override { CheckFreeList(); }
    int ElementSize() const override { return ElementSizeBytes; }
    bool Free(void* block) override { return ReturnElement(block); }

    // Null only when a page could not be made and report is false; with report
    // set, a failure goes through the manager's allocation-failure report.
    void* Alloc(bool clear, bool report = true) { return TakeElement(clear, report); }
};
