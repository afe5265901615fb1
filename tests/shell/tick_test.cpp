#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "runner/core/object/object_base.h"
#include "runner/core/run_flags.h"
#include "runner/core/timing.h"
#include "runner/core/variable_names.h"
#include "runner/debug/debug_overlay.h"
#include "runner/gfx/gr_present.h"
#include "runner/room/room.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_variables.h"
#include "runner/shell/frame.h"
#include "runner/shell/tick.h"
#include "tests/support/runner_fixture.h"

namespace {

struct PacingCase {
    double speed;  // 0: no set speed
    float refresh;
    bool vsync;
    int32_t method;
    int64_t elapsed;
    int32_t interval;  // expected
    int64_t wait;      // expected
    bool reverted = false;  // the present gave up waiting on the blank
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
    input.revertedToSleep = c.reverted;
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
        // Given up on the blank, counting blanks sleeps as the sleeping method does.
        {60, 60.0f, false, TIMING_COUNT_VSYNCS, 0, 0, 16666, true},
        {60, 60.0f, true, TIMING_COUNT_VSYNCS, 0, 0, 16666, true},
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

class TickLoop : public test_support::RunnerTest {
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
        Tick_ResetFrameTiming();
    }
    void TearDown() override
    {
        Tick_SetClock(nullptr);
        GameClock_SetFPS(&g_GameClock, 0);
        GR_SetTimingMethod(TIMING_COUNT_VSYNCS);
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

TEST_F(TickLoop, TheWaitIsATimingBarOfItsOwn)
{
    DebugOverlay_SetTimerClock(FakeClock::Now);
    Run_SetFrameOverride([](uint8_t*) {});  // no graphics frame starts afresh
    Runner_Tick();
    Run_SetFrameOverride(nullptr);
    const std::span<const DebugOverlayTimer> bars = DebugOverlay_GetTimers();
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_STREQ(bars[1].name, "TimingWait");
    EXPECT_EQ(bars[1].colour, OVERLAY_TIMER_WAIT);
    EXPECT_EQ(bars[1].end - bars[1].start, 16666u);
}

// A frame whose work takes 2 ms of the fake clock.
void TwoMillisecondFrame(uint8_t*) { FakeClock::time += 2000; }

TEST_F(TickLoop, FpsRealIsTheRateTheLastFramesWorkWouldAllow)
{
    BuiltinVar_Clear();
    BuiltinVar_RegisterInstanceVariables();
    BuiltinVar_RegisterGlobalVariables();
    auto fpsReal = [] {
        RValue out;
        RValue_InitUndefined(&out);
        BuiltinVar_Get(nullptr, BuiltinVar_Find("fps_real"), ARRAY_INDEX_NO_INDEX, &out);
        return out.real;
    };
    Run_SetFrameOverride(TwoMillisecondFrame);
    Runner_Tick();
    EXPECT_EQ(fpsReal(), 500.0);
    Run_SetFrameOverride(nullptr);
    BuiltinVar_Clear();
}

// A game speed past what 32 bits count (the game data's or game_set_speed's)
// runs frames at that end of the count, without a wait.
TEST_F(TickLoop, AGameSpeedPastAWholeCountRunsAtItsEnd)
{
    GameClock_SetFPS(&g_GameClock, 1e30);
    EXPECT_EQ(Runner_Tick(), INT32_MAX);
    EXPECT_EQ(g_TickCount, 1u);
    EXPECT_EQ(FakeClock::waits, std::vector<int64_t>{0});
    PacingInput input{};
    input.setSpeed = input.clockFPS = 2.4e29;
    input.ownPacing = true;
    EXPECT_EQ(Tick_DecidePacing(input).frameRate, INT32_MAX);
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

// Freed structs and accessors as the collector leaves them: in their kinds' reuse pools.
void FillPool(int32_t kind, int32_t count)
{
    std::vector<OVObjectBase*> made;
    for (int32_t i = 0; i < count; ++i) made.push_back(OVObjectBase_Alloc(0, VALUE_UNDEFINED, kind, false));
    for (OVObjectBase* object : made) OVObjectBase_Free(object, false);
}

// A clock that moves on by 100 µs at every reading.
struct SteppingClock {
    static int64_t time;
    static int64_t Now() { return time += 100; }
    static void Wait(int64_t) {}
};
int64_t SteppingClock::time = 0;

TEST_F(TickLoop, SpareTimeDeletesThePooledObjectsWithinTheBudget)
{
    static const TickClock stepping{SteppingClock::Now, SteppingClock::Wait};
    Tick_SetClock(&stepping);
    OVObjectBase_DrainPools();

    // Enough time: every pool is emptied; the clock was read at the start,
    // after the 8th deletion of the second pool and at the end.
    FillPool(OBJECT_KIND_STRUCT, 5);
    FillPool(OBJECT_KIND_ACCESSOR, 12);
    EXPECT_EQ(Runner_TrimObjectPools(100000), 100000 - 200);
    EXPECT_EQ(OVObjectBase_PooledCount(OBJECT_KIND_STRUCT), 0);
    EXPECT_EQ(OVObjectBase_PooledCount(OBJECT_KIND_ACCESSOR), 0);

    // The clock is read after every 8th deletion of a pool, so a pool stops
    // only at such a count once the budget is spent; later pools wait.
    FillPool(OBJECT_KIND_STRUCT, 100);
    FillPool(OBJECT_KIND_ACCESSOR, 100);
    EXPECT_EQ(Runner_TrimObjectPools(150), 0);
    EXPECT_EQ(OVObjectBase_PooledCount(OBJECT_KIND_STRUCT), 84);
    EXPECT_EQ(OVObjectBase_PooledCount(OBJECT_KIND_ACCESSOR), 100);
    OVObjectBase_DrainPools();
}

}  // namespace
