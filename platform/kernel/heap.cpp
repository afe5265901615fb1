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
// system lacks the advice, each page is written instead.
void FaultIn(uintptr_t begin, uintptr_t end)
{
    const auto one = [](uintptr_t from, uintptr_t to) {
        if (from >= to) return;
        // The advice wants a page-aligned start and writes nothing; the
        // writes stay within the block, whose first page it may share.
        const uintptr_t pageStart = from & ~uintptr_t{4095};
        if (madvise(reinterpret_cast<void*>(pageStart), to - pageStart, MADV_POPULATE_WRITE) == 0) return;
        for (uintptr_t at = from; at < to; at = (at & ~uintptr_t{4095}) + 4096) *reinterpret_cast<volatile char*>(at) = 0;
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
    if (bytes < kLargeBlock || bytes > (size_t{1} << 31)) return false;
    if (SetInEnvironment("MALLOC_MMAP_MAX_", "glibc.malloc.mmap_max") ||
        SetInEnvironment("MALLOC_TRIM_THRESHOLD_", "glibc.malloc.trim_threshold") ||
        SetInEnvironment("MALLOC_TOP_PAD_", "glibc.malloc.top_pad"))
        return false;
    // The freed block must stay at the top for the library's request to
    // take, and that request must not get a mapping of its own.
    if (mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold)) != 1) return false;
    if (mallopt(M_MMAP_MAX, 0) != 1) return false;
    // Room for the block, for the small records the library makes before
    // it, and for the alignment it asks.
    const size_t room = bytes + 2 * kHugePage;
    void* top = std::malloc(room);
    if (top == nullptr) {
        Heap_EndLargeBlock();
        return false;
    }
    const auto begin = (reinterpret_cast<uintptr_t>(top) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<uintptr_t>(top) + room) & ~(kHugePage - 1);
    const bool marked = end > begin && madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) == 0;
    // The block's pages, from the one it starts in, faulted in now, are there
    // when the library fills it.
    const uintptr_t blockEnd = (begin + bytes + kHugePage - 1) & ~(kHugePage - 1);
    if (marked) FaultIn(reinterpret_cast<uintptr_t>(top), blockEnd < end ? blockEnd : end);
    std::free(top);
    return marked;
#else
    (void)bytes;
    return false;
#endif
}

void Heap_EndLargeBlock()
{
#if defined(__GLIBC__)
    if (!SetInEnvironment("MALLOC_MMAP_MAX_", "glibc.malloc.mmap_max")) mallopt(M_MMAP_MAX, kMapCount);
#endif
}
