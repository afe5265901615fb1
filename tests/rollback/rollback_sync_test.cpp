/*
 * Checks the state checksum against known values, then drives a Sync that saves and loads frames
 * through a FakeListener. The step count stands for the whole game state, so the count a load
 * brings back shows which state it found. The live buffer count shows that replaced states are
 * released.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runner/rollback/rollback_sync.h"
#include "tests/rollback/fake_listener.h"

namespace {

// For a, b, c the low half is 0x6261 + 0x63 = 0x62c4 and the high half 0x6261 + 0x62c4 = 0xc525.
TEST(RollbackChecksum, KnownVectors)
{
    const struct {
        std::vector<uint8_t> bytes;
        uint32_t sum;
    } cases[] = {
        {{}, 0xffffffffu},
        {{'a', 'b', 'c'}, 0xc52562c4u},
        {{0x01, 0x00}, 0x00010001u},
        {{0x01}, 0x00000001u},
        {{0xff, 0xff}, 0xfffefffeu},  // a word with its top bit set counts as -1
    };
    for (const auto& c : cases) EXPECT_EQ(Sync_Checksum(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), c.sum);
}

TEST(RollbackChecksum, LongStatesFoldWithoutOverflow)
{
    // 1000 words of 0x7fff pass several 360-word folds; a changed word shows.
    std::vector<uint8_t> state(2000, 0xff);
    for (size_t i = 1; i < state.size(); i += 2) state[i] = 0x7f;
    const uint32_t sum = Sync_Checksum(state.data(), 2000);
    // The low byte of word 500, inside the second fold.
    state[1000] ^= 1;
    EXPECT_NE(Sync_Checksum(state.data(), 2000), sum);
}

struct SyncRing : testing::Test {
    FakeListener listener;
    Sync* sync = new Sync(nullptr);

    void SetUp() override
    {
        SyncConfig config;
        config.listener = &listener;
        config.predictionFrames = 8;
        sync->Init(config);
    }
    void TearDown() override
    {
        // Deleted while the listener still exists, so its buffer count can be checked afterwards.
        delete sync;
        EXPECT_EQ(listener.liveBuffers, 0);
    }
    // Frame f's state holds steps = f.
    void SaveFrames(int32_t last)
    {
        listener.game.steps = 0;
        sync->SaveFrame();
        for (int32_t f = 1; f <= last; f++) {
            // Set before the advance, which saves the new frame's state.
            listener.game.steps = f;
            sync->AdvanceFrame();
        }
    }
};

TEST_F(SyncRing, KeepsTheLast22FramesAndLoadsThem)
{
    // Of 31 saves, 22 stay: frames 9 to 30.
    SaveFrames(30);
    EXPECT_EQ(sync->LastSavedFrame()->frame, 30);
    sync->LoadFrame(9);
    EXPECT_EQ(listener.game.steps, 9);
    EXPECT_EQ(sync->FrameCount(), 9);
    EXPECT_EQ(sync->LastSavedFrame()->frame, 9);
    EXPECT_EQ(listener.liveBuffers, 22);
}

TEST_F(SyncRing, LoadingAFrameThatLeftTheRingEndsTheProcess)
{
    SaveFrames(30);
    // The exit happens in a child process, so the next check still has its ring.
    EXPECT_EXIT(sync->LoadFrame(8), testing::ExitedWithCode(EXIT_FAILURE), "state->frame == frame");
    EXPECT_EXIT(sync->LoadFrame(-1), testing::ExitedWithCode(EXIT_FAILURE), "state->frame == frame");
}

TEST_F(SyncRing, SavingAFrameAgainKeepsOnlyTheSecondState)
{
    SaveFrames(3);
    sync->LoadFrame(2);
    listener.game.steps = 99;
    sync->AdvanceFrame();  // frame 3 again
    // Frames 0 to 3, with the first state of frame 3 released.
    EXPECT_EQ(listener.liveBuffers, 4);
    sync->LoadFrame(3);
    EXPECT_EQ(listener.game.steps, 99);
}

}  // namespace
