// The page table: every page of the shared pools as an address range, sorted,
// so that a block's pool is found from its address with a binary search.
//
// Every free looks a block up here, from any thread, so the search takes no
// lock. Pages are only ever added, under the global lock, and the table is
// guarded by a sequence count instead: odd while an entry is being put in,
// raised again when it is done. A search that saw the count change while it
// read tries again. A search may thus read a table while it changes, but
// never one that has been freed: a table that grows is copied into a larger
// one, and the old one is kept, chained to its successor (the tables grow by
// half each time, so what is kept stays under twice the last table).
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runner/core/memory/memory_internal.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/mutex.h"

namespace memory_internal {

namespace {

constexpr int32_t kInitialCapacity = 16;

// A reader that finds the table changing waits a moment for the writer.
inline void WaitForWriter()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

struct Entry {
    std::atomic<uintptr_t> first;
    std::atomic<uintptr_t> last;
};

// A header, then `capacity` entries. On the C heap, not the manager's: it is
// consulted by every free.
struct Table {
    int32_t capacity;
    std::atomic<int32_t> count;
    Table* replaced;  // the smaller table this one replaced, kept for readers

    Entry* Entries() { return reinterpret_cast<Entry*>(this + 1); }
};

static_assert(sizeof(Table) % alignof(Entry) == 0);

std::atomic<Table*> s_table{nullptr};
std::atomic<uint32_t> s_sequence{0};

Table* MakeTable(int32_t capacity, Table* replaced)
{
    void* storage = std::malloc(sizeof(Table) + static_cast<size_t>(capacity) * sizeof(Entry));
    if (storage == nullptr) return nullptr;
    auto* table = new (storage) Table{capacity, {0}, replaced};
    for (int32_t i = 0; i < capacity; ++i) new (&table->Entries()[i]) Entry{{0}, {0}};
    return table;
}

// Under GlobalMutex, before the sequence count is raised: readers do not see
// the new table until it is published.
Table* Grow(Table* table)
{
    Table* grown = MakeTable(table->capacity * 3 / 2, table);
    if (grown == nullptr) return nullptr;
    const int32_t count = table->count.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < count; ++i) {
        grown->Entries()[i].first.store(table->Entries()[i].first.load(std::memory_order_relaxed),
                                        std::memory_order_relaxed);
        grown->Entries()[i].last.store(table->Entries()[i].last.load(std::memory_order_relaxed),
                                       std::memory_order_relaxed);
    }
    grown->count.store(count, std::memory_order_relaxed);
    return grown;
}

}  // namespace

bool CreatePageTable()
{
    if (s_table.load(std::memory_order_relaxed) != nullptr) return true;
    Table* table = MakeTable(kInitialCapacity, nullptr);
    if (table == nullptr) return false;
    s_table.store(table, std::memory_order_release);
    return true;
}

CBucketBase* FindPage(const void* address, PageRange* page)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    PageRange found{0, 0};
    for (;;) {
        const uint32_t sequence = s_sequence.load(std::memory_order_acquire);
        if ((sequence & 1) != 0) {
            WaitForWriter();
            continue;
        }
        Table* table = s_table.load(std::memory_order_acquire);
        if (table == nullptr) return nullptr;
        // The entries are read with acquire: a read that sees an entry being
        // written also sees the odd count before it, and the check below fails.
        Entry* entries = table->Entries();
        int32_t high = table->count.load(std::memory_order_acquire);
        if (high > table->capacity) high = table->capacity;
        // The last page whose first byte is not above the address.
        int32_t low = 0;
        while (low < high) {
            const int32_t middle = low + (high - low) / 2;
            if (entries[middle].first.load(std::memory_order_acquire) <= at)
                low = middle + 1;
            else
                high = middle;
        }
        found = PageRange{0, 0};
        if (low > 0) {
            found.first = entries[low - 1].first.load(std::memory_order_acquire);
            found.last = entries[low - 1].last.load(std::memory_order_acquire);
        }
        if (s_sequence.load(std::memory_order_relaxed) == sequence) break;
    }
    if (found.first == 0 || at < found.first || at > found.last) return nullptr;
    *page = found;
    // The page's second word names its pool; it was written before the page
    // was registered, and pages are never given back.
    CBucketBase* pool;
    std::memcpy(&pool, reinterpret_cast<const char*>(found.first) + sizeof(void*), sizeof pool);
    return pool;
}

}  // namespace memory_internal

using namespace memory_internal;

bool MemoryManager::RegisterPage(const void* first, const void* last)
{
    const auto from = reinterpret_cast<uintptr_t>(first);
    const auto to = reinterpret_cast<uintptr_t>(last);
    MutexLock lock(GlobalMutex());
    if (!CreatePageTable()) return false;
    Table* table = s_table.load(std::memory_order_relaxed);
    const int32_t count = table->count.load(std::memory_order_relaxed);
    Table* grown = nullptr;
    if (count + 1 >= table->capacity) {
        grown = Grow(table);
        if (grown == nullptr) return false;
    }
    int32_t slot = 0;
    while (slot < count && table->Entries()[slot].first.load(std::memory_order_relaxed) <= from) ++slot;

    // Odd while the table changes. The stores after it are releases, so a
    // reader that sees any of them also sees the odd count.
    const uint32_t sequence = s_sequence.load(std::memory_order_relaxed);
    s_sequence.store(sequence + 1, std::memory_order_relaxed);
    if (grown != nullptr) {
        s_table.store(grown, std::memory_order_release);
        table = grown;
    }
    Entry* entries = table->Entries();
    for (int32_t i = count; i > slot; --i) {
        entries[i].first.store(entries[i - 1].first.load(std::memory_order_relaxed), std::memory_order_release);
        entries[i].last.store(entries[i - 1].last.load(std::memory_order_relaxed), std::memory_order_release);
    }
    entries[slot].first.store(from, std::memory_order_release);
    entries[slot].last.store(to, std::memory_order_release);
    table->count.store(count + 1, std::memory_order_release);
    s_sequence.store(sequence + 2, std::memory_order_release);
    return true;
}

CBucketBase* MemoryManager::FindPool(const void* address)
{
    PageRange page;
    return FindPage(address, &page);
}
