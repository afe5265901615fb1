#include "platform/kernel/heap.h"

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

#include <cstdint>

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
