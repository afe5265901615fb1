// Memory totals, statistics and the allocation-failure report.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/kernel/process.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/bucket.h"
#include "runner/core/memory/memory_internal.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/mutex.h"

using namespace memory_internal;

namespace {

std::atomic<const CBucketBase*> s_framePool{nullptr};
std::atomic<const CBucketBase*> s_valueCellPool{nullptr};

// Set while this thread reports a failure: the report allocates itself.
thread_local bool t_reportingFailure = false;

uint64_t FreeBytesOf(const std::atomic<const CBucketBase*>& slot)
{
    const CBucketBase* pool = slot.load(std::memory_order_acquire);
    return pool != nullptr ? pool->FreeBytes() : 0;
}

[[noreturn]] void EndProcess(const char* text)
{
    g_OutputConsole->Output("%s", text);
    std::fflush(nullptr);
    // No static destructors: they may allocate, and there is no memory left.
    std::_Exit(1);
}

}  // namespace

void MemoryManager::RegisterFramePool(const CBucketBase* pool) { s_framePool.store(pool, std::memory_order_release); }

void MemoryManager::RegisterValueCellPool(const CBucketBase* pool)
{
    s_valueCellPool.store(pool, std::memory_order_release);
}

// The counts are read without the pool locks (they are atomic): statistics
// are also taken while other threads hold pool locks and wait for the global
// lock, and the failure report runs wherever an allocation failed.
uint64_t MemoryManager::GetPoolFreeBytes()
{
    uint64_t bytes = FreeBytesOf(s_framePool);
    for (int i = 0; i < kSharedPoolCount; ++i) bytes += SharedPool(i)->FreeBytes();
    return bytes;
}

void MemoryManager::GetTotals(int64_t* used, int64_t* free, int64_t* peak)
{
    uint64_t largeBytes = 0;
    uint64_t largePeak = 0;
    {
        MutexLock lock(GlobalMutex());
        largeBytes = g_largeBytes;
        largePeak = g_largePeak;
    }
    const uint64_t poolFree = GetPoolFreeBytes() + FreeBytesOf(s_valueCellPool);
    // The C heap's own figure misses blocks of an allocator that replaces it
    // (the sanitizers' does); what the manager holds is a floor for it.
    const uint64_t heapInUse = std::max<uint64_t>(Process_HeapBytesInUse(), largeBytes);
    *used = static_cast<int64_t>(heapInUse > poolFree ? heapInUse - poolFree : 0);
    *free = static_cast<int64_t>(poolFree);
    *peak = static_cast<int64_t>(largePeak);
}

void MemoryManager::GetStats(StatsCallback callback, void* context, bool quiet)
{
    int64_t used = 0;
    int64_t free = 0;
    int64_t peak = 0;
    GetTotals(&used, &free, &peak);
    const struct {
        const char* key;
        const char* label;
        int64_t value;
    } figures[] = {
        {"totalUsed", "Total memory used", used},
        {"free", "Free memory", free},
        {"peakUsage", "Peak memory used", peak},
    };
    for (const auto& figure : figures) {
        if (figure.value == 0) continue;
        if (callback != nullptr) callback(context, figure.key, figure.value);
        if (quiet) continue;
        const float megabytes = static_cast<float>(figure.value) / 1024.0f / 1024.0f;
        g_OutputConsole->Output("%s = %lld (0x%08llx) bytes %.2fMB\n", figure.label,
                                static_cast<long long>(figure.value), static_cast<unsigned long long>(figure.value),
                                static_cast<double>(megabytes));
    }
}

void MemoryManager::ReportAllocFailure(uint64_t size)
{
    char text[1024];
    std::snprintf(text, sizeof text, "Memory allocation failed: Attempting to allocate %llu bytes\n",
                  static_cast<unsigned long long>(size));
    if (t_reportingFailure) EndProcess(text);
    struct ReportScope {
        ReportScope() { t_reportingFailure = true; }
        ~ReportScope() { t_reportingFailure = false; }
    } scope;

    GetStats(nullptr, nullptr, false);
    // Throws once the game is loaded.
    Error_Show("%s", text);
    // Back here before loading, or while errors are suppressed (where the text
    // was not written): the caller would get null, and callers do not check.
    EndProcess(g_ErrorsSuppressed ? text : "");
}
