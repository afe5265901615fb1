#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "runner/window_base/window_shared_block.h"

extern char** environ;

namespace {

constexpr const char* kHandleVariable = "QUILLWORK_RUNNER_BLOCK_HANDLE";
// Tells this program, started again by a test below, to act as the relaunched process.
constexpr const char* kChildVariable = "CORVELLAN_SHARED_BLOCK_CHILD";
constexpr uint32_t kParentWidth = 1234;

// This test program again, running only the child's side with the variable
// set to `handle` ("" leaves what the parent published); its process id, -1
// when it could not be started.
pid_t StartChild(const char* handle)
{
    if (handle[0] != '\0') setenv(kHandleVariable, handle, 1);
    setenv(kChildVariable, "1", 1);
    std::string filter = "--gtest_filter=SharedRunnerBlockChild.*";
    std::string self = "/proc/self/exe";
    std::vector<char*> argv = {self.data(), filter.data(), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), environ);
    unsetenv(kChildVariable);
    unsetenv(kHandleVariable);
    return spawned == 0 ? child : -1;
}

// The child's exit status.
int RunChild(const char* handle)
{
    const pid_t child = StartChild(handle);
    if (child < 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SharedRunnerBlock, AFirstRunMakesASharedBlockOfDefaultsThatARelaunchedProcessTakesOver)
{
    unsetenv(kHandleVariable);
    SharedRunnerBlock_Init();
    ASSERT_TRUE(SharedRunnerBlock_IsShared());
    EXPECT_FALSE(SharedRunnerBlock_IsInherited());
    SharedRunnerBlock_Reset();
    SharedRunnerBlock* block = SharedRunnerBlock_Get();
    EXPECT_EQ(block->clientWidth, 640u);
    EXPECT_EQ(block->clientHeight, 480u);
    EXPECT_EQ(block->minWidth, -1);
    EXPECT_EQ(block->maxHeight, -1);
    EXPECT_EQ(block->windowActive, 1);

    // The parent's side of the hand-over: its window state, the published
    // handle, then the wait for the child's first presented frames.
    block->windowWidth = kParentWidth;
    const uint32_t before = block->presentedFrames;
    SharedRunnerBlock_PublishHandle();
    const char* published = std::getenv(kHandleVariable);
    ASSERT_NE(published, nullptr);
    EXPECT_STRNE(published, "");
    EXPECT_EQ(std::strspn(published, "0123456789ABCDEF"), std::strlen(published)) << published;
    const pid_t child = StartChild("");
    ASSERT_GT(child, 0);
    // The child moves the counter only once it has seen the parent's window state.
    EXPECT_TRUE(SharedRunnerBlock_WaitForChild(before, child));
    EXPECT_EQ(block->presentedFrames, before + 1);
    waitpid(child, nullptr, 0);
    SharedRunnerBlock_Reset();
}

TEST(SharedRunnerBlock, TheParentStopsWaitingForAChildThatEndsWithoutPresenting)
{
    SharedRunnerBlock_Init();
    const uint32_t before = SharedRunnerBlock_Get()->presentedFrames;
    const pid_t child = StartChild("zz");  // no mapping: it ends at its start
    ASSERT_GT(child, 0);
    EXPECT_FALSE(SharedRunnerBlock_WaitForChild(before, child));
    EXPECT_EQ(SharedRunnerBlock_Get()->presentedFrames, before);
}

TEST(SharedRunnerBlock, AHandleThatIsNoMappingEndsTheRelaunchedProcessWithStatusOne)
{
    for (const char* handle : {"7FFFFF", "zz", "-1"}) EXPECT_EQ(RunChild(handle), 1) << handle;
}

// The relaunched process: only when a test above started it.
TEST(SharedRunnerBlockChild, TakesTheParentsBlockAndReleasesTheParent)
{
    if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs as the relaunched process only";
    SharedRunnerBlock_Init();  // a handle that is no mapping exits here with status 1
    if (!SharedRunnerBlock_IsInherited()) std::_Exit(3);
    // Inherited once: a grandchild started without publishing makes a block of its own.
    EXPECT_EQ(std::getenv(kHandleVariable), nullptr);
    SharedRunnerBlock* block = SharedRunnerBlock_Get();
    EXPECT_EQ(block->windowWidth, kParentWidth);
    if (block->windowWidth == kParentWidth) block->presentedFrames += 1;
}

}  // namespace
