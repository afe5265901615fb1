#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <sys/wait.h>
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

TEST(GameChangeChild, NeverShowsAFrame)
{
    if (std::getenv(kHandleVariable) == nullptr) GTEST_SKIP() << "runs only as a started game";
    sleep(60);
}

TEST(GameChange, TheStartedGameTakesOverByMovingTheCounter)
{
    SharedRunnerBlock_Init();
    ASSERT_TRUE(SharedRunnerBlock_IsShared());
    const uint32_t before = SharedRunnerBlock_Get()->presentedFrames;
    const GameChangeChild child = GameChange_Start("", "--gtest_filter=GameChangeChild.ShowsAFrame", ".");
    ASSERT_GE(child.process, 0);
    EXPECT_EQ(SharedRunnerBlock_Get()->childThreadId, static_cast<uint32_t>(child.process));
    EXPECT_TRUE(GameChange_AwaitTakeOver(child, 20000));
    EXPECT_EQ(SharedRunnerBlock_Get()->presentedFrames, before + 1);
    EXPECT_EQ(std::getenv(kHandleVariable), nullptr);
    int status = 0;
    EXPECT_EQ(waitpid(child.process, &status, 0), child.process);
}

// Whatever keeps the new game from taking over, only one game is left.
TEST(GameChange, AGameThatDoesNotTakeOverIsNotWaitedForOrLeftRunning)
{
    SharedRunnerBlock_Init();
    const uint64_t start = Clock_GetTickCountMs();
    const GameChangeChild ended = GameChange_Start("", "--gtest_filter=GameChangeChild.EndsAtOnce", ".");
    ASSERT_GE(ended.process, 0);
    EXPECT_FALSE(GameChange_AwaitTakeOver(ended, 20000));
    EXPECT_LT(Clock_GetTickCountMs() - start, 15000u);

    const GameChangeChild hung = GameChange_Start("", "--gtest_filter=GameChangeChild.NeverShowsAFrame", ".");
    ASSERT_GE(hung.process, 0);
    EXPECT_FALSE(GameChange_AwaitTakeOver(hung, 300));
    EXPECT_EQ(kill(hung.process, 0), -1) << "the new game still runs";

    EXPECT_EQ(GameChange_Start("/nonexistent/program", "", ".").process, -1);
    EXPECT_EQ(std::getenv(kHandleVariable), nullptr);
}

}  // namespace game_change_test
