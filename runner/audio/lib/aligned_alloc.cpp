// Aligned, zeroed blocks; the address the allocator gave sits in the 8 bytes
// before the block.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runner/audio/lib/al.h"

void* AlignedAlloc(size_t size, size_t alignment)
{
    if (size == 0) return nullptr;
    void* raw = std::calloc(1, size + alignment + 8);
    if (raw == nullptr) return nullptr;
    uintptr_t block = reinterpret_cast<uintptr_t>(raw) + 8;
    if (alignment > 1) block = (block + alignment - 1) / alignment * alignment;
    std::memcpy(reinterpret_cast<void*>(block - 8), &raw, sizeof(raw));
    return reinterpret_cast<void*>(block);
}

void AlignedFree(void* block)
{
    if (block == nullptr) return;
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<char*>(block) - 8, sizeof(raw));
    std::free(raw);
}
