/*
 * Turns the platform's counter, or its millisecond tick count where there is no counter, into
 * microseconds since Timing_Init, and builds waiting and frame pacing on that. Timing_Init fixes
 * the frequency and the origin that later readings are measured from, so it must run before the
 * time is used. A GameClock either steps by the ideal frame period or, without a frame rate,
 * follows the measured time.
 */
#include "runner/core/timing.h"

#include <climits>
#include <mutex>

#include "platform/kernel/clock.h"

std::atomic<int32_t> g_SleepMargin{10};
void (*g_ProcessMessagesHook)() = nullptr;

// Real-time mode with everything zero is exactly what a reset gives there,
// so the clock needs no start-up code and is ready before any constructor runs.
constinit GameClock g_GameClock{};

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1'000'000;
constexpr int64_t kLongestWaitUS = 3'000'000;
// Caps the frame period of absurdly low rates so the conversion cannot
// overflow; no run lasts that long (about 285 years).
constexpr double kLongestFrameUS = 9'007'199'254'740'992.0;

std::once_flag g_timingInitOnce;
// Zero means there is no counter, and g_startReading then holds microseconds instead of counter
// ticks.
int64_t g_counterFrequency = 0;
int64_t g_startReading = 0;

// Needs fps above 0. The fraction is dropped: 60 fps gives 16666, not 16666.67.
int64_t FramePeriodUS(double fps)
{
    const double period = static_cast<double>(kMicrosecondsPerSecond) / fps;
    return static_cast<int64_t>(period < kLongestFrameUS ? period : kLongestFrameUS);
}

}  // namespace

void Timing_Init()
{
    std::call_once(g_timingInitOnce, [] {
        g_counterFrequency = Clock_QueryFrequency();
        g_startReading = g_counterFrequency != 0 ? Clock_QueryCounter()
                                                 : static_cast<int64_t>(Clock_GetTickCountMs()) * 1000;
    });
}

int64_t Timing_GetStartReading() { return g_startReading; }

// With a frequency of 10,000,000, 25,000,000 ticks split into 2 whole seconds and 5,000,000 left
// over, giving 2,000,000 + 500,000 microseconds.
int64_t Timing_CounterToUS(int64_t ticks, int64_t frequency)
{
    // Splitting off whole seconds keeps ticks * 1,000,000 from overflowing
    // after a few hours of a nanosecond counter.
    return ticks / frequency * kMicrosecondsPerSecond + ticks % frequency * kMicrosecondsPerSecond / frequency;
}

int64_t (*g_TimingSource)() = nullptr;

int64_t Timing_GetTimeUS()
{
    if (g_TimingSource != nullptr) return g_TimingSource();
    if (g_counterFrequency == 0) return static_cast<int64_t>(Clock_GetTickCountMs()) * 1000 - g_startReading;
    return Timing_CounterToUS(Clock_QueryCounter() - g_startReading, g_counterFrequency);
}

void Timing_Wait(int64_t microseconds, bool precise)
{
    if (microseconds <= 0) return;
    if (microseconds > kLongestWaitUS) microseconds = kLongestWaitUS;

    if (!precise) {
        Clock_SleepUS(microseconds);
        return;
    }

    const int64_t start = Timing_GetTimeUS();
    // The margin is held back from the sleep because a sleep may overrun. With a margin of 10, a
    // wait of 16,666 sleeps 6 ms and spins through the rest; a wait of 5,000 gives a negative
    // value and only spins.
    const int64_t coarseMs = (microseconds - int64_t{g_SleepMargin.load(std::memory_order_relaxed)} * 1000) / 1000;
    if (coarseMs > 0) Clock_SleepUS(coarseMs * 1000);

    int64_t now;
    do {
        if (g_ProcessMessagesHook != nullptr) g_ProcessMessagesHook();
        // The body runs at least once, so messages are pumped even when the sleep used up the
        // whole wait. A clock reading below start also ends the loop instead of spinning on.
        now = Timing_GetTimeUS();
    } while (now >= start && now < start + microseconds);
}

int64_t GameClock_Reset(GameClock* clock)
{
    clock->elapsed.exchange(0);
    // In real-time mode the reference becomes 0, so the next advance measures from the clock's
    // origin.
    const int64_t reference = clock->fps.load() > 0 ? Timing_GetTimeUS() : 0;
    const int64_t previous = clock->reference.exchange(reference);
    clock->delta.exchange(0);
    return previous;
}

void GameClock_SetFPS(GameClock* clock, double fps)
{
    // The rate must be stored first, since the reset reads it to choose the new reference.
    clock->fps.exchange(fps);
    GameClock_Reset(clock);
}

double GameClock_GetFPS(const GameClock* clock)
{
    const double fps = clock->fps.load();
    if (fps > 0) return fps;
    const int64_t delta = clock->delta.load();
    // Real-time mode derives the rate from the last advance: a delta of 20,000 gives 50. Before
    // any advance delta is 0, and 30 avoids dividing by it.
    return delta < 1 ? 30.0 : static_cast<double>(kMicrosecondsPerSecond) / static_cast<double>(delta);
}

int32_t GameClock_GetWholeFPS(const GameClock* clock)
{
    const double fps = GameClock_GetFPS(clock);
    return fps < 2147483647.0 ? static_cast<int32_t>(fps) : INT32_MAX;
}

void GameClock_Advance(GameClock* clock)
{
    const double fps = clock->fps.load();
    const int64_t reference = clock->reference.load();
    // The ideal period is added to the old reference, not to the current time, so late frames do
    // not stretch game time.
    const int64_t next = fps > 0 ? reference + FramePeriodUS(fps) : Timing_GetTimeUS();
    const int64_t delta = next - reference;
    clock->delta.exchange(delta);
    clock->elapsed.fetch_add(static_cast<uint64_t>(delta));
    clock->reference.exchange(next);
}
