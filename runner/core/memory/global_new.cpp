// The global new and delete, routed through the memory manager.
//
// new always hands out zero-filled memory: runner code relies on it. A failed
// request has already been reported by the manager (which throws once the game
// is loaded and ends the process before that); std::bad_alloc only covers the
// forms the manager does not report.
#include <climits>
#include <cstddef>
#include <new>

#include "runner/core/memory/memory_manager.h"

// Referenced by the memory manager, so that linking the manager links this file.
extern const char g_GlobalNewAnchor = 0;

namespace {

// new must give a distinct block even for 0 bytes; the manager gives null.
std::size_t AtLeastOne(std::size_t size) { return size == 0 ? 1 : size; }

void* NewBlock(std::size_t size)
{
    void* block = MemoryManager::New(AtLeastOne(size));
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* NewBlockNoThrow(std::size_t size) noexcept
{
    return MemoryManager::TryAlloc(AtLeastOne(size), __FILE__, __LINE__, true);
}

void* NewAligned(std::size_t size, std::align_val_t alignment) noexcept
{
    const auto bytes = static_cast<std::size_t>(alignment);
    if (bytes > static_cast<std::size_t>(INT_MAX)) return nullptr;
    return MemoryManager::AllocAligned(AtLeastOne(size), static_cast<int>(bytes), __FILE__, __LINE__, true);
}

void* NewAlignedOrThrow(std::size_t size, std::align_val_t alignment)
{
    void* block = NewAligned(size, alignment);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(std::size_t size) { return NewBlock(size); }
void* operator new[](std::size_t size) { return NewBlock(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return NewBlockNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return NewBlockNoThrow(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return NewAlignedOrThrow(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return NewAlignedOrThrow(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewAligned(size, alignment);
}

void operator delete(void* block) noexcept { MemoryManager::Free(block); }
void operator delete[](void* block) noexcept { MemoryManager::Free(block); }
void operator delete(void* block, std::size_t size) noexcept { MemoryManager::FreeSized(block, size); }
void operator delete[](void* block, std::size_t size) noexcept { MemoryManager::FreeSized(block, size); }
void operator delete(void* block, const std::nothrow_t&) noexcept { MemoryManager::Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { MemoryManager::Free(block); }
// Aligned blocks carry their own marker, so Free finds their underlying block.
void operator delete(void* block, std::align_val_t) noexcept { MemoryManager::Free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { MemoryManager::Free(block); }
void operator delete(void* block, std::size_t size, std::align_val_t) noexcept
{
    MemoryManager::FreeSized(block, size);
}
void operator delete[](void* block, std::size_t size, std::align_val_t) noexcept
{
    MemoryManager::FreeSized(block, size);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { MemoryManager::Free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { MemoryManager::Free(block); }
