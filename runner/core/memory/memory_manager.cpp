#include "runner/core/memory/memory_manager.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/kernel/process.h"
#include "runner/core/console.h"
#include "runner/core/memory/bucket.h"
#include "runner/core/memory/memory_internal.h"
#include "runner/core/memory/memory_poison.h"
#include "runner/core/memory/memory_thread_cache.h"
#include "runner/core/mutex.h"

namespace memory_internal {

uint64_t g_largeBytes = 0;
uint64_t g_largePeak = 0;

namespace {
// Constant-initialised with nothing to destroy: the global new runs before
// main and the global delete after the last static destructor.
constinit Mutex s_globalMutex{"MemoryManagerMutex"};
}  // namespace

Mutex& GlobalMutex() { return s_globalMutex; }

}  // namespace memory_internal

using namespace memory_internal;

// Defined beside the global new. This reference pulls that file out of the
// runner library wherever the manager is linked: otherwise a runtime linked
// ahead of the library that defines new itself (the sanitizers' does) would
// keep its own, and new would bypass the manager.
extern const char g_GlobalNewAnchor;
[[gnu::used]] static const char* const s_globalNewAnchor = &g_GlobalNewAnchor;

namespace {

// The large-block header: size (low and high halves) and two guards, in the
// 32 bytes before the block.
constexpr uint64_t kHeaderBytes = 32;
constexpr size_t kSizeLowAt = 8;
constexpr size_t kGuardLowAt = 12;
constexpr size_t kGuardHighAt = 16;
constexpr size_t kSizeHighAt = 28;
constexpr uint32_t kGuardLow = 0xdeadc0de;
constexpr uint32_t kGuardHigh = 0xbaadb00b;

// An aligned block moved by d bytes from its underlying block carries this
// marker and 0x80000000 + d in the 8 bytes before it.
constexpr uint32_t kAlignedMarker = 0x1234abcd;
constexpr uint32_t kAlignedFlag = 0x80000000u;

// No C heap serves more; refusing it up front keeps size + header from
// overflowing.
constexpr uint64_t kLargestRequest = PTRDIFF_MAX - kHeaderBytes;

constexpr int kStripeCount = 32;

// The shared size classes. Constant-initialised, so they exist before any
// static constructor can allocate.
constinit CBucket<8, 131072, 1> s_pool8;
constinit CBucket<16, 262144, 1> s_pool16;
constinit CBucket<32, 262144, 1> s_pool32;
constinit CBucket<64, 524288, 1> s_pool64;
constinit CBucket<128, 524288, 1> s_pool128;
constinit CBucket<256, 1048576, 1> s_pool256;
constinit CBucket<512, 2097152, 1> s_pool512;
constinit CBucket<16384, 262144, 1> s_pool16384;
constinit CBucketBase* const s_sharedPools[kSharedPoolCount] = {&s_pool8,   &s_pool16,  &s_pool32,  &s_pool64,
                                                                &s_pool128, &s_pool256, &s_pool512, &s_pool16384};

std::atomic<bool> s_poolsEnabled{false};
std::atomic<bool> s_poolsSetUp{false};
std::atomic<uint32_t> s_frameCount{0};

// "MemoryManagerReallocMutex", one per stripe of addresses, each on a cache
// line of its own so that threads freeing different blocks do not share one.
struct alignas(64) Stripe {
    Mutex mutex{"MemoryManagerReallocMutex"};
};
constinit Stripe s_stripes[kStripeCount];

uint32_t ReadU32(uintptr_t address)
{
    uint32_t word;
    std::memcpy(&word, reinterpret_cast<const void*>(address), sizeof word);
    return word;
}

void WriteU32(unsigned char* at, uint32_t word) { std::memcpy(at, &word, sizeof word); }

// Free and ReAlloc of one block are serialised by the stripe of its address,
// so two threads cannot release or move the same block at once.
Mutex& StripeOf(const void* block)
{
    const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block));
    return s_stripes[(((address >> 8) ^ address) * 7) & (kStripeCount - 1)].mutex;
}

bool SetUpPools()
{
    if (!s_poolsEnabled.load(std::memory_order_acquire)) return false;
    MutexLock lock(GlobalMutex());
    if (s_poolsSetUp.load(std::memory_order_relaxed)) return true;
    if (!CreatePageTable()) return false;
    for (CBucketBase* pool : s_sharedPools) pool->Init();
    s_poolsSetUp.store(true, std::memory_order_release);
    return true;
}

// The class of each request size up to 512, by (size - 1) / 8.
constexpr auto kClassBySize = [] {
    struct Table {
        uint8_t index[64];
    } table{};
    for (int slot = 0; slot < 64; ++slot) {
        const int size = slot * 8 + 8;
        int index = 0;
        while (kSharedElementSizes[index] < size) ++index;
        table.index[slot] = static_cast<uint8_t>(index);
    }
    return table;
}();

constinit thread_local ThreadCache t_cache{};

// Null when the size has no class (or the pools are not enabled yet).
void* PoolAlloc(uint64_t size, bool clear, bool report)
{
    if (!s_poolsSetUp.load(std::memory_order_acquire) && !SetUpPools()) return nullptr;
    int index;
    if (size <= 512)
        index = kClassBySize.index[(size - 1) >> 3];
    else if (size == 16384)
        index = kSharedPoolCount - 1;
    else
        return nullptr;
    // An unused or finished cache has empty lists.
    ThreadCache::List& list = t_cache.lists[index];
    if (list.head == nullptr) return CacheRefill(&t_cache, index, clear, report);
    void* element = CachePop(list, index);
    if (clear) std::memset(element, 0, static_cast<size_t>(kSharedElementSizes[index]));
    return element;
}

// FindPage through the pages this thread found last.
CBucketBase* FindPageOften(const void* block, PageRange* page)
{
    const auto address = reinterpret_cast<uintptr_t>(block);
    ThreadCache::Page& seen = t_cache.pages[(address >> 17) & 7];
    if (address >= seen.first && address <= seen.last && seen.pool != nullptr) {
        *page = PageRange{seen.first, seen.last};
        return seen.pool;
    }
    CBucketBase* pool = FindPage(block, page);
    if (pool != nullptr) seen = ThreadCache::Page{page->first, page->last, pool};
    return pool;
}

// A pool element back to this thread's cache, or to its pool where the
// thread has no cache (any more).
void PoolFree(CBucketBase* pool, void* block)
{
    // Only the sanitized build can tell: there a free element is poisoned.
    if (memory_poison::IsPoisoned(block)) {
        g_DebugConsole->Output("MemoryManager::Free: block %p is already free; not freed again\n", block);
        return;
    }
    const int size = pool->ElementBytes();
    const int index = size == 16384 ? kSharedPoolCount - 1 : __builtin_ctz(static_cast<unsigned>(size)) - 3;
    if (t_cache.state != kCacheLive && !CacheAdopt(&t_cache)) {
        pool->ReturnElement(block);
        return;
    }
    ThreadCache::List& list = t_cache.lists[index];
    if (list.count.load(std::memory_order_relaxed) >= CacheCapacity(index)) CacheSpill(&t_cache, index);
    CachePush(list, index, block);
}

void* AllocLarge(uint64_t size, bool clear)
{
    if (size > kLargestRequest) return nullptr;
    const size_t bytes = size + kHeaderBytes;
    auto* base = static_cast<unsigned char*>(clear ? std::calloc(1, bytes) : std::malloc(bytes));
    if (base == nullptr) return nullptr;
    std::memset(base, 0, kHeaderBytes);
    WriteU32(base + kSizeLowAt, static_cast<uint32_t>(size));
    WriteU32(base + kGuardLowAt, kGuardLow);
    WriteU32(base + kGuardHighAt, kGuardHigh);
    WriteU32(base + kSizeHighAt, static_cast<uint32_t>(size >> 32));
    MutexLock lock(GlobalMutex());
    g_largeBytes += size;
    g_largePeak = std::max(g_largePeak, g_largeBytes);
    return base + kHeaderBytes;
}

void* AllocBlock(uint64_t size, bool clear, bool report)
{
    if (size == 0) return nullptr;
    if (void* block = PoolAlloc(size, clear, report)) return block;
    if (void* block = AllocLarge(size, clear)) return block;
    if (report) MemoryManager::ReportAllocFailure(size);
    return nullptr;
}

struct LargeBlock {
    uintptr_t base;   // start of the C heap block
    uint64_t size;    // as requested
    uint64_t offset;  // of an aligned block from its underlying block
};

// Finds the header of a large block, of an aligned one through its marker.
// Pool blocks must be ruled out first: the bytes before them belong to a
// neighbour that may be poisoned.
bool FindHeader(const void* block, LargeBlock* large)
{
    const auto address = reinterpret_cast<uintptr_t>(block);
    if (address < kHeaderBytes || !memory_poison::IsReadable(reinterpret_cast<const void*>(address - 8), 8)) {
        return false;
    }
    uint64_t offset = 0;
    if (ReadU32(address - 8) == kAlignedMarker) {
        const uint32_t word = ReadU32(address - 4);
        if ((word & kAlignedFlag) != 0) offset = word & ~kAlignedFlag;
    }
    if (address < offset + kHeaderBytes) return false;
    const uintptr_t base = address - offset - kHeaderBytes;
    if (!memory_poison::IsReadable(reinterpret_cast<const void*>(base), kHeaderBytes)) return false;
    if (ReadU32(base + kGuardLowAt) != kGuardLow || ReadU32(base + kGuardHighAt) != kGuardHigh) return false;
    const uint64_t size = ReadU32(base + kSizeLowAt) | static_cast<uint64_t>(ReadU32(base + kSizeHighAt)) << 32;
    // A marker read from bytes that are not one of ours points anywhere.
    if (offset != 0 && offset >= size) return false;
    *large = LargeBlock{base, size, offset};
    return true;
}

bool ReleaseLarge(void* block)
{
    LargeBlock large;
    {
        MutexLock lock(GlobalMutex());
        if (!FindHeader(block, &large)) return false;
        // A second free of the block then finds no header and is refused.
        std::memset(reinterpret_cast<void*>(large.base + kGuardLowAt), 0, 8);
        g_largeBytes -= large.size;
    }
    std::free(reinterpret_cast<void*>(large.base));
    return true;
}

// Pool elements count as their element size, aligned blocks up to the end of
// their underlying block. False for a block that is not the manager's.
bool BlockSize(const void* block, uint64_t* size)
{
    PageRange page;
    if (CBucketBase* pool = FindPageOften(block, &page)) {
        if (!pool->IsElementOf(reinterpret_cast<const void*>(page.first), block)) return false;
        *size = static_cast<uint64_t>(pool->ElementSize());
        return true;
    }
    MutexLock lock(GlobalMutex());
    LargeBlock large;
    if (!FindHeader(block, &large)) return false;
    *size = large.size - large.offset;
    return true;
}

}  // namespace

CBucketBase* memory_internal::SharedPool(int index) { return s_sharedPools[index]; }

void* MemoryManager::Alloc(uint64_t size, const char*, int, bool clear) { return AllocBlock(size, clear, true); }
void* MemoryManager::TryAlloc(uint64_t size, const char*, int, bool clear) { return AllocBlock(size, clear, false); }
void* MemoryManager::New(uint64_t size) { return AllocBlock(size, true, true); }
void* MemoryManager::NewEx(uint64_t size, int) { return AllocBlock(size, true, true); }
void MemoryManager::FreeSized(void* block, size_t) { Free(block); }

void MemoryManager::Free(void* block)
{
    if (block == nullptr) return;
    PageRange page;
    if (CBucketBase* pool = FindPageOften(block, &page)) {
        // A pool element needs no stripe: its pool's free list (or this
        // thread's cache) takes it whole, and the page it lies in never goes.
        if (pool->IsElementOf(reinterpret_cast<const void*>(page.first), block)) {
            PoolFree(pool, block);
            return;
        }
    } else {
        MutexLock stripe(StripeOf(block));
        if (ReleaseLarge(block)) return;
    }
    // Neither a pool element nor a large block (a pointer into one, a block
    // freed before, memory the manager never gave): the C heap would fault on
    // it, so it is left as it is, without a word.
}

void* MemoryManager::ReAlloc(void* block, uint64_t size, const char* file, int line)
{
    if (block == nullptr) return Alloc(size, file, line, true);
    MutexLock stripe(StripeOf(block));
    uint64_t oldSize = 0;
    if (!BlockSize(block, &oldSize)) {
        // Its size is unknown, so it cannot be moved; answering null would
        // lose the caller's block and have its next write go through null.
        g_DebugConsole->Output("Why are we reallocing a block that we didn't alloc?!\n");
        Process_BreakIntoDebugger();
        std::abort();  // a debugger let the trap go: still no way on
    }
    if (oldSize == size) return block;
    if (size == 0) {
        Free(block);
        return nullptr;
    }
    auto* moved = static_cast<unsigned char*>(Alloc(size, file, line, false));
    if (moved == nullptr) return nullptr;
    const uint64_t kept = std::min(oldSize, size);
    std::memcpy(moved, block, kept);
    std::memset(moved + kept, 0, size - kept);
    Free(block);
    return moved;
}

void* MemoryManager::ReAllocInPlace(void** block, uint64_t size, const char* file, int line)
{
    *block = ReAlloc(*block, size, file, line);
    return *block;
}

void* MemoryManager::AllocAligned(uint64_t size, int alignment, const char*, int, bool clear)
{
    if (size == 0 || alignment <= 0 || (alignment & (alignment - 1)) != 0) return nullptr;
    const auto slack = static_cast<uint64_t>(alignment - 1);
    if (size > kLargestRequest - slack) return nullptr;
    void* block = AllocBlock(size + slack, false, false);
    if (block == nullptr) return nullptr;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + slack) & ~static_cast<uintptr_t>(slack);
    auto* aligned = reinterpret_cast<unsigned char*>(start);
    // Blocks are at least 8-aligned, so a move is 0 or at least 8 bytes and the
    // marker stays inside the underlying block. Pool elements are aligned to
    // their own size, which is at least the alignment: they never move.
    const auto moved = static_cast<uint32_t>(start - reinterpret_cast<uintptr_t>(block));
    if (moved != 0) {
        WriteU32(aligned - 8, kAlignedMarker);
        WriteU32(aligned - 4, kAlignedFlag + moved);
    }
    if (clear) std::memset(aligned, 0, size);
    return aligned;
}

bool MemoryManager::IsOwnBlock(const void* block)
{
    if (block == nullptr) return false;
    PageRange page;
    if (FindPage(block, &page) != nullptr) return false;
    MutexLock lock(GlobalMutex());
    LargeBlock large;
    return FindHeader(block, &large);
}

void MemoryManager::Init()
{
    GlobalMutex();
    s_poolsEnabled.store(true, std::memory_order_release);
}

void MemoryManager::NextFrame() { s_frameCount.fetch_add(1, std::memory_order_relaxed); }
uint32_t MemoryManager::FrameCount() { return s_frameCount.load(std::memory_order_relaxed); }
void MemoryManager::ReportStats(int, const char*) {}
void MemoryManager::Track(int, int) {}

uint64_t MemoryManager::LargeBlockBytes()
{
    MutexLock lock(GlobalMutex());
    return g_largeBytes;
}
