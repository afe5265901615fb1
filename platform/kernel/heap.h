// The C library's heap: how much freed memory the process keeps.
#pragma once

#include <cstddef>

struct HeapSettings {
    // Freed memory at the heap's top beyond this goes back to the system.
    size_t trimThreshold = 0;
    // Blocks this size and larger get memory of their own, which goes back
    // to the system when they are freed.
    size_t mapThreshold = 0;
};

// Sets the heap to keep freed memory for reuse: large enough thresholds
// that memory a frame frees (the graphics driver's per-frame scene and
// command memory included) is there for the next frame instead of going
// back to the system and being faulted in again. A
// setting the environment makes for the C library (MALLOC_TRIM_THRESHOLD_,
// MALLOC_MMAP_THRESHOLD_, or GLIBC_TUNABLES naming it) is left as it is.
// Returns what it set; zero where it left a setting or cannot set it.
HeapSettings Heap_KeepFreedMemory();
