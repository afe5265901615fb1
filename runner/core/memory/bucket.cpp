#include "runner/core/memory/bucket.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/memory/memory_poison.h"
#include "runner/core/memory/memory_thread_cache.h"
#include "runner/core/mutex.h"

namespace {

std::atomic<bool> s_corruptionSeen{false};

// Page words and free-list links are read and written bytewise: a block handed
// to Free may be misaligned when it is not what it claims to be.
void* ReadWord(const void* at)
{
    void* word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void WriteWord(void* at, const void* word) { std::memcpy(at, &word, sizeof word); }

// The counts change only under the pool lock, so a plain read-modify-write
// suffices; they are atomic for the readers that do not take the lock.
void AddTo(std::atomic<int32_t>& count, int32_t delta)
{
    count.store(count.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

}  // namespace

bool CBucketBase::CorruptionSeen() { return s_corruptionSeen.load(); }

void CBucketBase::ReadCounts(int32_t* inUse, int32_t* free) const
{
    if (!m_shared) {
        *inUse = m_inUseCount.load(std::memory_order_relaxed);
        *free = m_freeCount.load(std::memory_order_relaxed);
        return;
    }
    // The registry, then the pool: the order every reader of the caches keeps.
    MutexLock registry(memory_internal::CacheRegistryMutex());
    MutexLock lock(m_mutex);
    const int32_t cached = memory_internal::CachedElements(m_elementSize);
    *inUse = m_inUseCount.load(std::memory_order_relaxed) - cached;
    *free = m_freeCount.load(std::memory_order_relaxed) + cached;
}

void CBucketBase::Reset()
{
    m_pPages = nullptr;
    m_pFreeList = nullptr;
    m_pCarve = nullptr;
    m_pCarveLow = nullptr;
    m_inUseCount.store(0);
    m_freeCount.store(0);
}

bool CBucketBase::IsElementOf(const void* page, const void* block) const
{
    const auto size = static_cast<uintptr_t>(m_elementSize);
    const auto first = (reinterpret_cast<uintptr_t>(page) + kPageHeaderBytes + size) & ~(size - 1);
    const uintptr_t end = first + static_cast<uintptr_t>(m_pageSize / m_elementSize - 1) * size;
    const auto address = reinterpret_cast<uintptr_t>(block);
    return address >= first && address < end && ((address - first) & (size - 1)) == 0;
}

bool CBucketBase::InElementArea(const void* block) const
{
    const auto address = reinterpret_cast<uintptr_t>(block);
    for (const void* page = m_pPages; page != nullptr; page = ReadWord(page)) {
        const uintptr_t start = reinterpret_cast<uintptr_t>(page) + kPageHeaderBytes;
        if (address >= start && address < start + static_cast<uintptr_t>(m_pageSize)) return true;
    }
    return false;
}

bool CBucketBase::OwnsElement(const void* block) const
{
    for (const void* page = m_pPages; page != nullptr; page = ReadWord(page)) {
        if (IsElementOf(page, block)) return true;
    }
    return false;
}

void CBucketBase::Push(void* element)
{
    WriteWord(element, m_pFreeList);
    memory_poison::Poison(element, m_elementSize);
    m_pFreeList = element;
}

void* CBucketBase::Pop()
{
    void* element = m_pFreeList;
    memory_poison::Unpoison(element, m_elementSize);
    m_pFreeList = ReadWord(element);
    return element;
}

char* CBucketBase::MakePage()
{
    const uint64_t bytes = PageBytes();
    if (!m_shared) MemoryManager::Track(m_pageSize, m_elementSize);
    auto* page = static_cast<char*>(MemoryManager::TryAlloc(bytes, __FILE__, __LINE__, false));
    if (page == nullptr) return nullptr;
    WriteWord(page, nullptr);
    WriteWord(page + 8, this);
    if (m_shared && !MemoryManager::RegisterPage(page, page + bytes - 1)) {
        MemoryManager::Free(page);
        return nullptr;
    }
    return page;
}

void CBucketBase::AddPage(char* page)
{
    // Two threads may each have made a page: what the older one has not
    // handed out yet goes on the free list, lowest first as it would have.
    if (m_pCarve != nullptr) {
        for (char* element = m_pCarveLow; element <= m_pCarve; element += m_elementSize) {
            memory_poison::Unpoison(element, m_elementSize);
            Push(element);
        }
        m_pCarve = nullptr;
    }
    WriteWord(page, m_pPages);
    m_pPages = page;
    const auto size = static_cast<uintptr_t>(m_elementSize);
    auto* first = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(page) + kPageHeaderBytes + size) & ~(size - 1));
    const int count = m_pageSize / m_elementSize - 1;
    memory_poison::Poison(first, static_cast<size_t>(count) * size);
    m_pCarveLow = first;
    m_pCarve = first + static_cast<size_t>(count - 1) * size;
    AddTo(m_freeCount, count);
}

void* CBucketBase::Carve()
{
    char* element = m_pCarve;
    memory_poison::Unpoison(element, m_elementSize);
    m_pCarve = element == m_pCarveLow ? nullptr : element - m_elementSize;
    return element;
}

void* CBucketBase::TakeElement(bool clear, bool report)
{
    for (;;) {
        void* element = nullptr;
        {
            MutexLock lock(m_mutex);
            if (m_pFreeList != nullptr || m_pCarve != nullptr) {
                element = m_pFreeList != nullptr ? Pop() : Carve();
                AddTo(m_freeCount, -1);
                AddTo(m_inUseCount, 1);
            }
        }
        if (element != nullptr) {
            if (clear) std::memset(element, 0, m_elementSize);
            return element;
        }
        // The page is made without the pool's lock: making it takes the
        // manager's global lock, and no path may hold both.
        char* page = MakePage();
        if (page == nullptr) {
            if (report) MemoryManager::ReportAllocFailure(PageBytes());
            return nullptr;
        }
        MutexLock lock(m_mutex);
        AddPage(page);
    }
}

int CBucketBase::TakeBatch(void** list, int want, std::atomic<int32_t>& cached)
{
    MutexLock lock(m_mutex);
    // Linked at the tail, so the list hands them out in the order taken.
    void** tail = list;
    int taken = 0;
    while (taken < want && (m_pFreeList != nullptr || m_pCarve != nullptr)) {
        void* element = m_pFreeList != nullptr ? Pop() : Carve();
        WriteWord(tail, element);
        tail = static_cast<void**>(element);
        ++taken;
    }
    WriteWord(tail, nullptr);
    if (taken == 0) return 0;
    // They stay marked free while they wait in the cache.
    for (void* element = ReadWord(list); element != nullptr;) {
        void* next = ReadWord(element);
        memory_poison::Poison(element, m_elementSize);
        element = next;
    }
    AddTo(m_freeCount, -taken);
    AddTo(m_inUseCount, taken);
    AddTo(cached, taken);
    return taken;
}

void CBucketBase::GiveBatch(void* first, void* last, int count, std::atomic<int32_t>& cached)
{
    MutexLock lock(m_mutex);
    memory_poison::Unpoison(last, sizeof(void*));
    WriteWord(last, m_pFreeList);
    memory_poison::Poison(last, sizeof(void*));
    m_pFreeList = first;
    AddTo(m_freeCount, count);
    AddTo(m_inUseCount, -count);
    AddTo(cached, -count);
}

bool CBucketBase::ReturnElement(void* block)
{
    bool alreadyFree = false;
    {
        MutexLock lock(m_mutex);
        if (!m_shared && !OwnsElement(block)) return false;
        // Only the sanitized build can tell: there a free element is poisoned.
        alreadyFree = memory_poison::IsPoisoned(block);
        if (!alreadyFree) {
            Push(block);
            AddTo(m_freeCount, 1);
            AddTo(m_inUseCount, -1);
        }
    }
    if (alreadyFree) g_DebugConsole->Output("MemoryManager::Free: block %p is already free; not freed again\n", block);
    return true;
}

void CBucketBase::CheckFreeList()
{
    MutexLock lock(m_mutex);
    for (void* element = m_pFreeList; element != nullptr;) {
        if (!InElementArea(element)) {
            s_corruptionSeen.store(true);
            g_DebugConsole->Output("Heap corruption: free block %p lies outside every page of its pool\n", element);
            std::abort();
        }
        memory_poison::Unpoison(element, sizeof(void*));
        void* next = ReadWord(element);
        memory_poison::Poison(element, sizeof(void*));
        element = next;
    }
}
