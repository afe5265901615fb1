// What the tick hands the presentation each pass: the blanks per frame and
// the game speed it chose, and the switch to sleeping that a parent process's
// pacing flag asks for, and the debugger's switch that keeps the display out
// of the pacing.
#include <gtest/gtest.h>

#include <vector>

#include "runner/core/run_flags.h"
#include "runner/core/timing.h"
#include "runner/debug/debugger_link.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_present.h"
#include "runner/shell/tick.h"
#include "runner/window_base/window_shared_block.h"
#include "tests/support/runner_fixture.h"

namespace {

int64_t s_time = 0;
std::vector<int64_t> s_waits;
int64_t Now() { return s_time; }
void Wait(int64_t microseconds)
{
    s_waits.push_back(microseconds);
    if (microseconds > 0) s_time += microseconds;
}

class TickPresent : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        static const TickClock clock{Now, Wait};
        s_time = 1000000;
        s_waits.clear();
        Tick_SetClock(&clock);
        g_GameRunning = true;
        Tick_ResetFrameTiming();
    }
    void TearDown() override
    {
        Tick_SetClock(nullptr);
        GameClock_SetFPS(&g_GameClock, 0);
    }
};

TEST_F(TickPresent, ThePresentGetsTheChosenBlanksAndTheGameSpeed)
{
    struct Case {
        double speed;
        float displayRate;
        int32_t blanks;  // expected
        int64_t wait;    // expected wait of the runner
    };
    const Case cases[] = {
        {30, 60.0f, 2, 0},       // the present paces every second blank
        {60, 144.0f, 0, 16666},  // no whole multiple: the runner sleeps
    };
    for (const Case& c : cases) {
        s_waits.clear();
        GameClock_SetFPS(&g_GameClock, c.speed);
        g_Present.displayRate = c.displayRate;
        Tick_ResetFrameTiming();
        Runner_Tick();
        EXPECT_EQ(g_Present.vblanksPerFrame, c.blanks) << c.speed << " on " << c.displayRate;
        EXPECT_EQ(g_Present.targetFrameRate, static_cast<int32_t>(c.speed));
        ASSERT_FALSE(s_waits.empty());
        EXPECT_EQ(s_waits.front(), c.wait) << c.speed << " on " << c.displayRate;
    }
}

TEST_F(TickPresent, AParentsPacingFlagSwitchesToSleepingWithoutVsync)
{
    GameClock_SetFPS(&g_GameClock, 30);
    g_Present.displayRate = 60.0f;
    g_GraphicsDevice.vsync = true;
    SharedRunnerBlock_Get()->pacingFlag = 1;
    Runner_Tick();
    EXPECT_EQ(g_Present.timingMethod, TIMING_SLEEP);
    EXPECT_FALSE(g_GraphicsDevice.vsync);
    // Sleeping leaves the blanks as they were and waits the whole period.
    EXPECT_EQ(g_Present.vblanksPerFrame, 0);
    ASSERT_FALSE(s_waits.empty());
    EXPECT_EQ(s_waits.front(), 33333);
}

TEST_F(TickPresent, TheDebuggersPacingSwitchMakesTheRunnerSleepTheWholePeriod)
{
    // 30 on a 60 Hz display would be left to the present (2 blanks, no wait).
    GameClock_SetFPS(&g_GameClock, 30);
    g_Present.displayRate = 60.0f;
    g_DebugLink.pacingOff = true;
    Runner_Tick();
    g_DebugLink.pacingOff = false;
    EXPECT_EQ(g_Present.vblanksPerFrame, 0);
    ASSERT_FALSE(s_waits.empty());
    EXPECT_EQ(s_waits.front(), 33333);

    // Switched back on, the present paces again.
    s_waits.clear();
    Tick_ResetFrameTiming();
    Runner_Tick();
    EXPECT_EQ(g_Present.vblanksPerFrame, 2);
    ASSERT_FALSE(s_waits.empty());
    EXPECT_EQ(s_waits.front(), 0);
}

}  // namespace
