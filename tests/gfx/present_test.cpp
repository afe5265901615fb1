// Presentation on the null device: the present interval, the fallback from
// waiting for the display's blank to sleep-based timing, and a lost device.
#include "runner/core/timing.h"
#include "tests/support/gfx_test_support.h"

namespace {

constexpr const char* kFallback =
    "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n";

int32_t Count(const std::string& text, const std::string& what)
{
    int32_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

TEST_F(GraphicsTest, PresentIntervalFollowsTheTimingMethod)
{
    struct Case {
        int32_t method;
        uint32_t flags;
        int32_t vblanksPerFrame;
        int32_t firstInterval;
        int32_t laterInterval;
        int32_t fallbackLines;
    };
    const Case cases[] = {
        // Counting blanks: the display cannot be waited on, so the first wait
        // gives up (interval 1) and sleep-based timing takes over, once.
        {TIMING_COUNT_VSYNCS, 0, 1, 1, 0, 1},
        {TIMING_COUNT_VSYNCS, GRAPHICS_FLAG_VSYNC, 1, 1, 1, 1},
        {TIMING_COUNT_VSYNCS, 0, 0, 0, 0, 0},  // no wait asked: interval 0
        {TIMING_SLEEP, GRAPHICS_FLAG_VSYNC, 1, 1, 1, 0},
        {TIMING_SLEEP, 0, 1, 0, 0, 0},
        {TIMING_SYSTEM, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Start(RenderDeviceKind::Null, 64, 48, c.flags);
        GR_SetTimingMethod(c.method);
        GR_SetPresentPacing(c.vblanksPerFrame, 1000);
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(GR_D3D_StartFrame());
            ASSERT_TRUE(GR_D3D_EndFrame(true));
            EXPECT_EQ(Null()->lastInterval, frame == 0 ? c.firstInterval : c.laterInterval)
                << "method " << c.method << " flags " << c.flags << " blanks " << c.vblanksPerFrame << " frame "
                << frame;
        }
        EXPECT_EQ(Count(console.text, kFallback), c.fallbackLines) << "method " << c.method;
        TearDown();
        Runner_ResetForTests();
        SetUp();
    }
}

TEST_F(GraphicsTest, AFrameIsWaitedForOnlyWhenItIsNotLateYet)
{
    Start(RenderDeviceKind::Null, 64, 48);
    GR_SetTimingMethod(TIMING_COUNT_VSYNCS);
    struct Case {
        int32_t framesPerSecond;
        int64_t elapsedUS;  // since the frame started
        bool noWait;
    };
    const Case cases[] = {
        {1000, 5000, true},  // a millisecond a frame, five gone
        // Not late yet: waits, and gives up on the display. The frames not
        // yet late keep milliseconds in hand, so that a loaded machine's
        // delay before the wait cannot make them late.
        {100, 5000, false},
        {0, 1000001, true},  // a speed of 0 counts as one frame a second
        {0, 990000, false},
    };
    for (const Case& c : cases) {
        g_Present.revertedToSleep = false;
        g_Present.slackUS = 0;
        GR_SetPresentPacing(1, c.framesPerSecond);
        g_Present.frameStartUS = Timing_GetTimeUS() - c.elapsedUS;
        console.text.clear();
        EXPECT_EQ(GR_D3D_WaitForVBlank(), c.noWait) << c.framesPerSecond << " fps, " << c.elapsedUS << " us";
        EXPECT_EQ(Count(console.text, kFallback), c.noWait ? 0 : 1);
        EXPECT_EQ(g_Present.revertedToSleep, !c.noWait);
        // Slack is carried, but never beyond one display period.
        EXPECT_LE(g_Present.slackUS, 16667);
        EXPECT_GE(g_Present.slackUS, -16667);
    }
}

int64_t s_sleepBudget = -1;
int64_t NoteSleepBudget(int64_t budgetUS)
{
    s_sleepBudget = budgetUS;
    return 0;
}

TEST_F(GraphicsTest, AFrameNotPresentedIsSleptForAlsoOnceTheDisplayIsGivenUp)
{
    Start(RenderDeviceKind::Null, 64, 48);
    GR_SetTimingMethod(TIMING_COUNT_VSYNCS);
    GR_SetPresentPacing(1, 100);
    g_Present.revertedToSleep = true;
    g_Present.slackUS = 0;
    // 2 ms into a 10 ms frame: the sleep is what is left but 1.5 ms.
    g_Present.frameStartUS = Timing_GetTimeUS() - 2000;
    s_sleepBudget = -1;
    int64_t (*saved)(int64_t) = g_TrimObjectPoolsHook;
    g_TrimObjectPoolsHook = NoteSleepBudget;
    ASSERT_TRUE(GR_D3D_StartFrame());
    ASSERT_TRUE(GR_D3D_EndFrame(false));
    g_TrimObjectPoolsHook = saved;
    EXPECT_GT(s_sleepBudget, 0);
    EXPECT_LE(s_sleepBudget, 6500);
    // The display given up on is asked again, and given up on again.
    EXPECT_EQ(Count(console.text, kFallback), 1);
    EXPECT_TRUE(g_Present.revertedToSleep);
}

TEST_F(GraphicsTest, ALostDeviceAtPresentIsRebuilt)
{
    Start(RenderDeviceKind::Null, 64, 48);
    GR_SetTimingMethod(TIMING_SLEEP);
    Null()->presentResults = {RENDER_ERROR_DEVICE_REMOVED};
    ASSERT_TRUE(GR_D3D_StartFrame());
    ASSERT_TRUE(GR_D3D_EndFrame(true));
    ASSERT_NE(GR_D3D_Device, nullptr);
    EXPECT_EQ(Null()->presents, 0);  // a new device
    EXPECT_TRUE(g_GraphicsDevice.deviceReady);
    EXPECT_EQ(g_GraphicsDevice.backBufferWidth, 64);
    int32_t width = 0;
    int32_t height = 0;
    GR_D3D_Device->GetSwapChainSize(&width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    // Frames go on on the new device.
    ASSERT_TRUE(GR_D3D_StartFrame());
    ASSERT_TRUE(GR_D3D_EndFrame(true));
    EXPECT_EQ(Null()->presents, 1);
}

}  // namespace
