#include <gtest/gtest.h>

#include <vector>

#include "runner/core/timing.h"
#include "runner/gfx/gr_present.h"
#include "runner/room/room.h"
#include "runner/shell/run_flags.h"
#include "runner/shell/tick.h"

namespace {

struct PacingCase {
    double speed;  // 0: no set speed
    float refresh;
    bool vsync;
    int32_t method;
    int64_t elapsed;
    int32_t interval;  // expected
    int64_t wait;      // expected
};

PacingDecision Decide(const PacingCase& c)
{
    PacingInput input{};
    input.setSpeed = c.speed;
    input.clockFPS = c.speed > 0 ? c.speed : 30;
    input.elapsed = c.elapsed;
    input.timingMethod = c.method;
    input.ownPacing = true;
    input.vsync = c.vsync;
    input.refreshRate = c.refresh;
    input.presentInterval = 7;  // what an earlier tick chose
    return Tick_DecidePacing(input);
}

TEST(TickPacing, PresentIntervalAndSleepPerSpeedDisplayRateAndVsync)
{
    const PacingCase cases[] = {
        // The display rate a small whole multiple of the speed: the present paces.
        {60, 60.0f, false, TIMING_COUNT_VSYNCS, 0, 1, 0},
        {60, 60.0f, true, TIMING_COUNT_VSYNCS, 0, 1, 0},
        {30, 60.0f, false, TIMING_COUNT_VSYNCS, 0, 2, 0},
        {60, 120.0f, true, TIMING_COUNT_VSYNCS, 0, 2, 0},
        {60, 59.94f, false, TIMING_COUNT_VSYNCS, 0, 1, 0},
        // Not close enough to a multiple, or a multiple of 5 and more: the runner sleeps.
        {60, 144.0f, false, TIMING_COUNT_VSYNCS, 0, 0, 16666},
        {60, 144.0f, true, TIMING_COUNT_VSYNCS, 0, 1, 16666},
        {20, 100.0f, false, TIMING_COUNT_VSYNCS, 0, 0, 50000},
        {50, 59.94f, false, TIMING_COUNT_VSYNCS, 0, 0, 20000},
        // No measured display rate never means "do not pace".
        {60, 0.0f, false, TIMING_COUNT_VSYNCS, 0, 0, 16666},
        // The sleep is what is left of the period.
        {60, 144.0f, false, TIMING_COUNT_VSYNCS, 10000, 0, 6666},
        {60, 144.0f, false, TIMING_COUNT_VSYNCS, 20000, 0, 0},
        // Sleeping method: the interval is left as it was.
        {60, 60.0f, true, TIMING_SLEEP, 0, 7, 16666},
        {1, 60.0f, false, TIMING_SLEEP, 0, 7, 1000000},
        // Without a set speed: no wait at all.
        {0, 60.0f, true, TIMING_COUNT_VSYNCS, 0, 1, 0},
        {0, 60.0f, false, TIMING_SLEEP, 0, 7, 0},
    };
    for (const PacingCase& c : cases) {
        const PacingDecision decision = Decide(c);
        EXPECT_TRUE(decision.runnerWaits);
        EXPECT_EQ(decision.presentInterval, c.interval) << c.speed << " fps on " << c.refresh << " Hz";
        EXPECT_EQ(decision.wait, c.wait) << c.speed << " fps on " << c.refresh << " Hz, method " << c.method;
        EXPECT_EQ(decision.frameRate, c.speed > 0 ? static_cast<int32_t>(c.speed) : 60);
    }
}

TEST(TickPacing, NoRunnerWaitWithMethodTwoOrForeignPacing)
{
    const PacingDecision none = Decide({60, 144.0f, false, TIMING_SYSTEM, 0, 7, 0});
    EXPECT_FALSE(none.runnerWaits);
    EXPECT_EQ(none.wait, 0);
    EXPECT_EQ(none.presentInterval, 7);

    PacingInput input{};
    input.setSpeed = 60;
    input.clockFPS = 60;
    input.timingMethod = TIMING_COUNT_VSYNCS;
    input.ownPacing = false;
    input.refreshRate = 60.0f;
    EXPECT_FALSE(Tick_DecidePacing(input).runnerWaits);

    // A debugger holding the game: the runner still sleeps, the interval stays.
    input.ownPacing = true;
    input.debuggerPaused = true;
    input.presentInterval = 3;
    input.refreshRate = 144.0f;
    const PacingDecision paused = Tick_DecidePacing(input);
    EXPECT_EQ(paused.presentInterval, 3);
    EXPECT_EQ(paused.wait, 16666);
}

// A clock that moves only when told to or when the runner waits.
struct FakeClock {
    static int64_t time;
    static std::vector<int64_t> waits;
    static int64_t Now() { return time; }
    static void Wait(int64_t microseconds)
    {
        waits.push_back(microseconds);
        if (microseconds > 0) time += microseconds;
    }
};
int64_t FakeClock::time = 0;
std::vector<int64_t> FakeClock::waits;

class TickLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const TickClock clock{FakeClock::Now, FakeClock::Wait};
        FakeClock::time = 5000000;
        FakeClock::waits.clear();
        Tick_SetClock(&clock);
        GameClock_SetFPS(&g_GameClock, 60);
        GR_SetTimingMethod(TIMING_SLEEP);
        g_GameRunning = true;
        g_NewRoomCode = -1;
        g_TickCount = 0;
        Tick_ResetFrameTiming();
    }
    void TearDown() override
    {
        Tick_SetClock(nullptr);
        GameClock_SetFPS(&g_GameClock, 0);
        GR_SetTimingMethod(TIMING_COUNT_VSYNCS);
        g_GameRunning = false;
        g_NewRoomCode = -1;
    }
};

TEST_F(TickLoop, WaitsTheRestOfThePeriodAndCountsFrames)
{
    EXPECT_EQ(Runner_Tick(), 60);
    FakeClock::time += 4000;  // work between ticks
    EXPECT_EQ(Runner_Tick(), 60);
    EXPECT_EQ(FakeClock::waits, (std::vector<int64_t>{16666, 12666}));
    EXPECT_EQ(g_TickCount, 2u);

    // The frames of the first whole second become the real frame rate.
    for (int i = 0; i < 60; ++i) Runner_Tick();
    EXPECT_EQ(g_RealFrameRate, 60);
}

TEST_F(TickLoop, NoFrameRunsOnceTheGameHasEnded)
{
    g_NewRoomCode = -100;
    EXPECT_EQ(Runner_Tick(), 60);
    EXPECT_FALSE(g_GameRunning);
    EXPECT_EQ(g_TickCount, 0u);

    // Still paced, never run.
    g_NewRoomCode = -1;
    GameClock_SetFPS(&g_GameClock, 30);
    EXPECT_EQ(Runner_Tick(), 60);
    EXPECT_EQ(g_TickCount, 0u);
    EXPECT_EQ(FakeClock::waits.back(), 33333);
}

// Pools of fake objects; deleting one costs 10 µs of the fake clock.
std::vector<int32_t> s_pools;
int32_t s_deleted = 0;
bool DeleteFakeHead(int32_t kind)
{
    if (kind >= static_cast<int32_t>(s_pools.size()) || s_pools[kind] == 0) return false;
    --s_pools[kind];
    ++s_deleted;
    FakeClock::time += 10;
    return true;
}

TEST_F(TickLoop, SpareTimeDeletesPooledObjectsWithinTheBudget)
{
    // Enough time: every pool is emptied and the rest of the budget is left.
    s_pools = {5, 0, 12};
    s_deleted = 0;
    EXPECT_EQ(Tick_TrimPools(1000, DeleteFakeHead), 1000 - 170);
    EXPECT_EQ(s_deleted, 17);

    // The clock is read after every 8th deletion of a pool, so a pool stops
    // only at such a count once the budget is spent; later pools wait.
    s_pools = {100, 100};
    s_deleted = 0;
    EXPECT_EQ(Tick_TrimPools(150, DeleteFakeHead), 0);
    EXPECT_EQ(s_deleted, 16);
    EXPECT_EQ(s_pools, (std::vector<int32_t>{84, 100}));
}

}  // namespace
