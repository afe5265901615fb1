// Temporary: plain C heap blocks until the pooled manager lands.
#include "runner/core/memory_manager.h"

#include <cstdlib>
#include <cstring>

// A zero size yields null without touching the heap, and Free accepts that null because std::free
// ignores it. The file and line go unused here.
void* MemoryManager::Alloc(uint64_t size, const char*, int, bool clear)
{
    if (size == 0) return nullptr;
    // calloc hands back zeroed bytes while malloc leaves them indeterminate, so only a caller that
    // passed clear may read before writing.
    return clear ? std::calloc(1, size) : std::malloc(size);
}
// Asks for clear, so blocks from New and NewEx start as zeroes.
void* MemoryManager::New(uint64_t size) { return Alloc(size, __FILE__, __LINE__, true); }
void* MemoryManager::NewEx(uint64_t size, int) { return New(size); }
void MemoryManager::Free(void* block) { std::free(block); }
void MemoryManager::FreeSized(void* block, size_t) { std::free(block); }
void* MemoryManager::ReAlloc(void* block, uint64_t size, const char*, int) { return std::realloc(block, size); }
void* MemoryManager::ReAllocInPlace(void** block, uint64_t size, const char* f, int l) { return *block = ReAlloc(*block, size, f, l); }
void* MemoryManager::AllocAligned(uint64_t, int, const char*, int, bool) { return nullptr; }
bool MemoryManager::IsOwnBlock(const void*) { return false; }
void MemoryManager::GetStats(StatsCallback, void*, bool) {}
void MemoryManager::Init() {}
void MemoryManager::NextFrame() {}
void MemoryManager::ReportStats(int, const char*) {}
void MemoryManager::Track(int, int) {}
uint64_t MemoryManager::GetPoolFreeBytes() { return 0; }
