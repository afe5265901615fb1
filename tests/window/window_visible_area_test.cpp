// The display reset's last step for a window: one that overlaps no monitor
// comes back onto the nearest, through the window's hook the shell fills.
// Without a window the routines work on the shared block, as a headless run does.
#include <gtest/gtest.h>

#include "platform/window/game_window.h"
#include "runner/window/window_routines.h"
#include "runner/window_base/window_record.h"
#include "runner/window_base/window_shared_block.h"
#include "tests/support/runner_fixture.h"

namespace {

class WindowVisibleArea : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        if (Desktop_GetDisplayCount() != 1) GTEST_SKIP() << "needs a video driver with one display";
        ASSERT_TRUE(Desktop_GetDisplayRect(0, &monitor));
        SharedRunnerBlock* block = SharedRunnerBlock_Get();
        block->clientWidth = 200;
        block->clientHeight = 100;
    }

    DisplayRect monitor{};
};

TEST_F(WindowVisibleArea, AWindowOffEveryMonitorComesBackToItsNearestEdges)
{
    struct Case {
        int32_t x, y;
        int32_t expectedX, expectedY;
    };
    const int32_t right = monitor.right;
    const int32_t bottom = monitor.bottom;
    const Case cases[] = {
        {right + 500, bottom + 500, right - 200, bottom - 100},                      // below and right
        {monitor.left - 900, bottom + 40, monitor.left, bottom - 100},               // below and left
        {monitor.left + 10, monitor.top - 400, monitor.left + 10, monitor.top},      // above only
        {monitor.left + 30, monitor.top + 20, monitor.left + 30, monitor.top + 20},  // on it: stays
        {right - 10, bottom - 10, right - 10, bottom - 10},                          // partly on it: stays
    };
    for (const Case& c : cases) {
        Window_SetPosition(c.x, c.y);
        Window_MoveOntoVisibleArea();
        EXPECT_EQ(Window_GetClientX(), c.expectedX) << c.x << "," << c.y;
        EXPECT_EQ(Window_GetClientY(), c.expectedY) << c.x << "," << c.y;
    }
}

TEST_F(WindowVisibleArea, WithoutTheShellsHookTheWindowStaysWhereItIs)
{
    g_WindowHooks.keepOnScreen = nullptr;
    Window_SetPosition(monitor.right + 500, monitor.bottom + 500);
    Window_MoveOntoVisibleArea();
    EXPECT_EQ(Window_GetClientX(), monitor.right + 500);
    EXPECT_EQ(Window_GetClientY(), monitor.bottom + 500);
}

}  // namespace
