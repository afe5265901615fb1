// The allocator behind every runner allocation, the global new and delete included.
//
// Small requests come from fixed-size block pools, one per size class; larger
// ones from the C heap behind a 32-byte tracking header. Every request names
// the source file and line it came from.
#pragma once

#include <cstddef>
#include <cstdint>

class MemoryManager {
public:
    using StatsCallback = void (*)(void* context, const char* key, int64_t value);

    static void* Alloc(uint64_t size, const char* file, int line, bool clear);
    static void* New(uint64_t size);
    static void* NewEx(uint64_t size, int unused);
    static void Free(void* block);
    static void FreeSized(void* block, size_t size);
    static void* ReAlloc(void* block, uint64_t size, const char* file, int line);
    static void* ReAllocInPlace(void** block, uint64_t size, const char* file, int line);
    static void* AllocAligned(uint64_t size, int alignment, const char* file, int line, bool clear);
    static bool IsOwnBlock(const void* block);
    static void GetStats(StatsCallback callback, void* context, bool quiet);
    static void Init();
    static void NextFrame();
    static void ReportStats(int level, const char* title);
    static void Track(int pageSize, int elementSize);
    static uint64_t GetPoolFreeBytes();
};

#define MM_Alloc(size) MemoryManager::Alloc((size), __FILE__, __LINE__, false)
#define MM_AllocClear(size) MemoryManager::Alloc((size), __FILE__, __LINE__, true)
#define MM_ReAlloc(block, size) MemoryManager::ReAlloc((block), (size), __FILE__, __LINE__)
#define MM_Free(block) MemoryManager::Free(block)
