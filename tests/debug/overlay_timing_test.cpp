// The "Total" timing bar runs from the graphics frame's start to the
// overlay's drawing, and fps_real is 1000000 over it in single precision.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
        DebugOverlay_BeginFrame();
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
    // Taken once; a frame drawn without a start starts there, with no length.
    EXPECT_EQ(DebugOverlay_TakeTotalBarUS(), -1);
    DebugOverlay_Draw();
    EXPECT_EQ(DebugOverlay_TakeTotalBarUS(), 0);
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

struct Bar {
    const char* name;
    uint64_t start, end;
    uint32_t colour;
};

void ExpectBars(const std::vector<Bar>& expected)
{
    const std::span<const DebugOverlayTimer> bars = DebugOverlay_GetTimers();
    ASSERT_EQ(bars.size(), expected.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_STREQ(bars[i].name, expected[i].name) << i;
        EXPECT_EQ(bars[i].start, expected[i].start) << expected[i].name;
        EXPECT_EQ(bars[i].end, expected[i].end) << expected[i].name;
        EXPECT_EQ(bars[i].colour, expected[i].colour) << expected[i].name;
    }
}

TEST_F(OverlayTiming, BarsNestInsideTotalAndKeepTheirOpeningOrder)
{
    // A bar opened before the graphics frame (the wait) starts a frame of its
    // own; the graphics frame's start begins afresh.
    s_now = 100;
    DebugOverlay_BeginTimer(OVERLAY_TIMER_WAIT, "TimingWait");
    s_now = 900;
    DebugOverlay_EndTimer();
    ASSERT_EQ(DebugOverlay_GetTimers().size(), 2u);

    s_now = 1000;
    DebugOverlay_BeginFrame();
    s_now = 1010;
    DebugOverlay_BeginTimer(OVERLAY_TIMER_UPDATE, "Update");
    s_now = 1015;
    DebugOverlay_BeginTimer(0xFF123456u, "Inner");
    s_now = 1020;
    DebugOverlay_EndTimer();
    s_now = 1030;
    DebugOverlay_EndTimer();
    DebugOverlay_EndTimer();  // no more than Total open: it ends here
    s_now = 1040;
    DebugOverlay_Draw();
    ExpectBars({{"Total", 1000, 1030, OVERLAY_TIMER_TOTAL},
                {"Update", 1010, 1030, OVERLAY_TIMER_UPDATE},
                {"Inner", 1015, 1020, 0xFF123456u}});
    EXPECT_EQ(DebugOverlay_TakeTotalBarUS(), 30);

    // The drawing closes only the innermost open bar, then no bar is open.
    DebugOverlay_BeginFrame();
    DebugOverlay_BeginTimer(OVERLAY_TIMER_DRAW, "Draw");
    s_now = 1100;
    DebugOverlay_Draw();
    EXPECT_EQ(DebugOverlay_GetTimers()[1].end, 1100u);
    EXPECT_EQ(DebugOverlay_GetTimers()[0].end, 0u);
    s_now = 1200;
    DebugOverlay_EndTimer();
    EXPECT_EQ(DebugOverlay_GetTimers()[0].end, 0u);
}

TEST_F(OverlayTiming, BarsPastTheLimitRecordNothingButTheirClosesStillEndBars)
{
    s_now = 0;
    DebugOverlay_BeginFrame();
    for (int32_t i = 1; i < DEBUG_OVERLAY_MAX_TIMERS; ++i) {
        DebugOverlay_BeginTimer(OVERLAY_TIMER_DRAW, "Draw");
        DebugOverlay_EndTimer();
    }
    s_now = 50;
    DebugOverlay_BeginTimer(OVERLAY_TIMER_SCROLL, "Surplus");
    EXPECT_EQ(DebugOverlay_GetTimers().size(), static_cast<size_t>(DEBUG_OVERLAY_MAX_TIMERS));
    EXPECT_STREQ(DebugOverlay_GetTimers().back().name, "Draw");
    DebugOverlay_EndTimer();  // ends Total, the innermost open bar
    s_now = 80;
    DebugOverlay_Draw();
    EXPECT_EQ(DebugOverlay_TakeTotalBarUS(), 50);
}

}  // namespace overlay_timing_test
