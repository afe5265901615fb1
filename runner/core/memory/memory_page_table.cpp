// The page table: every page of the shared pools as an address range, sorted,
// so that a block's pool is found from its address with a binary search.
#include <cstdlib>
#include <cstring>

#include "runner/core/memory/memory_internal.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/mutex.h"

namespace memory_internal {

namespace {

constexpr int32_t kInitialCapacity = 16;

// On the C heap, not the manager's: it is consulted by every free.
PageRange* s_pages = nullptr;
int32_t s_count = 0;
int32_t s_capacity = 0;

bool Grow()
{
    const int32_t capacity = s_capacity * 3 / 2;
    void* grown = std::realloc(s_pages, static_cast<size_t>(capacity) * sizeof(PageRange));
    if (grown == nullptr) return false;
    s_pages = static_cast<PageRange*>(grown);
    s_capacity = capacity;
    return true;
}

}  // namespace

bool CreatePageTable()
{
    if (s_pages != nullptr) return true;
    s_pages = static_cast<PageRange*>(std::malloc(kInitialCapacity * sizeof(PageRange)));
    if (s_pages == nullptr) return false;
    s_capacity = kInitialCapacity;
    s_count = 0;
    return true;
}

CBucketBase* FindPage(const void* address, PageRange* page)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    MutexLock lock(GlobalMutex());
    if (s_pages == nullptr) return nullptr;
    // The last page whose first byte is not above the address.
    int32_t low = 0;
    int32_t high = s_count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (s_pages[middle].first <= at)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0 || at > s_pages[low - 1].last) return nullptr;
    *page = s_pages[low - 1];
    CBucketBase* pool;
    std::memcpy(&pool, reinterpret_cast<const char*>(page->first) + sizeof(void*), sizeof pool);
    return pool;
}

}  // namespace memory_internal

using namespace memory_internal;

bool MemoryManager::RegisterPage(const void* first, const void* last)
{
    const PageRange range{reinterpret_cast<uintptr_t>(first), reinterpret_cast<uintptr_t>(last)};
    MutexLock lock(GlobalMutex());
    if (!CreatePageTable()) return false;
    if (s_count + 1 >= s_capacity && !Grow()) return false;
    int32_t slot = 0;
    while (slot < s_count && s_pages[slot].first <= range.first) ++slot;
    std::memmove(s_pages + slot + 1, s_pages + slot, static_cast<size_t>(s_count - slot) * sizeof(PageRange));
    s_pages[slot] = range;
    ++s_count;
    return true;
}

CBucketBase* MemoryManager::FindPool(const void* address)
{
    PageRange page;
    return FindPage(address, &page);
}
