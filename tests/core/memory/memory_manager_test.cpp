#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/memory/bucket.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/memory/memory_poison.h"
#include "runner/core/string/byte_buffer.h"
#include "runner/core/thread.h"
#include "tests/support/runner_fixture.h"

namespace memory_manager_test {

// Made during static initialisation, before any test enables the pools: a
// large block although 100 bytes has a size class.
void* g_blockBeforeInit = MemoryManager::Alloc(100, __FILE__, __LINE__, true);

class StringConsole final : public tagIConsole {
public:
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        char line[4096];
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(line, sizeof line, format, arguments);
        va_end(arguments);
        text += line;
    }
    std::string text;
};

// Death tests match what the child writes to stderr.
class StderrConsole final : public tagIConsole {
public:
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        va_list arguments;
        va_start(arguments, format);
        vfprintf(stderr, format, arguments);
        va_end(arguments);
    }
};

// Puts a console in place of one of the process consoles for one scope.
class ConsoleSwap {
public:
    ConsoleSwap(tagIConsole*& slot, tagIConsole* console) : m_slot(slot), m_saved(slot) { slot = console; }
    ~ConsoleSwap() { m_slot = m_saved; }

private:
    tagIConsole*& m_slot;
    tagIConsole* m_saved;
};

bool AllBytesAre(const void* block, size_t count, unsigned char value)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    return std::all_of(bytes, bytes + count, [value](unsigned char byte) { return byte == value; });
}

// The element sizes of the shared pools.
constexpr int kSharedPools = 8;
constexpr int kClassSizes[kSharedPools] = {8, 16, 32, 64, 128, 256, 512, 16384};

// Blocks in use over the shared pools, each reached through a block of its class.
int64_t SharedBlocksInUse()
{
    int64_t inUse = 0;
    for (uint64_t size : kClassSizes) {
        void* block = MM_Alloc(size);
        inUse += MemoryManager::FindPool(block)->InUseCount() - 1;
        MM_Free(block);
    }
    return inUse;
}

class MemoryManagerTest : public test_support::RunnerTest {
protected:
    // Every shared pool gets its first page here, so that the large-block
    // bytes the tests compare move only with their own blocks.
    static void SetUpTestSuite()
    {
        MemoryManager::Init();
        SharedBlocksInUse();
    }
};

// --- size classes --------------------------------------------------------------

TEST_F(MemoryManagerTest, SizesGoToTheirClassOrTheHeap)
{
    const struct {
        uint64_t size;
        int elementSize;  // 0: a large block
    } cases[] = {
        {1, 8},     {8, 8},     {9, 16},  {16, 16},   {17, 32},       {64, 64},   {65, 128},   {256, 256},
        {257, 512}, {512, 512}, {513, 0}, {16383, 0}, {16384, 16384}, {16385, 0}, {100000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const uint64_t largeBefore = MemoryManager::LargeBlockBytes();
        void* block = MM_Alloc(c.size);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x5a, c.size);
        CBucketBase* pool = MemoryManager::FindPool(block);
        if (c.elementSize != 0) {
            ASSERT_NE(pool, nullptr);
            EXPECT_EQ(pool->ElementSize(), c.elementSize);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.elementSize, 0u);
            EXPECT_FALSE(MemoryManager::IsOwnBlock(block));
        } else {
            EXPECT_EQ(pool, nullptr);
            EXPECT_TRUE(MemoryManager::IsOwnBlock(block));
            EXPECT_EQ(MemoryManager::LargeBlockBytes() - largeBefore, c.size);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        }
        MM_Free(block);
        EXPECT_EQ(MemoryManager::LargeBlockBytes(), largeBefore);
    }
}

TEST_F(MemoryManagerTest, BlockMadeBeforeInitIsLargeAndFreesThroughItsHeader)
{
    if (g_blockBeforeInit == nullptr) GTEST_SKIP() << "freed by an earlier repetition";
    EXPECT_TRUE(MemoryManager::IsOwnBlock(g_blockBeforeInit));
    EXPECT_EQ(MemoryManager::FindPool(g_blockBeforeInit), nullptr);
    EXPECT_TRUE(AllBytesAre(g_blockBeforeInit, 100, 0));

    StringConsole debug;
    ConsoleSwap swap(g_DebugConsole, &debug);
    const uint64_t largeBefore = MemoryManager::LargeBlockBytes();
    MemoryManager::Free(g_blockBeforeInit);
    g_blockBeforeInit = nullptr;
    EXPECT_EQ(largeBefore - MemoryManager::LargeBlockBytes(), 100u);
    EXPECT_EQ(debug.text, "");
}

TEST_F(MemoryManagerTest, ZeroBytesGiveNullAndNoReport)
{
    StringConsole debug;
    StringConsole output;
    ConsoleSwap swapDebug(g_DebugConsole, &debug);
    ConsoleSwap swapOutput(g_OutputConsole, &output);
    EXPECT_EQ(MM_Alloc(0), nullptr);
    EXPECT_EQ(MemoryManager::AllocAligned(0, 64, __FILE__, __LINE__, true), nullptr);
    MM_Free(nullptr);
    EXPECT_EQ(debug.text + output.text, "");
}

TEST_F(MemoryManagerTest, PoolCountsFollowAllocAndFree)
{
    // Makes sure the 32-byte class has a page, so no page is made below.
    MM_Free(MM_Alloc(24));
    const uint64_t freeBefore = MemoryManager::GetPoolFreeBytes();
    void* first = MM_Alloc(24);
    void* second = MM_Alloc(30);
    EXPECT_EQ(freeBefore - MemoryManager::GetPoolFreeBytes(), 64u);
    MM_Free(first);
    // The free list is last in, first out.
    EXPECT_EQ(MM_Alloc(17), first);
    MM_Free(first);
    MM_Free(second);
    EXPECT_EQ(MemoryManager::GetPoolFreeBytes(), freeBefore);
}

// --- reallocation --------------------------------------------------------------

TEST_F(MemoryManagerTest, ReAllocTable)
{
    const struct {
        uint64_t size;       // of the first block
        uint64_t blockSize;  // what the manager counts for it
        uint64_t newSize;
        bool samePointer;
    } cases[] = {
        {1000, 1000, 1000, true},   // same size
        {20, 32, 32, true},         // a pool block counts as its element size
        {20, 32, 24, false},        // every other size moves, also within the class
        {1000, 1000, 3000, false},  // grow: bytes kept, the rest zero
        {20, 32, 100, false},       // grow into a reused element: the rest zero
        {100, 128, 5000, false},    // from a pool to the heap
        {3000, 3000, 100, false},   // shrink: the first bytes kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " -> " << c.newSize);
        auto* block = static_cast<unsigned char*>(MM_Alloc(c.size));
        for (uint64_t i = 0; i < c.blockSize; ++i) block[i] = static_cast<unsigned char>(i * 7 + 1);
        auto* moved = static_cast<unsigned char*>(MM_ReAlloc(block, c.newSize));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved == block, c.samePointer);
        const uint64_t kept = std::min(c.blockSize, c.newSize);
        for (uint64_t i = 0; i < kept; ++i) ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 7 + 1)) << i;
        EXPECT_TRUE(AllBytesAre(moved + kept, c.newSize - kept, 0));
        MM_Free(moved);
    }
}

TEST_F(MemoryManagerTest, ReAllocOfNullAllocatesZeroedAndToZeroFrees)
{
    auto* dirty = static_cast<unsigned char*>(MM_Alloc(48));
    std::memset(dirty, 0xee, 48);
    MM_Free(dirty);
    void* block = MM_ReAlloc(nullptr, 48);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AllBytesAre(block, 48, 0));
    MM_Free(block);

    const uint64_t largeBefore = MemoryManager::LargeBlockBytes();
    void* large = MM_Alloc(2000);
    void* inPlace = large;
    EXPECT_EQ(MemoryManager::ReAllocInPlace(&inPlace, 0, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(inPlace, nullptr);
    EXPECT_EQ(MemoryManager::LargeBlockBytes(), largeBefore);
}

// --- aligned blocks ------------------------------------------------------------

TEST_F(MemoryManagerTest, AlignedBlocks)
{
    const struct {
        uint64_t size;
        int alignment;
        bool fromPool;
    } cases[] = {
        {16, 16, true},   // 31 bytes: the 32-byte class
        {100, 64, true},  // 163 bytes: the 256-byte class
        {1000, 64, false}, {5000, 4096, false}, {40000, 32, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " aligned to " << c.alignment);
        const uint64_t largeBefore = MemoryManager::LargeBlockBytes();
        auto* block =
            static_cast<unsigned char*>(MemoryManager::AllocAligned(c.size, c.alignment, __FILE__, __LINE__, true));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.alignment, 0u);
        EXPECT_TRUE(AllBytesAre(block, c.size, 0));
        EXPECT_EQ(MemoryManager::FindPool(block) != nullptr, c.fromPool);
        EXPECT_EQ(MemoryManager::IsOwnBlock(block), !c.fromPool);
        EXPECT_EQ(MemoryManager::LargeBlockBytes() - largeBefore, c.fromPool ? 0 : c.size + c.alignment - 1);

        // Reallocation finds the block's bytes up to the end of its underlying block.
        for (uint64_t i = 0; i < c.size; ++i) block[i] = static_cast<unsigned char>(i);
        auto* grown = static_cast<unsigned char*>(MM_ReAlloc(block, c.size * 2 + c.alignment));
        ASSERT_NE(grown, nullptr);
        for (uint64_t i = 0; i < c.size; ++i) ASSERT_EQ(grown[i], static_cast<unsigned char>(i)) << i;
        MM_Free(grown);
        EXPECT_EQ(MemoryManager::LargeBlockBytes(), largeBefore);
    }
}

TEST_F(MemoryManagerTest, FreeingAnAlignedBlockReleasesItsUnderlyingBlock)
{
    const uint64_t largeBefore = MemoryManager::LargeBlockBytes();
    void* block = MemoryManager::AllocAligned(3000, 256, __FILE__, __LINE__, false);
    EXPECT_EQ(MemoryManager::LargeBlockBytes() - largeBefore, 3255u);
    MM_Free(block);
    EXPECT_EQ(MemoryManager::LargeBlockBytes(), largeBefore);
}

// --- blocks that are not the manager's -----------------------------------------

// Pointers the manager never handed out: into the stack, into the middle of
// its own blocks, and to a large block freed before. The blocks around them
// are freed with the set.
class ForeignPointers {
public:
    struct Case {
        const char* name;
        void* pointer;
    };

    ForeignPointers()
        : m_pool(static_cast<unsigned char*>(MM_Alloc(64))), m_large(static_cast<unsigned char*>(MM_Alloc(1000)))
    {
        std::memset(stack, 0x33, sizeof stack);
        std::memset(m_large, 0x11, 1000);
        void* freedLarge = MM_Alloc(1000);
        MM_Free(freedLarge);
        cases[0] = {"stack array", stack + 64};
        cases[1] = {"inside a pool element", m_pool + 8};
        cases[2] = {"inside a large block", m_large + 64};
        cases[3] = {"large block freed before", freedLarge};
    }
    ~ForeignPointers()
    {
        MM_Free(m_pool);
        MM_Free(m_large);
    }
    ForeignPointers(const ForeignPointers&) = delete;
    ForeignPointers& operator=(const ForeignPointers&) = delete;

    alignas(64) unsigned char stack[128];
    Case cases[4];

private:
    unsigned char* m_pool;
    unsigned char* m_large;
};

// A free of what the manager did not hand out reports nothing and changes
// nothing: the blocks around the foreign pointers stay whole and are freed
// as the set goes.
TEST_F(MemoryManagerTest, ForeignPointersAreLeftAloneWithoutAWord)
{
    StringConsole debug;
    {
        ConsoleSwap swap(g_DebugConsole, &debug);
        ForeignPointers foreign;
        for (const ForeignPointers::Case& c : foreign.cases) {
            SCOPED_TRACE(c.name);
            const uint64_t largeBefore = MemoryManager::LargeBlockBytes();
            EXPECT_FALSE(MemoryManager::IsOwnBlock(c.pointer));
            MM_Free(c.pointer);
            EXPECT_EQ(MemoryManager::LargeBlockBytes(), largeBefore);
        }
        EXPECT_TRUE(AllBytesAre(foreign.stack, sizeof foreign.stack, 0x33));
    }
    EXPECT_EQ(debug.text, "");
}

// A block of unknown size cannot be moved: the process stops there, before
// a caller could store a null in place of its block.
TEST(MemoryManagerDeathTest, ReallocatingAForeignBlockStopsWithATrap)
{
    ForeignPointers foreign;
    for (const ForeignPointers::Case& c : foreign.cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                static StderrConsole console;
                g_DebugConsole = &console;
                MM_ReAlloc(c.pointer, 10);
                std::exit(0);
            },
            testing::KilledBySignal(SIGTRAP), "Why are we reallocing a block that we didn't alloc\\?!");
    }
}

TEST_F(MemoryManagerTest, FreePoolElementsArePoisoned)
{
    if (!memory_poison::Enabled()) GTEST_SKIP() << "the pools are marked only in the sanitized build";
    // The 16384-byte class: nothing else asks for exactly that size, so the
    // freed element stays at the head of its free list.
    auto* block = static_cast<unsigned char*>(MM_Alloc(16384));
    EXPECT_FALSE(memory_poison::RunnerIsPoisoned(block));
    MM_Free(block);
    EXPECT_TRUE(memory_poison::RunnerIsPoisoned(block));
    EXPECT_TRUE(memory_poison::RunnerIsPoisoned(block + 16383));

    StringConsole debug;
    {
        ConsoleSwap swap(g_DebugConsole, &debug);
        MM_Free(block);
    }
    EXPECT_NE(debug.text.find("is already free; not freed again"), std::string::npos) << debug.text;
    // The test code itself is built without the sanitizer: the read goes
    // through the C library's copy, which the sanitizer checks.
    EXPECT_DEATH(
        {
            unsigned char byte = 0;
            void* (*volatile copy)(void*, const void*, size_t) = &std::memcpy;
            copy(&byte, block + 100, 1);
        },
        "use-after-poison");
}

// --- the global new ------------------------------------------------------------

TEST_F(MemoryManagerTest, GlobalNewZeroFills)
{
    struct alignas(64) Aligned64 {
        unsigned char bytes[200];
    };
    struct alignas(256) Aligned256 {
        unsigned char bytes[5000];
    };
    // Dirty blocks of the sizes asked for below, so that reused memory shows.
    for (size_t size : {48u, 263u, 100000u}) {
        void* block = MM_Alloc(size);
        std::memset(block, 0xcd, size);
        MM_Free(block);
    }

    auto* small = new unsigned char[48];
    EXPECT_TRUE(AllBytesAre(small, 48, 0));
    auto* large = new unsigned char[100000];
    EXPECT_TRUE(AllBytesAre(large, 100000, 0));
    auto* aligned = new Aligned64;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    EXPECT_TRUE(AllBytesAre(aligned->bytes, sizeof aligned->bytes, 0));
    auto* alignedLarge = new Aligned256;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(alignedLarge) % 256, 0u);
    EXPECT_TRUE(MemoryManager::IsOwnBlock(alignedLarge));
    EXPECT_TRUE(AllBytesAre(alignedLarge->bytes, sizeof alignedLarge->bytes, 0));

    void* empty = ::operator new(0);
    void* otherEmpty = ::operator new(0);
    EXPECT_NE(empty, nullptr);
    EXPECT_NE(empty, otherEmpty);

    StringConsole debug;
    ConsoleSwap swap(g_DebugConsole, &debug);
    delete[] small;
    delete[] large;
    delete aligned;
    delete alignedLarge;
    ::operator delete(empty);
    ::operator delete(otherEmpty);
    EXPECT_EQ(debug.text, "");
}

// --- threads -------------------------------------------------------------------

TEST_F(MemoryManagerTest, ThreadsAllocAndFreeEachOthersBlocks)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    constexpr int kSlots = 64;
    const uint64_t sizes[] = {1, 8, 13, 16, 24, 40, 64, 100, 128, 200, 256, 300, 512, 700, 16384, 20000};

    // A block carries its owner's stamp in its first and last byte.
    struct Block {
        unsigned char* bytes;
        uint64_t size;
    };
    std::mutex handOverLock;
    std::vector<Block> handOver;
    std::atomic<int> damaged{0};

    auto check = [&](const Block& block) {
        if (block.bytes[0] != block.bytes[block.size - 1]) damaged.fetch_add(1);
        MM_Free(block.bytes);
    };
    auto work = [&](int thread) {
        std::mt19937 random(thread + 1);
        Block slots[kSlots] = {};
        for (int round = 0; round < kRounds; ++round) {
            Block& slot = slots[random() % kSlots];
            if (slot.bytes != nullptr) {
                if (round % 3 == 0) {
                    // Another thread frees it.
                    std::lock_guard<std::mutex> lock(handOverLock);
                    handOver.push_back(slot);
                } else {
                    check(slot);
                }
            }
            slot.size = sizes[random() % std::size(sizes)];
            slot.bytes = static_cast<unsigned char*>(MM_Alloc(slot.size));
            const auto stamp = static_cast<unsigned char>(thread * kSlots + (&slot - slots));
            slot.bytes[0] = stamp;
            slot.bytes[slot.size - 1] = stamp;
            if (round % 5 == 0) {
                std::vector<Block> taken;
                {
                    std::lock_guard<std::mutex> lock(handOverLock);
                    taken.swap(handOver);
                }
                for (const Block& block : taken) check(block);
            }
        }
        for (const Block& slot : slots) {
            if (slot.bytes != nullptr) check(slot);
        }
    };

    const int64_t inUseBefore = SharedBlocksInUse();
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) threads.emplace_back(work, i);
        for (std::thread& thread : threads) thread.join();
    }
    for (const Block& block : handOver) check(block);
    std::vector<Block>().swap(handOver);

    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(SharedBlocksInUse(), inUseBefore);
}

// Blocks one thread frees stay free memory in the counts while that thread
// keeps them, and after it has ended. The thread is the runner's own kind,
// whose start allocates nothing through the manager.
struct Freer {
    std::vector<void*> blocks;
    std::atomic<bool> freed{false};
    std::atomic<bool> end{false};
};

void FreeAndWait(Thread* thread)
{
    auto* freer = static_cast<Freer*>(thread->argument);
    for (void* block : freer->blocks) MM_Free(block);
    freer->freed = true;
    while (!freer->end) std::this_thread::yield();
}

TEST_F(MemoryManagerTest, AnotherThreadsFreedBlocksCountAsFreeUntilAndAfterItEnds)
{
    Freer freer;
    freer.blocks.reserve(300);
    const int64_t inUseBefore = SharedBlocksInUse();
    for (int i = 0; i < 300; ++i) freer.blocks.push_back(MM_Alloc(i % 2 == 0 ? 40 : 300));
    EXPECT_EQ(SharedBlocksInUse() - inUseBefore, 300);

    Thread thread{};
    ASSERT_TRUE(Thread_Start(&thread, FreeAndWait, &freer, "freer", 1));
    while (!freer.freed) std::this_thread::yield();
    EXPECT_EQ(SharedBlocksInUse(), inUseBefore);
    const uint64_t freeWhileAlive = MemoryManager::GetPoolFreeBytes();
    freer.end = true;
    Thread_Join(&thread);
    EXPECT_EQ(SharedBlocksInUse(), inUseBefore);
    EXPECT_EQ(MemoryManager::GetPoolFreeBytes(), freeWhileAlive);
    // What it gave back is whole: the free lists lie in their pages.
    for (int size : kClassSizes) {
        void* block = MM_Alloc(static_cast<uint64_t>(size));
        MemoryManager::FindPool(block)->Check();
        MM_Free(block);
    }
    EXPECT_FALSE(CBucketBase::CorruptionSeen());
}

// Frees look their page up with no lock while other threads add pages and
// the page table grows under them.
TEST_F(MemoryManagerTest, PagesAddedWhileOtherThreadsLookUpAndFree)
{
    const int64_t inUseBefore = SharedBlocksInUse();
    // One block of every class, looked up over and over.
    std::pair<void*, int> known[kSharedPools];
    for (int i = 0; i < kSharedPools; ++i) known[i] = {MM_Alloc(static_cast<uint64_t>(kClassSizes[i])), kClassSizes[i]};
    // Some forty pages of 8-byte elements between the two makers, past
    // three growths of a table of 16.
    constexpr int kPerMaker = 330000;
    std::vector<void*> made[2];
    std::atomic<int> makersDone{0};
    std::atomic<int> wrong{0};
    auto maker = [&](std::vector<void*>& blocks) {
        blocks.reserve(kPerMaker);
        for (int i = 0; i < kPerMaker; ++i) blocks.push_back(MM_Alloc(8));
        makersDone.fetch_add(1);
    };
    auto looker = [&](int seed) {
        std::mt19937 random(seed);
        while (makersDone.load() < 2) {
            for (const auto& [block, size] : known) {
                const CBucketBase* pool = MemoryManager::FindPool(block);
                if (pool == nullptr || pool->ElementSize() != size) wrong.fetch_add(1);
            }
            const uint64_t size = 1 + random() % 512;
            void* block = MM_Alloc(size);
            const CBucketBase* pool = MemoryManager::FindPool(block);
            if (pool == nullptr || static_cast<uint64_t>(pool->ElementSize()) < size) wrong.fetch_add(1);
            MM_Free(block);
        }
    };
    {
        std::vector<std::thread> threads;
        threads.emplace_back(maker, std::ref(made[0]));
        threads.emplace_back(maker, std::ref(made[1]));
        threads.emplace_back(looker, 1);
        threads.emplace_back(looker, 2);
        for (std::thread& thread : threads) thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
    for (std::vector<void*>& blocks : made) {
        for (void* block : blocks) {
            if (MemoryManager::FindPool(block) == nullptr) wrong.fetch_add(1);
            MM_Free(block);
        }
        std::vector<void*>().swap(blocks);
    }
    for (const auto& entry : known) MM_Free(entry.first);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(SharedBlocksInUse(), inUseBefore);
}

// --- statistics ----------------------------------------------------------------

TEST_F(MemoryManagerTest, StatsGoToTheCallbackAndTheConsole)
{
    void* large = MM_Alloc(300000);
    MM_Free(MM_Alloc(8));  // a pool with free elements

    std::vector<std::pair<std::string, int64_t>> figures;
    figures.reserve(8);  // no allocation while the figures are taken
    auto collect = [](void* context, const char* key, int64_t value) {
        static_cast<std::vector<std::pair<std::string, int64_t>>*>(context)->emplace_back(key, value);
    };
    StringConsole output;
    {
        ConsoleSwap swap(g_OutputConsole, &output);
        MemoryManager::GetStats(collect, &figures, true);
    }
    EXPECT_EQ(output.text, "");
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_EQ(figures[0].first, "totalUsed");
    EXPECT_EQ(figures[1].first, "free");
    EXPECT_EQ(figures[2].first, "peakUsage");
    EXPECT_GE(figures[2].second, 300000);
    // Free memory also counts the value-cell pool once objects have used it.
    EXPECT_GE(figures[1].second, static_cast<int64_t>(MemoryManager::GetPoolFreeBytes()));

    {
        ConsoleSwap swap(g_OutputConsole, &output);
        MemoryManager::GetStats(nullptr, nullptr, false);
    }
    const int64_t peak = figures[2].second;
    char peakLine[128];
    std::snprintf(peakLine, sizeof peakLine, "Peak memory used = %lld (0x%08llx) bytes %.2fMB\n",
                  static_cast<long long>(peak), static_cast<unsigned long long>(peak),
                  static_cast<double>(static_cast<float>(peak) / 1024.0f / 1024.0f));
    EXPECT_NE(output.text.find(peakLine), std::string::npos) << output.text;
    EXPECT_EQ(output.text.find("Total memory used = "), 0u) << output.text;
    EXPECT_NE(output.text.find("\nFree memory = "), std::string::npos) << output.text;
    MM_Free(large);
}

// --- allocation failure ---------------------------------------------------------

// Beyond any heap; refused before the C heap is asked.
constexpr uint64_t kImpossibleSize = ~0ull - 15;

TEST_F(MemoryManagerTest, FailureOnceLoadedThrowsAndKeepsTheOldBlock)
{
    StringConsole output;
    ConsoleSwap swap(g_OutputConsole, &output);
    void* block = MM_Alloc(100);
    std::memset(block, 0x44, 100);
    g_ErrorsThrow = true;
    std::string message;
    try {
        MM_ReAlloc(block, kImpossibleSize);
    } catch (OVQWLException& exception) {
        message = OVQWLException_GetMessage(exception);
        RValue_Release(&exception.value);
    }
    g_ErrorsThrow = false;
    g_ErrorPending = false;
    EXPECT_EQ(message, "Memory allocation failed: Attempting to allocate 18446744073709551600 bytes\n");
    EXPECT_NE(output.text.find("Peak memory used = "), std::string::npos) << output.text;
    EXPECT_TRUE(AllBytesAre(block, 100, 0x44));
    MM_Free(block);
}

TEST(MemoryManagerDeathTest, FailureBeforeLoadEndsTheProcess)
{
    EXPECT_EXIT(
        {
            static StderrConsole console;
            g_OutputConsole = &console;
            MM_Alloc(kImpossibleSize);
        },
        testing::ExitedWithCode(1), "Memory allocation failed: Attempting to allocate 18446744073709551600 bytes");
}

// --- private pools --------------------------------------------------------------

using SmallPool = CBucket<64, 4096, 0>;

SmallPool& PrivatePool()
{
    // Static: its pages are never returned, and stay reachable through it.
    static SmallPool pool;
    static const bool made = (pool.Init(), true);
    (void)made;
    return pool;
}

TEST(MemoryBucket, PrivatePoolPagesAndOwnership)
{
    SmallPool& pool = PrivatePool();
    const int32_t inUseBefore = pool.InUseCount();
    const bool freshPage = pool.FreeCount() == 0;
    std::vector<unsigned char*> page;
    for (int i = 0; i < SmallPool::kElementsPerPage; ++i)
        page.push_back(static_cast<unsigned char*>(pool.Alloc(false)));
    if (freshPage) {
        // A new page is handed out from its top down.
        for (size_t i = 1; i < page.size(); ++i) EXPECT_EQ(page[i - 1] - page[i], 64);
        EXPECT_EQ(pool.FreeCount(), 0);
    }
    for (unsigned char* element : page) EXPECT_EQ(reinterpret_cast<uintptr_t>(element) % 64, 0u);
    EXPECT_EQ(pool.InUseCount() - inUseBefore, SmallPool::kElementsPerPage);

    // Private pages are not in the page table.
    EXPECT_EQ(MemoryManager::FindPool(page[0]), nullptr);
    EXPECT_FALSE(MemoryManager::IsOwnBlock(page[0]));

    // Not taken back: blocks of other pools and pointers inside elements.
    void* shared = MM_Alloc(64);
    alignas(64) unsigned char stack[64];
    const int32_t freeBefore = pool.FreeCount();
    EXPECT_FALSE(pool.Free(shared));
    EXPECT_FALSE(pool.Free(stack));
    EXPECT_FALSE(pool.Free(page[3] + 8));
    EXPECT_EQ(pool.FreeCount(), freeBefore);
    MM_Free(shared);

    auto* cleared = static_cast<unsigned char*>(pool.Alloc(true));
    EXPECT_TRUE(AllBytesAre(cleared, 64, 0));
    page.push_back(cleared);
    for (unsigned char* element : page) EXPECT_TRUE(pool.Free(element));
    EXPECT_EQ(pool.InUseCount(), inUseBefore);
    pool.Check();
    EXPECT_FALSE(CBucketBase::CorruptionSeen());
}

TEST(MemoryBucketDeathTest, CheckStopsOnAFreeListEntryOutsideThePages)
{
    EXPECT_DEATH(
        {
            SmallPool& pool = PrivatePool();
            void* element = pool.Alloc(false);
            pool.Free(element);
            static unsigned char outside[64];
            void* link = outside;
            memory_poison::RunnerUnpoison(element, sizeof link);
            std::memcpy(element, &link, sizeof link);
            pool.Check();
        },
        "");
}

// --- the C-heap byte buffer -------------------------------------------------------

TEST(MemoryByteBuffer, GrowsByHalfAgainOrToFit)
{
    const struct {
        int32_t capacity;
        int32_t length;
        int32_t more;
        int32_t grown;
    } cases[] = {
        {0, 0, 10, 15},      // empty: from the request
        {100, 90, 20, 150},  // half again is enough
        {10, 10, 100, 165},  // half again is too small: (length + more) * 3 / 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        ByteBuffer buffer{nullptr, 0, 0};
        if (c.capacity > 0) {
            buffer.m_pData = static_cast<char*>(std::malloc(c.capacity));
            buffer.m_capacity = c.capacity;
            std::memset(buffer.m_pData, 'q', c.capacity);
        }
        buffer.m_length = c.length;
        ASSERT_TRUE(ByteBuffer_Grow(&buffer, c.more));
        EXPECT_EQ(buffer.m_capacity, c.grown);
        EXPECT_TRUE(AllBytesAre(buffer.m_pData, c.capacity, 'q'));
        std::free(buffer.m_pData);
    }
}

}  // namespace memory_manager_test
