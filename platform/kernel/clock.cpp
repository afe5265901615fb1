/*
 * Reads the monotonic clock as a single count of nanoseconds, from which the millisecond ticks and
 * the sleep's deadline are derived; wall-clock seconds are read apart from it.
 */
#include "platform/kernel/clock.h"

#include <cerrno>
#include <ctime>

namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

int64_t ToNanoseconds(const timespec& time) { return time.tv_sec * kNanosecondsPerSecond + time.tv_nsec; }

}  // namespace

int64_t Clock_QueryFrequency()
{
    timespec resolution{};
    // The call only probes for the clock; the frequency is the fixed nanosecond unit, not the
    // reported resolution.
    if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0) return 0;
    return kNanosecondsPerSecond;
}

int64_t Clock_QueryCounter()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return ToNanoseconds(now);
}

uint64_t Clock_GetTickCountMs() { return static_cast<uint64_t>(Clock_QueryCounter() / 1'000'000); }

int Clock_SleepUS(int64_t microseconds)
{
    if (microseconds <= 0) return 0;
    timespec deadline{};
    if (clock_gettime(CLOCK_MONOTONIC, &deadline) != 0) return errno;
    // At 5 s 999,999,000 ns, a sleep of 3 microseconds ends at 6,000,002,000, split into 6 s and
    // 2,000 ns; tv_nsec must stay below one second.
    const int64_t end = ToNanoseconds(deadline) + microseconds * 1000;
    deadline.tv_sec = end / kNanosecondsPerSecond;
    deadline.tv_nsec = end % kNanosecondsPerSecond;
    // An absolute deadline lets a signal-interrupted sleep resume for only
    // the time that is left.
    int result;
    do {
        result = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    } while (result == EINTR);
    return result;
}

int64_t Clock_GetWallSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
