#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <thread>

#include "platform/kernel/clock.h"
#include "runner/core/timing.h"
#include "tests/support/runner_fixture.h"

namespace timing_test {

// Counts the pumps of a wait and notes when the first one came; puts the
// shell's settings back afterwards.
class TimingWait : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Timing_Init();
        s_pumps = 0;
        s_firstPumpUS = -1;
        g_ProcessMessagesHook = &CountPump;
    }

    static void CountPump()
    {
        if (s_pumps++ == 0) s_firstPumpUS = Timing_GetTimeUS();
    }

    static inline int s_pumps = 0;
    static inline int64_t s_firstPumpUS = -1;
};

TEST_F(TimingWait, PreciseWaitSleepsToTheMarginThenSpinsPumpingAndNeverEndsEarly)
{
    struct Case {
        int64_t waitUS;
        int32_t marginMs;
        int64_t coarseUS;  // the pump may not run before this much has passed
    };
    const Case cases[] = {
        {15'000, 10, 5'000},
        {12'345, 2, 10'000},  // the coarse part is whole milliseconds
        {10'999, 10, 0},      // less than a millisecond above the margin: spin only
        {2'500, 10, 0},       // shorter than the margin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wait " << c.waitUS << " us, margin " << c.marginMs << " ms");
        s_pumps = 0;
        g_SleepMargin = c.marginMs;
        const int64_t start = Timing_GetTimeUS();
        Timing_Wait(c.waitUS, true);
        const int64_t waited = Timing_GetTimeUS() - start;
        EXPECT_GE(waited, c.waitUS);
        // The upper bounds allow for a loaded machine; a wait taken in
        // the wrong unit still fails them.
        EXPECT_LT(waited, c.waitUS + 1'000'000);
        ASSERT_GT(s_pumps, 0);
        EXPECT_GE(s_firstPumpUS - start, c.coarseUS);
    }
}

TEST_F(TimingWait, NotPreciseWaitIsOneSleepWithoutPumping)
{
    const int64_t start = Timing_GetTimeUS();
    Timing_Wait(20'000, false);
    const int64_t waited = Timing_GetTimeUS() - start;
    EXPECT_GE(waited, 20'000);
    EXPECT_LT(waited, 1'000'000);
    EXPECT_EQ(s_pumps, 0);
}

TEST_F(TimingWait, NothingHappensForZeroOrLess)
{
    for (const int64_t us : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min()}) {
        for (const bool precise : {false, true}) {
            SCOPED_TRACE(testing::Message() << us << (precise ? " precise" : " not precise"));
            const int64_t start = Timing_GetTimeUS();
            Timing_Wait(us, precise);
            EXPECT_LT(Timing_GetTimeUS() - start, 50'000);
            EXPECT_EQ(s_pumps, 0);
        }
    }
}

TEST_F(TimingWait, LongWaitsAreCappedAtThreeSeconds)
{
    // Both kinds at once, so the cap costs three seconds, not six.
    int64_t waitedNotPrecise = 0;
    std::thread other([&] {
        const int64_t start = Timing_GetTimeUS();
        Timing_Wait(5'000'000, false);
        waitedNotPrecise = Timing_GetTimeUS() - start;
    });
    const int64_t start = Timing_GetTimeUS();
    Timing_Wait(5'000'000, true);
    const int64_t waitedPrecise = Timing_GetTimeUS() - start;
    other.join();

    EXPECT_GE(waitedPrecise, 3'000'000);
    EXPECT_LT(waitedPrecise, 4'500'000);
    EXPECT_GE(waitedNotPrecise, 3'000'000);
    EXPECT_LT(waitedNotPrecise, 4'500'000);
}

TEST(TimingClock, CountsMicrosecondsOfTheMonotonicClock)
{
    Timing_Init();
    const int64_t before = Timing_GetTimeUS();
    Clock_SleepUS(20'000);
    const int64_t slept = Timing_GetTimeUS() - before;
    EXPECT_GE(slept, 20'000);
    EXPECT_LT(slept, 5'000'000);
}

// A process that must run the same way every time gives the runner a clock
// of its own; taken away, the counter answers again.
TEST(TimingClock, ASourceSetInPlaceOfTheCounterAnswersForIt)
{
    Timing_Init();
    static int64_t s_reading = 0;
    g_TimingSource = [] { return s_reading += 7; };
    EXPECT_EQ(Timing_GetTimeUS(), 7);
    EXPECT_EQ(Timing_GetTimeUS(), 14);
    g_TimingSource = nullptr;
    const int64_t before = Timing_GetTimeUS();
    Clock_SleepUS(2'000);
    EXPECT_GE(Timing_GetTimeUS() - before, 2'000);
}

TEST(TimingClock, CounterDifferencesConvertExactlyWithoutOverflow)
{
    struct Case {
        int64_t ticks;
        int64_t frequency;
        int64_t microseconds;
    };
    const Case cases[] = {
        {999, 1'000'000'000, 0},  // below one microsecond
        {1'500'000'000, 1'000'000'000, 1'500'000},
        {10'800'000'000'000, 1'000'000'000, 10'800'000'000},  // three hours of nanoseconds
        {25'920'000'000'000, 10'000'000, 2'592'000'000'000},  // thirty days at 10 MHz
        {7, 3, 2'333'333},                                    // truncated, not rounded
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Timing_CounterToUS(c.ticks, c.frequency), c.microseconds) << c.ticks << " at " << c.frequency;
    }
}

TEST(GameClock, FixedRateAdvancesByTheIdealFrameTimeWhateverTheRealTime)
{
    Timing_Init();
    GameClock clock{};
    GameClock_SetFPS(&clock, 60);
    const int64_t reference = clock.reference;
    // A fast frame, a slow one and one of about the right length.
    for (const int64_t frameUS : {int64_t{0}, int64_t{40'000}, int64_t{16'000}}) {
        Clock_SleepUS(frameUS);
        GameClock_Advance(&clock);
    }
    EXPECT_EQ(clock.elapsed, 3u * 16'666u);
    EXPECT_EQ(clock.delta, 16'666);
    EXPECT_EQ(clock.reference, reference + 3 * 16'666);
}

TEST(GameClock, RealTimeModeFollowsTheClock)
{
    Timing_Init();
    GameClock clock{};
    GameClock_SetFPS(&clock, 0);
    EXPECT_EQ(clock.reference, 0);

    GameClock_Advance(&clock);
    const uint64_t firstAdvance = clock.elapsed;
    Clock_SleepUS(20'000);
    const int64_t before = Timing_GetTimeUS();
    GameClock_Advance(&clock);

    EXPECT_GE(clock.delta, 20'000);
    EXPECT_LE(clock.reference, Timing_GetTimeUS());
    EXPECT_GE(clock.reference, before);
    EXPECT_EQ(clock.elapsed, firstAdvance + static_cast<uint64_t>(clock.delta.load()));
    EXPECT_DOUBLE_EQ(GameClock_GetFPS(&clock), 1'000'000.0 / static_cast<double>(clock.delta));
}

TEST(GameClock, ResetReturnsThePreviousReferenceAndClearsTheTotals)
{
    Timing_Init();
    GameClock clock{};
    GameClock_SetFPS(&clock, 50);
    GameClock_Advance(&clock);
    GameClock_Advance(&clock);
    const int64_t advanced = clock.reference;

    const int64_t before = Timing_GetTimeUS();
    EXPECT_EQ(GameClock_Reset(&clock), advanced);
    EXPECT_EQ(clock.elapsed, 0u);
    EXPECT_EQ(clock.delta, 0);
    EXPECT_GE(clock.reference, before);
    EXPECT_LE(clock.reference, Timing_GetTimeUS());

    GameClock_SetFPS(&clock, -1);  // real-time mode starts from zero
    EXPECT_EQ(clock.reference, 0);
}

TEST(GameClock, FramesPerSecond)
{
    struct Case {
        const char* what;
        double fps;
        int64_t lastDeltaUS;
        bool resetAfter;
        double expected;
    };
    const Case cases[] = {
        {"set to 60", 60, 0, false, 60},
        {"a set rate ignores the last frame", 60, 20'000, false, 60},
        {"real-time, last frame 20 ms", 0, 20'000, false, 50},
        {"a negative rate is real-time", -5, 20'000, false, 50},
        {"real-time right after a reset", 0, 20'000, true, 30},
    };
    Timing_Init();
    for (const Case& c : cases) {
        GameClock clock{};
        GameClock_SetFPS(&clock, c.fps);
        clock.delta = c.lastDeltaUS;
        if (c.resetAfter) GameClock_Reset(&clock);
        EXPECT_DOUBLE_EQ(GameClock_GetFPS(&clock), c.expected) << c.what;
    }
}

}  // namespace timing_test
