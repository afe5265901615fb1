#include "platform/kernel/heap.h"

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The largest separate-mapping threshold the C library accepts on a 64-bit
// system; a frame's buffers stay well below it.
constexpr size_t kMapThreshold = size_t{32} << 20;
constexpr size_t kTrimThreshold = size_t{256} << 20;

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
