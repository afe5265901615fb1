// The "Total" timing bar runs from the graphics frame's start to the
// overlay's drawing, and fps_real is 1000000 over it in single precision.
#include <gtest/gtest.h>

#include <cmath>

#include "runner/core/frame_timing.h"
#include "runner/debug/debug_overlay.h"

namespace overlay_timing_test {

int64_t s_now = 0;
int64_t FakeClock() { return s_now; }

class OverlayTiming : public testing::Test {
protected:
    void SetUp() override { DebugOverlay_SetTimerClock(FakeClock); }
    void TearDown() override
    {
        DebugOverlay_SetTimerClock(nullptr);
        g_LastFrameWork = 0;
    }
    // A frame whose drawing takes work microseconds and whose present blocks
    // for presentWait more; the bar the tick then takes.
    static int64_t Frame(int64_t work, int64_t presentWait)
    {
        DebugOverlay_StartFrame();
        s_now += work;
        DebugOverlay_Draw();
        s_now += presentWait;
        return DebugOverlay_TakeTotalBarUS();
    }
};

TEST_F(OverlayTiming, TheTotalBarEndsBeforeThePresent)
{
    s_now = 1000;
    EXPECT_EQ(Frame(2000, 16000), 2000);
    // Taken once; a frame that never started measures nothing.
    EXPECT_EQ(DebugOverlay_TakeTotalBarUS(), -1);
    DebugOverlay_Draw();
    EXPECT_EQ(DebugOverlay_TakeTotalBarUS(), -1);
}

TEST_F(OverlayTiming, FpsRealIsAMillionOverTheBarInSinglePrecision)
{
    struct Case {
        int64_t bar;
        float fps;
    };
    const Case cases[] = {{2000, 500.0f}, {3, 1000000.0f / 3.0f}, {16667, 1000000.0f / 16667.0f}};
    for (const Case& c : cases) {
        g_LastFrameWork = Frame(c.bar, 5000);
        EXPECT_EQ(FrameTiming_GetRealFPS(), c.fps) << c.bar;
    }
    g_LastFrameWork = Frame(0, 5000);
    EXPECT_TRUE(std::isinf(FrameTiming_GetRealFPS()));
    EXPECT_GT(FrameTiming_GetRealFPS(), 0.0f);
}

}  // namespace overlay_timing_test
