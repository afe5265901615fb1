#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "runner/core/mutex.h"

namespace mutex_test {

// The holder takes the lock again inside itself; nobody else gets it, nor
// lets it go, until the outermost hold ends.
TEST(RunnerMutex, ReentrantForItsHolderOnly)
{
    Mutex mutex("TestMutex");
    std::atomic<bool> otherHolds{false};
    mutex.Lock();
    mutex.Lock();
    std::thread other([&] {
        mutex.Unlock();  // not its lock: nothing changes
        MutexLock lock(mutex);
        otherHolds = true;
    });
    mutex.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(otherHolds.load());
    {
        MutexLock again(mutex);  // still the holder: taken at once
        EXPECT_FALSE(otherHolds.load());
    }
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(otherHolds.load());
}

// Threads that find the lock held, some briefly and some long enough to
// sleep on it, each see the others' whole updates.
TEST(RunnerMutex, ExcludesUnderContention)
{
    Mutex mutex("TestMutex");
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    int64_t counter = 0;  // plain: only the lock orders it
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                MutexLock outer(mutex);
                MutexLock inner(mutex);
                const int64_t seen = counter;
                // Now and then a long hold, so that waiters go to sleep.
                if (round % 2000 == t) std::this_thread::sleep_for(std::chrono::microseconds(200));
                counter = seen + 1;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, int64_t{kThreads} * kRounds);
}

}  // namespace mutex_test
