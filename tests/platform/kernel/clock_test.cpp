/*
 * Takes real sleeps and checks that the kernel clock reports at least the time asked for, even
 * when signals break in. Both tests read the counter before and after a sleep and put the
 * difference through the same conversion to microseconds.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "platform/kernel/clock.h"

namespace {

std::atomic<int> g_interruptions{0};

void CountInterruption(int) { g_interruptions++; }

// Multiplying first keeps fractions of a second: at 1,000,000,000 ticks a second, 20,000,000 ticks
// give 20,000. The product must fit 64 bits, so this suits short spans only.
int64_t CounterToUS(int64_t ticks) { return ticks * 1'000'000 / Clock_QueryFrequency(); }

TEST(Clock, CounterAndTickCountFollowASleep)
{
    ASSERT_GT(Clock_QueryFrequency(), 0);
    const int64_t counter = Clock_QueryCounter();
    const uint64_t ticks = Clock_GetTickCountMs();
    ASSERT_EQ(Clock_SleepUS(20'000), 0);
    const int64_t sleptUS = CounterToUS(Clock_QueryCounter() - counter);

    EXPECT_GE(sleptUS, 20'000);
    // Loose enough for a loaded machine; a sleep taken in the wrong unit
    // (20 s) still fails it.
    EXPECT_LT(sleptUS, 5'000'000);
    EXPECT_GE(Clock_GetTickCountMs() - ticks, 20u);
}

TEST(Clock, SleepResumesAfterSignals)
{
    // No SA_RESTART: every signal breaks the sleep off with EINTR.
    struct sigaction interrupt {};
    interrupt.sa_handler = CountInterruption;
    sigemptyset(&interrupt.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR2, &interrupt, &previous), 0);
    g_interruptions = 0;

    int64_t sleptUS = 0;
    int result = -1;
    std::thread sleeper([&] {
        const int64_t start = Clock_QueryCounter();
        result = Clock_SleepUS(100'000);
        sleptUS = CounterToUS(Clock_QueryCounter() - start);
    });
    for (int i = 0; i < 5; ++i) {
        Clock_SleepUS(10'000);
        pthread_kill(sleeper.native_handle(), SIGUSR2);
    }
    // The join comes before the old handler returns, since a signal still pending would otherwise
    // meet SIGUSR2's default action and end the process. It also makes both results readable here.
    sleeper.join();
    sigaction(SIGUSR2, &previous, nullptr);

    EXPECT_GT(g_interruptions, 0);
    EXPECT_EQ(result, 0);
    EXPECT_GE(sleptUS, 100'000);
}

}  // namespace
