#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <unistd.h>

#include "platform/kernel/clock.h"
#include "runner/system/game_change.h"
#include "runner/window_base/window_shared_block.h"

namespace game_change_test {

constexpr const char* kHandleVariable = "QUILLWORK_RUNNER_BLOCK_HANDLE";

// The child's side: this same test program, started by game_change with a
// filter that runs one of these. Outside a hand-over they do nothing.
TEST(GameChangeChild, ShowsAFrame)
{
    if (std::getenv(kHandleVariable) == nullptr) GTEST_SKIP() << "runs only as a started game";
    SharedRunnerBlock_Init();
    ASSERT_TRUE(SharedRunnerBlock_IsInherited());
    SharedRunnerBlock_Get()->presentedFrames += 1;
}

TEST(GameChangeChild, EndsAtOnce)
{
    if (std::getenv(kHandleVariable) == nullptr) GTEST_SKIP() << "runs only as a started game";
    _exit(3);
}

TEST(GameChange, TheStartedGameTakesOverByMovingTheCounter)
{
    SharedRunnerBlock_Init();
    ASSERT_TRUE(SharedRunnerBlock_IsShared());
    const uint32_t before = SharedRunnerBlock_Get()->presentedFrames;
    EXPECT_TRUE(GameChange_Launch("", "--gtest_filter=GameChangeChild.ShowsAFrame", ".", 20000));
    EXPECT_EQ(SharedRunnerBlock_Get()->presentedFrames, before + 1);
    EXPECT_EQ(std::getenv(kHandleVariable), nullptr);
}

TEST(GameChange, AGameThatEndsFirstIsNotWaitedFor)
{
    SharedRunnerBlock_Init();
    const uint64_t start = Clock_GetTickCountMs();
    EXPECT_FALSE(GameChange_Launch("", "--gtest_filter=GameChangeChild.EndsAtOnce", ".", 20000));
    EXPECT_LT(Clock_GetTickCountMs() - start, 15000u);
    EXPECT_FALSE(GameChange_Launch("/nonexistent/program", "", ".", 20000));
}

}  // namespace game_change_test
