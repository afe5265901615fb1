#include "platform/kernel/heap.h"

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

#include <cstdint>
#include <thread>
#include <vector>

namespace {

// The largest separate-mapping threshold the C library accepts on a 64-bit
// system; a frame's buffers stay well below it.
constexpr size_t kMapThreshold = size_t{32} << 20;
constexpr size_t kTrimThreshold = size_t{256} << 20;
// The C library's own count of separate mappings it may make.
constexpr int kMapCount = 65536;
constexpr size_t kHugePage = size_t{2} << 20;
// Below this a driver's block is a handful of huge pages at most.
constexpr size_t kLargeBlock = size_t{16} << 20;

// Linux 5.14's advice to fault a range in for writing, without touching it.
#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23
#endif

// The threads that fault a large block in, each a slice of it.
constexpr unsigned kFaultThreads = 4;

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
// Faults the pages of [begin, end) in (zero pages, as new memory is), its
// slices on several threads at once: the first touch of new memory is most
// of what a large zero fill costs, and spread over free cores it takes a
// fraction of the time the library's fill would take alone. Where the
// system lacks the advice, each page is written instead; `touch` writes them
// in any case. The advice holds the process's map lock while it faults, so
// that a thread growing the heap or mapping memory meanwhile waits for it;
// a write fault holds only its own region's lock.
void FaultIn(uintptr_t begin, uintptr_t end, bool touch)
{
    const auto one = [touch](uintptr_t from, uintptr_t to) {
        if (from >= to) return;
        // The advice wants a page-aligned start and writes nothing; the
        // writes stay within the block, whose first page it may share.
        const uintptr_t pageStart = from & ~uintptr_t{4095};
        if (!touch && madvise(reinterpret_cast<void*>(pageStart), to - pageStart, MADV_POPULATE_WRITE) == 0) return;
        for (uintptr_t at = from; at < to; at = (at & ~uintptr_t{4095}) + 4096)
            *reinterpret_cast<volatile char*>(at) = 0;
    };
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned threads = cores < 2 ? 1 : cores < kFaultThreads ? cores : kFaultThreads;
    if (threads == 1 || end - begin < threads * kHugePage) {
        one(begin, end);
        return;
    }
    // Slices meet on huge-page bounds, so no huge page is faulted twice.
    std::vector<std::thread> helpers;
    uintptr_t from = begin;
    for (unsigned i = 1; i < threads; ++i) {
        const uintptr_t to = (begin + (end - begin) / threads * i) & ~(kHugePage - 1);
        try {
            helpers.emplace_back(one, from, to);
        } catch (...) {
            one(from, to);
        }
        from = to;
    }
    one(from, end);
    for (std::thread& helper : helpers) helper.join();
}
#endif

bool SetInEnvironment(const char* variable, const char* tunable)
{
    if (std::getenv(variable) != nullptr) return true;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return tunables != nullptr && std::strstr(tunables, tunable) != nullptr;
}

// Whether a block of this size is readied at all; the heap then keeps its
// freed top and gives the next request no mapping of its own.
bool LargeBlockWanted(size_t bytes)
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    if (bytes < kLargeBlock || bytes > (size_t{1} << 31)) return false;
    if (SetInEnvironment("MALLOC_MMAP_MAX_", "glibc.malloc.mmap_max") ||
        SetInEnvironment("MALLOC_TRIM_THRESHOLD_", "glibc.malloc.trim_threshold") ||
        SetInEnvironment("MALLOC_TOP_PAD_", "glibc.malloc.top_pad"))
        return false;
    // The freed block must stay at the top for the library's request to
    // take, and that request must not get a mapping of its own.
    if (mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold)) != 1) return false;
    return mallopt(M_MMAP_MAX, 0) == 1;
#else
    (void)bytes;
    return false;
#endif
}

// Room for the block, for the small records the library makes before it,
// and for the alignment it asks: taken from the heap's top and marked for
// huge pages. Null where that fails. *faultEnd is the end of the block's
// pages from the one it starts in.
void* TakeMarkedTop(size_t bytes, uintptr_t* faultEnd)
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    const size_t room = bytes + 2 * kHugePage;
    void* top = std::malloc(room);
    if (top == nullptr) return nullptr;
    const auto begin = (reinterpret_cast<uintptr_t>(top) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<uintptr_t>(top) + room) & ~(kHugePage - 1);
    if (end <= begin || madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) != 0) {
        std::free(top);
        return nullptr;
    }
    const uintptr_t blockEnd = (begin + bytes + kHugePage - 1) & ~(kHugePage - 1);
    *faultEnd = blockEnd < end ? blockEnd : end;
    return top;
#else
    (void)bytes;
    (void)faultEnd;
    return nullptr;
#endif
}

// A block readied ahead: held until its Begin, its pages faulted in by the
// filler meanwhile. Touched by the preparing thread only.
struct PreparedBlock {
    size_t bytes = 0;
    void* held = nullptr;
    uintptr_t faultEnd = 0;
    std::thread filler;
};
// Never destroyed: a process that ends while the filler runs must not end
// it by the thread's destructor.
PreparedBlock& s_prepared = *new PreparedBlock;

// Waits for the filler and hands the held block back to the heap, where it
// is the largest free block: the next request of its size takes it. A block
// nobody takes gives its pages back to the system first.
void ReleasePrepared(bool taken)
{
    if (s_prepared.filler.joinable()) s_prepared.filler.join();
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    const auto begin = (reinterpret_cast<uintptr_t>(s_prepared.held) + kHugePage - 1) & ~(kHugePage - 1);
    if (!taken && s_prepared.faultEnd > begin)
        madvise(reinterpret_cast<void*>(begin), s_prepared.faultEnd - begin, MADV_DONTNEED);
#else
    (void)taken;
#endif
    std::free(s_prepared.held);
    s_prepared.held = nullptr;
    s_prepared.bytes = 0;
    s_prepared.faultEnd = 0;
}

}  // namespace

HeapSettings Heap_KeepFreedMemory()
{
    HeapSettings set{};
#if defined(__GLIBC__)
    // Setting either also stops the library from moving both by itself as
    // blocks come and go.
    if (!SetInEnvironment("MALLOC_MMAP_THRESHOLD_", "glibc.malloc.mmap_threshold") &&
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMapThreshold)) == 1)
        set.mapThreshold = kMapThreshold;
    if (!SetInEnvironment("MALLOC_TRIM_THRESHOLD_", "glibc.malloc.trim_threshold") &&
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold)) == 1)
        set.trimThreshold = kTrimThreshold;
#endif
    return set;
}

bool Heap_BeginLargeBlock(size_t bytes)
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    // A block of another size leaves the prepared one waiting for its own.
    const bool prepared = s_prepared.held != nullptr && s_prepared.bytes == bytes;
    if (!LargeBlockWanted(bytes)) {
        if (prepared) ReleasePrepared(false);
        return false;
    }
    if (prepared) {
        ReleasePrepared(true);
        return true;
    }
    uintptr_t faultEnd = 0;
    void* top = TakeMarkedTop(bytes, &faultEnd);
    if (top == nullptr) {
        Heap_EndLargeBlock();
        return false;
    }
    // The block's pages, faulted in now, are there when the library fills it.
    FaultIn(reinterpret_cast<uintptr_t>(top), faultEnd, false);
    std::free(top);
    return true;
#else
    (void)bytes;
    return false;
#endif
}

bool Heap_PrepareLargeBlock(size_t bytes)
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    Heap_DropPreparedBlock();
    const bool wanted = LargeBlockWanted(bytes);
    // Held from here on, so nothing else takes it: whatever the caller asks
    // for meanwhile is put after it or in the heap's free memory.
    uintptr_t faultEnd = 0;
    void* top = wanted ? TakeMarkedTop(bytes, &faultEnd) : nullptr;
    Heap_EndLargeBlock();
    if (top == nullptr) return false;
    s_prepared.bytes = bytes;
    s_prepared.held = top;
    s_prepared.faultEnd = faultEnd;
    // Written page by page: the caller goes on growing the heap and mapping
    // memory, which the advice would hold up.
    try {
        s_prepared.filler = std::thread(FaultIn, reinterpret_cast<uintptr_t>(top), faultEnd, true);
    } catch (...) {
        // Without a thread the pages are faulted in as the library fills them.
    }
    return true;
#else
    (void)bytes;
    return false;
#endif
}

void Heap_DropPreparedBlock()
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    if (s_prepared.held != nullptr) ReleasePrepared(false);
#endif
}

void Heap_EndLargeBlock()
{
#if defined(__GLIBC__)
    if (!SetInEnvironment("MALLOC_MMAP_MAX_", "glibc.malloc.mmap_max")) mallopt(M_MMAP_MAX, kMapCount);
#endif
}
