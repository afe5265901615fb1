// Sanitizer marks for memory the manager recycles itself.
//
// In the sanitized build a pool element on a free list is poisoned, so that a
// use after free inside a pool is still caught; the manager unpoisons what it
// must read itself. In other builds these do nothing.
//
// The inline forms are the runner's own. Each build's set lives in a
// namespace of its own, so code compiled without the sanitizer flags (the
// test programs, whose objects the two builds share) never lends the runner
// its empty set; such code asks through the out-of-line functions below,
// which answer as the runner was built.
#pragma once

#include <cstddef>

#if defined(CORVELLAN_SANITIZED)
#include <sanitizer/asan_interface.h>
#endif

namespace memory_poison {

#if defined(CORVELLAN_SANITIZED)
inline namespace marked {
inline void Poison(const void* bytes, size_t count) { ASAN_POISON_MEMORY_REGION(bytes, count); }
inline void Unpoison(const void* bytes, size_t count) { ASAN_UNPOISON_MEMORY_REGION(bytes, count); }
inline bool IsPoisoned(const void* byte) { return __asan_address_is_poisoned(byte) != 0; }
// False when any of the bytes may not be read: a heap redzone, freed memory, a
// poisoned element.
inline bool IsReadable(const void* bytes, size_t count)
{
    return __asan_region_is_poisoned(const_cast<void*>(bytes), count) == nullptr;
}
}  // namespace marked
#else
inline namespace unmarked {
inline void Poison(const void*, size_t) {}
inline void Unpoison(const void*, size_t) {}
inline bool IsPoisoned(const void*) { return false; }
inline bool IsReadable(const void*, size_t) { return true; }
}  // namespace unmarked
#endif

// Whether the runner was built with the address sanitizer and marks its pools.
bool Enabled();
// IsPoisoned and Unpoison as the runner's build does them.
bool RunnerIsPoisoned(const void* byte);
void RunnerUnpoison(const void* bytes, size_t count);

}  // namespace memory_poison
