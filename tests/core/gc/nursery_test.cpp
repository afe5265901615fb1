// The per-frame text nursery.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "runner/core/gc/nursery.h"
#include "tests/support/runner_fixture.h"

namespace nursery_test {

// Both ends of each test reset the nursery, so the pointers a test compares all come from
// allocations made since a reset.
class NurseryTest : public test_support::RunnerTest {
protected:
    void SetUp() override { Nursery_Reset(); }
    void TearDown() override { Nursery_Reset(); }
};

TEST_F(NurseryTest, ReleasingTheLastAllocationGivesItBack)
{
    char* first = Nursery_Alloc(16);
    char* last = Nursery_Alloc(32);
    Nursery_Release(first);  // not the last one: ignored
    Nursery_Release(last);
    EXPECT_EQ(Nursery_Alloc(32), last);
    // The 16 bytes of first are still taken, because a release that isn't for the last allocation
    // gives nothing back.
    EXPECT_NE(Nursery_Alloc(16), first);

    char* again = Nursery_Alloc(8);
    Nursery_Release(again);
    Nursery_Release(again);  // a second release must not give back more
    // Had both releases counted, 16 bytes would have gone back instead of 8 and this text would
    // start below again.
    EXPECT_EQ(Nursery_Alloc(8), again);
    EXPECT_NE(Nursery_Alloc(8), again);
    EXPECT_NE(Nursery_Alloc(0), nullptr);
}

TEST_F(NurseryTest, OverflowsKeepEarlierTextAndComeZeroFilled)
{
    std::vector<char*> texts;
    for (int i = 0; i < 200; ++i) {
        // Sizes run from 10 (i = 0) to 478 (i = 36) in steps of 13, then start over at i = 37.
        const size_t size = 10 + static_cast<size_t>(i % 37) * 13;
        char* text = Nursery_Alloc(size);
        std::memset(text, 'a' + i % 26, size - 1);
        text[size - 1] = '\0';
        texts.push_back(text);
    }
    // Reading back waits until all 200 texts are written, so a later allocation that overlapped an
    // earlier text would show as a wrong length or first letter.
    for (int i = 0; i < 200; ++i) {
        const size_t size = 10 + static_cast<size_t>(i % 37) * 13;
        ASSERT_EQ(std::strlen(texts[i]), size - 1) << i;
        EXPECT_EQ(texts[i][0], 'a' + i % 26) << i;
    }
    // Larger than anything asked for before, so it needs a fresh overflow block.
    const size_t huge = 1 << 20;
    char* block = Nursery_Alloc(huge);
    EXPECT_TRUE(std::all_of(block, block + huge, [](char byte) { return byte == 0; }));
}

// True when the frame's allocations all came one after another from one block.
bool FrameIsContiguous(const std::vector<size_t>& sizes)
{
    Nursery_Reset();
    char* expected = nullptr;
    bool contiguous = true;
    for (size_t size : sizes) {
        char* text = Nursery_Alloc(size);
        // The first allocation has no predecessor to match. Each later one must start exactly
        // where the last ended, so even padding between two texts counts as a break.
        if (expected != nullptr && text != expected) contiguous = false;
        expected = text + size;
    }
    return contiguous;
}

TEST_F(NurseryTest, SettlesSoThatAFramesDemandFitsTheMainBlock)
{
    const std::vector<size_t> demand(40, 1000);  // more than earlier tests asked for
    // Each failed frame adds one, and success leaves the count alone. Nine failures bring it to
    // 10, so the frame must fit by the ninth try for the check below to pass.
    int frames = 1;
    while (!FrameIsContiguous(demand) && frames < 10) ++frames;
    EXPECT_LT(frames, 10) << "the main block never grew to a frame's demand";
    // Once settled it stays settled, in the same block.
    Nursery_Reset();
    // The first byte after a reset marks where the block starts; getting the same address again
    // below shows that the block wasn't replaced.
    char* start = Nursery_Alloc(1);
    EXPECT_TRUE(FrameIsContiguous(demand));
    Nursery_Reset();
    EXPECT_EQ(Nursery_Alloc(1), start);
}

TEST_F(NurseryTest, ThreadsGetDisjointBytes)
{
    constexpr int kThreads = 4;
    constexpr int kAllocations = 2000;
    // The outer vector gets its full size here and each thread appends only to its own entry, so
    // no lock is needed.
    std::vector<std::vector<std::pair<char*, size_t>>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &taken] {
            for (int i = 0; i < kAllocations; ++i) {
                const size_t size = 1 + static_cast<size_t>((i * 7 + t) % 61);
                char* text = Nursery_Alloc(size);
                std::memset(text, 'A' + t, size);
                taken[t].emplace_back(text, size);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Bytes are checked only after every join. If two threads had shared a byte, the later write
    // would have left the wrong letter in the other's range.
    for (int t = 0; t < kThreads; ++t)
        for (const auto& [text, size] : taken[t])
            ASSERT_TRUE(std::all_of(text, text + size, [t](char byte) { return byte == 'A' + t; })) << "thread " << t;
}

}  // namespace nursery_test
