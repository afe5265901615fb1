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

// Readies the heap for one large block that a library is about to ask for
// and fill whole, such as a graphics driver's zero-filled storage for a big
// texture: the block comes from the heap's top, whose memory is first marked
// to be backed by huge pages where the system allows, so the fill faults in a
// few dozen pages instead of tens of thousands; the block's pages are
// faulted in before Begin returns, on several threads at once, so that the
// fill only writes memory that is already there. Heap_EndLargeBlock, called
// after the library's request whatever Begin returned, puts back the setting
// that routes the block there; the heap keeps its freed top from then on, as
// Heap_KeepFreedMemory has it keep it. Returns false for a block below some MiB or
// where the C library, the system or a setting the environment makes for the
// C library stands in the way; the block then comes as it would have.
bool Heap_BeginLargeBlock(size_t bytes);
void Heap_EndLargeBlock();

// The same readying begun ahead, for a block that a library will ask for
// later on this thread: the heap's top is taken and marked now and its pages
// are faulted in on other threads while the caller goes on (growing the heap
// or mapping memory without waiting for them), so that a
// Heap_BeginLargeBlock of the same size only waits for what is left of that.
// One block at a time: a block prepared before and not yet begun is dropped,
// as Heap_DropPreparedBlock drops it, its memory going back to the heap's
// free memory; a Begin of another size leaves it. Returns false where Begin
// would.
bool Heap_PrepareLargeBlock(size_t bytes);
void Heap_DropPreparedBlock();
