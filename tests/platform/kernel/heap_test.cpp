// The heap kept for reuse: memory freed and asked for again comes back
// without faulting its pages in anew, and what the environment sets for the
// C library stays as it is.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/heap.h"

namespace heap_test {

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A sanitizer's run-time has a heap of its own, which the settings do not reach.
bool OwnHeap() { return dlsym(RTLD_DEFAULT, "__asan_init") == nullptr; }

TEST(Heap, FreedFrameMemoryComesBackWithoutPageFaults)
{
    if (!OwnHeap()) GTEST_SKIP() << "a sanitizer's heap";
    unsetenv("MALLOC_MMAP_THRESHOLD_");
    unsetenv("MALLOC_TRIM_THRESHOLD_");
    const HeapSettings set = Heap_KeepFreedMemory();
#if defined(__GLIBC__)
    EXPECT_GT(set.mapThreshold, size_t{8} << 20);
    EXPECT_GT(set.trimThreshold, size_t{8} << 20);
#else
    GTEST_SKIP() << "not the GNU C library";
#endif
    // Eight MiB a frame, in blocks the size of a driver's scene chunks and
    // in one block, freed between frames.
    constexpr size_t kFrame = size_t{8} << 20;
    long faults[3] = {};
    for (long& frameFaults : faults) {
        const long before = MinorFaults();
        void* whole = std::malloc(kFrame);
        ASSERT_NE(whole, nullptr);
        std::memset(whole, 1, kFrame);
        void* chunks[16];
        for (void*& chunk : chunks) {
            chunk = std::malloc(kFrame / 16);
            ASSERT_NE(chunk, nullptr);
            std::memset(chunk, 2, kFrame / 16);
        }
        for (void* chunk : chunks) std::free(chunk);
        std::free(whole);
        frameFaults = MinorFaults() - before;
    }
    // Sixteen MiB are four thousand pages: a later frame faults in a few at most.
    EXPECT_LT(faults[1], 64) << "first frame " << faults[0];
    EXPECT_LT(faults[2], 64) << "first frame " << faults[0];
}

TEST(Heap, WhatTheEnvironmentSetsIsLeft)
{
    setenv("MALLOC_TRIM_THRESHOLD_", "131072", 1);
    HeapSettings set = Heap_KeepFreedMemory();
    EXPECT_EQ(set.trimThreshold, 0u);
    unsetenv("MALLOC_TRIM_THRESHOLD_");
    setenv("GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=131072", 1);
    set = Heap_KeepFreedMemory();
    EXPECT_EQ(set.mapThreshold, 0u);
    unsetenv("GLIBC_TUNABLES");
}

// Transparent huge pages given to memory marked for them.
bool HugePagesOnRequest()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(file, modes);
    return modes.find("[never]") == std::string::npos && !modes.empty();
}

// Why a large block's test cannot run here, or null when it can; the
// environment settings that leave a large block alone are cleared for it.
const char* LargeBlockSkipReason()
{
    if (!OwnHeap()) return "a sanitizer's heap";
#if !defined(__GLIBC__)
    return "not the GNU C library";
#endif
    if (!HugePagesOnRequest()) return "no transparent huge pages";
    unsetenv("MALLOC_MMAP_MAX_");
    unsetenv("MALLOC_TRIM_THRESHOLD_");
    unsetenv("MALLOC_TOP_PAD_");
    return nullptr;
}

// A driver's zero-filled 64 MiB texture storage, asked for as one block.
long FaultsOfFilledBlock(size_t bytes)
{
    const long before = MinorFaults();
    void* block = std::malloc(bytes);
    if (block == nullptr) return -1;
    std::memset(block, 0, bytes);
    const long faults = MinorFaults() - before;
    std::free(block);
    return faults;
}

TEST(Heap, LargeBlockFillFaultsInHugePages)
{
    if (const char* why = LargeBlockSkipReason()) GTEST_SKIP() << why;
    constexpr size_t kBlock = size_t{64} << 20;  // 16,384 small pages
    ASSERT_TRUE(Heap_BeginLargeBlock(kBlock));
    const long faults = FaultsOfFilledBlock(kBlock);
    Heap_EndLargeBlock();
    EXPECT_GE(faults, 0);
    EXPECT_LT(faults, 4096);
}

// The share of the block's whole pages that are resident.
double ResidentShare(const void* block, size_t bytes)
{
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
    std::vector<unsigned char> resident((end - begin) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0) return -1.0;
    size_t count = 0;
    for (const unsigned char flags : resident) count += flags & 1u;
    return static_cast<double>(count) / static_cast<double>(resident.size());
}

// How much of a block was resident before it was filled whole, and the page
// faults the fill took.
struct BlockFill {
    double residentShare;
    long faults;
};

BlockFill FillBlock(void* block, size_t bytes)
{
    const long before = MinorFaults();
    const double share = ResidentShare(block, bytes);
    std::memset(block, 0, bytes);
    return {share, MinorFaults() - before};
}

// The block is faulted in before the library asks for it, so its fill
// writes memory that is already there; memory the heap took anew without
// the call is not.
TEST(Heap, LargeBlockIsFaultedInBeforeItIsFilled)
{
    if (const char* why = LargeBlockSkipReason()) GTEST_SKIP() << why;
    constexpr size_t kBlock = size_t{96} << 20;  // more than the tests before leave at the top
    ASSERT_TRUE(Heap_BeginLargeBlock(kBlock));
    void* block = std::malloc(kBlock);
    Heap_EndLargeBlock();
    ASSERT_NE(block, nullptr);
    const BlockFill fill = FillBlock(block, kBlock);
    std::free(block);
    EXPECT_GT(fill.residentShare, 0.95);
    EXPECT_LT(fill.faults, 64);
}

// Resident bytes of the process.
size_t ResidentBytes()
{
    std::ifstream file("/proc/self/statm");
    size_t pages = 0;
    size_t resident = 0;
    file >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Waits up to ten seconds for the resident size to pass `bytes`.
bool ResidentReaches(size_t bytes)
{
    for (int i = 0; i < 1000; ++i) {
        if (ResidentBytes() >= bytes) return true;
        usleep(10'000);
    }
    return false;
}

// A block prepared ahead is faulted in while the caller goes on allocating;
// the library's request of that size then gets those pages.
TEST(Heap, PreparedBlockIsFaultedInAheadAndTakenOrDropped)
{
    if (const char* why = LargeBlockSkipReason()) GTEST_SKIP() << why;
    // More than the tests before leave at the top, resident or not: the
    // block's growth of the resident size is its own fault-in.
    constexpr size_t kBlock = size_t{192} << 20;

    const size_t before = ResidentBytes();
    ASSERT_TRUE(Heap_PrepareLargeBlock(kBlock));
    std::vector<void*> meanwhile;
    for (int i = 0; i < 8; ++i) meanwhile.push_back(std::malloc(size_t{1} << 20));
    // A smaller block readied meanwhile leaves the prepared one alone.
    EXPECT_FALSE(Heap_BeginLargeBlock(size_t{1} << 20));
    Heap_EndLargeBlock();
    EXPECT_TRUE(ResidentReaches(before + kBlock / 3));
    ASSERT_TRUE(Heap_BeginLargeBlock(kBlock));
    void* block = std::malloc(kBlock);
    Heap_EndLargeBlock();
    ASSERT_NE(block, nullptr);
    const BlockFill fill = FillBlock(block, kBlock);
    EXPECT_GT(fill.residentShare, 0.95);
    EXPECT_LT(fill.faults, 64);
    std::free(block);
    for (void* pointer : meanwhile) std::free(pointer);

    // Prepared and never asked for: dropped, by hand or by the next
    // preparing, the next block is readied as before.
    ASSERT_TRUE(Heap_PrepareLargeBlock(2 * kBlock));
    ASSERT_TRUE(Heap_PrepareLargeBlock(kBlock));
    Heap_DropPreparedBlock();
    ASSERT_TRUE(Heap_BeginLargeBlock(kBlock));
    block = std::malloc(kBlock);
    Heap_EndLargeBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_GT(ResidentShare(block, kBlock), 0.95);
    std::free(block);
}

TEST(Heap, LargeBlockLeftAloneWhereNotWorthItOrSetByTheEnvironment)
{
    EXPECT_FALSE(Heap_BeginLargeBlock(size_t{1} << 20));
    Heap_EndLargeBlock();
    setenv("MALLOC_MMAP_MAX_", "65536", 1);
    EXPECT_FALSE(Heap_BeginLargeBlock(size_t{64} << 20));
    Heap_EndLargeBlock();
    unsetenv("MALLOC_MMAP_MAX_");
    setenv("GLIBC_TUNABLES", "glibc.malloc.trim_threshold=131072", 1);
    EXPECT_FALSE(Heap_BeginLargeBlock(size_t{64} << 20));
    Heap_EndLargeBlock();
    unsetenv("GLIBC_TUNABLES");
}

}  // namespace heap_test
