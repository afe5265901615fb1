// The allocator behind every runner allocation, the global new and delete included.
//
// Small requests come from fixed-size block pools, one per size class; larger
// ones from the C heap behind a 32-byte tracking header. Every request names
// the source file and line it came from.
//
// Every block handed out can be recognised from its address: a pool block
// through the page table of the pools, a large block through its header. A
// pointer that is neither is reported on the debug console and left alone;
// reallocating one stops the process with a breakpoint trap.
#pragma once

#include <cstddef>
#include <cstdint>

class CBucketBase;

class MemoryManager {
public:
    using StatsCallback = void (*)(void* context, const char* key, int64_t value);

    static void* Alloc(uint64_t size, const char* file, int line, bool clear);
    // Zero-filled; null for size 0 (the global new asks for at least 1 byte).
    static void* New(uint64_t size);
    static void* NewEx(uint64_t size, int unused);
    static void Free(void* block);
    static void FreeSized(void* block, size_t size);
    // A null block is allocated zero-filled; size 0 frees the block and gives
    // null; any other size that differs from the block's moves it, and bytes
    // beyond the old size are zero.
    static void* ReAlloc(void* block, uint64_t size, const char* file, int line);
    static void* ReAllocInPlace(void** block, uint64_t size, const char* file, int line);
    // alignment: a power of two. The block is freed with Free.
    static void* AllocAligned(uint64_t size, int alignment, const char* file, int line, bool clear);
    // True for large blocks, aligned ones included; false for null and pool blocks.
    static bool IsOwnBlock(const void* block);
    // Callback keys "totalUsed", "free" and "peakUsage", each only when not 0;
    // unless quiet, the same figures go to the output console.
    static void GetStats(StatsCallback callback, void* context, bool quiet);
    // Enables the pools; every allocation before it is a large block.
    static void Init();
    static void NextFrame();
    static void ReportStats(int level, const char* title);
    static void Track(int pageSize, int elementSize);
    static uint64_t GetPoolFreeBytes();

    // As Alloc, but a failure gives null without a report.
    static void* TryAlloc(uint64_t size, const char* file, int line, bool clear);
    // Writes the totals and hands "Memory allocation failed" to Error_Show,
    // which throws once the game is loaded; otherwise ends the process with
    // exit code 1, since callers do not check for null.
    [[noreturn]] static void ReportAllocFailure(uint64_t size);

    // The page table of the shared pools. RegisterPage is false when the table
    // cannot grow; FindPool is null for addresses outside every shared page.
    static bool RegisterPage(const void* first, const void* last);
    static CBucketBase* FindPool(const void* address);

    // The three figures of the memory totals: bytes in use, free bytes in the
    // pools, and the peak of large-block bytes.
    static void GetTotals(int64_t* used, int64_t* free, int64_t* peak);
    // Bytes held in large blocks now; the statistics report only their peak.
    static uint64_t LargeBlockBytes();
    static uint32_t FrameCount();
    // The private pools whose free elements count as free memory in the totals.
    static void RegisterFramePool(const CBucketBase* pool);
    static void RegisterValueCellPool(const CBucketBase* pool);
};

#define MM_Alloc(size) MemoryManager::Alloc((size), __FILE__, __LINE__, false)
#define MM_AllocClear(size) MemoryManager::Alloc((size), __FILE__, __LINE__, true)
#define MM_ReAlloc(block, size) MemoryManager::ReAlloc((block), (size), __FILE__, __LINE__)
#define MM_Free(block) MemoryManager::Free(block)
