#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "runner/core/console.h"
#include "runner/system/game_change.h"
#include "runner/window_base/window_shared_block.h"

namespace game_change_test {

constexpr const char* kHandleVariable = "QUILLWORK_RUNNER_BLOCK_HANDLE";
constexpr auto kLateFrame = std::chrono::milliseconds(1500);

// The child's side: this same test program, started by game_change with a
// filter that runs one of these. Outside a hand-over they do nothing.
TEST(GameChangeChild, ShowsAFrame)
{
    if (std::getenv(kHandleVariable) == nullptr) GTEST_SKIP() << "runs only as a started game";
    SharedRunnerBlock_Init();
    ASSERT_TRUE(SharedRunnerBlock_IsInherited());
    SharedRunnerBlock_Get()->presentedFrames += 1;
}

// Shows its frame only when the block is as the parent left it once it was
// done with it: its own id in it and fullscreen wanted again.
TEST(GameChangeChild, ShowsAFrameIfTheBlockIsFinished)
{
    if (std::getenv(kHandleVariable) == nullptr) GTEST_SKIP() << "runs only as a started game";
    SharedRunnerBlock_Init();
    const SharedRunnerBlock* block = SharedRunnerBlock_Get();
    if (block->childThreadId != static_cast<uint32_t>(getpid()) || block->fullscreenWanted != 1) _exit(4);
    SharedRunnerBlock_Get()->presentedFrames += 1;
}

TEST(GameChangeChild, ShowsAFrameLate)
{
    if (std::getenv(kHandleVariable) == nullptr) GTEST_SKIP() << "runs only as a started game";
    SharedRunnerBlock_Init();
    std::this_thread::sleep_for(kLateFrame);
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
    const GameChangeChild child = GameChange_Start("", "--gtest_filter=GameChangeChild.ShowsAFrame", ".");
    ASSERT_GE(child.process, 0);
    EXPECT_EQ(SharedRunnerBlock_Get()->childThreadId, static_cast<uint32_t>(child.process));
    EXPECT_TRUE(SharedRunnerBlock_WaitForChild(child.framesBefore, child.process));
    EXPECT_EQ(SharedRunnerBlock_Get()->presentedFrames, before + 1);
    EXPECT_EQ(std::getenv(kHandleVariable), nullptr);
    waitpid(child.process, nullptr, 0);
}

// The parent leaving exclusive fullscreen takes a while and clears the
// block's fullscreen flag before it sets it again for the new game.
void SlowLeaveFullscreen()
{
    SharedRunnerBlock_Get()->fullscreenWanted = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

TEST(GameChange, TheNewGameRunsNothingBeforeTheBlockIsFinished)
{
    SharedRunnerBlock_Init();
    SharedRunnerBlock* block = SharedRunnerBlock_Get();
    block->fullscreenWanted = 1;
    block->borderlessFullscreen = 0;
    g_GameChangeHooks.leaveExclusiveFullscreen = SlowLeaveFullscreen;
    TErrStreamConsole debug;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &debug;
    const GameChangeChild child =
        GameChange_Start("", "--gtest_filter=GameChangeChild.ShowsAFrameIfTheBlockIsFinished", ".");
    g_DebugConsole = saved;
    g_GameChangeHooks.leaveExclusiveFullscreen = nullptr;
    ASSERT_GE(child.process, 0);
    const std::string text = debug.Text();
    const std::string warning =
        "WARNING: game_change() called while in full-screen mode! This will not transition cleanly due to mode "
        "switching. Use of windowed/borderless full-screen is suggested instead.";
    EXPECT_EQ(text.substr(text.size() - warning.size()), warning) << text;
    EXPECT_TRUE(SharedRunnerBlock_WaitForChild(child.framesBefore, child.process));
    waitpid(child.process, nullptr, 0);
    block->fullscreenWanted = 0;
}

TEST(GameChange, AGameThatCannotStartOrEndsFirstIsNotWaitedFor)
{
    SharedRunnerBlock_Init();
    const GameChangeChild ended = GameChange_Start("", "--gtest_filter=GameChangeChild.EndsAtOnce", ".");
    ASSERT_GE(ended.process, 0);
    EXPECT_FALSE(SharedRunnerBlock_WaitForChild(ended.framesBefore, ended.process));

    EXPECT_EQ(GameChange_Start("/nonexistent/program", "", ".").process, -1);
    EXPECT_EQ(GameChange_Start("", "", "no such folder").process, -1);
    EXPECT_EQ(std::getenv(kHandleVariable), nullptr);
}

// The whole change in a process of its own, since it ends the process: a new
// game slow to show its frame is waited for, and the old one ends with 0.
TEST(GameChange, TheOldGameWaitsForASlowNewGameAndEndsWithZero)
{
    SharedRunnerBlock_Init();
    const auto start = std::chrono::steady_clock::now();
    const pid_t old = fork();
    if (old == 0) {
        GameChange_Launch("", "--gtest_filter=GameChangeChild.ShowsAFrameLate", ".");
        _exit(90);  // the new game could not be started
    }
    ASSERT_GT(old, 0);
    int status = 0;
    ASSERT_EQ(waitpid(old, &status, 0), old);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, kLateFrame);
}

}  // namespace game_change_test
