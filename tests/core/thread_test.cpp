/*
 * Starts, stops and joins real system threads and checks what the thread record holds at each
 * stage. Each test passes Thread_Start a routine and a pointer to a local struct, which the
 * routine fills through the record's argument. Sighting has plain fields, so they are read after
 * Thread_Join; Poller uses atomics because its test looks while the thread is still running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "runner/core/thread.h"
#include "runner/core/timing.h"
#include "tests/support/runner_fixture.h"

namespace thread_test {

// Linux keeps a nice value per thread, so the kernel's thread id is needed here; a pthread_t would
// not do.
int CurrentNice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); }

struct Sighting {
    Thread* record = nullptr;
    void* argument = nullptr;
    int nice = 0;
    // Linux limits a thread name to 15 characters and the terminator.
    char name[16] = {};
};

void NoteWhatTheRoutineSees(Thread* thread)
{
    auto* sighting = static_cast<Sighting*>(thread->argument);
    sighting->record = thread;
    sighting->argument = thread->argument;
    sighting->nice = CurrentNice();
    pthread_getname_np(pthread_self(), sighting->name, sizeof sighting->name);
}

TEST(Thread, RoutineIsCalledWithItsRecordAndPriority)
{
    Sighting sighting;
    Thread thread{};
    ASSERT_TRUE(Thread_Start(&thread, NoteWhatTheRoutineSees, &sighting, "sighting", 0));
    Thread_Join(&thread);

    EXPECT_EQ(sighting.record, &thread);
    EXPECT_EQ(sighting.argument, &sighting);
    EXPECT_STREQ(sighting.name, "sighting");
    EXPECT_EQ(thread.error, 0u);
    EXPECT_EQ(thread.running, 0);
    // Nice 19 is the lowest priority there is, so a process already at 19 leaves no room to see a
    // lower one.
    if (CurrentNice() < 19) {
        EXPECT_GT(sighting.nice, CurrentNice()) << "below normal";
    }
}

struct Poller {
    std::atomic<int> polls{0};
    std::atomic<bool> finished{false};
};

void PollUntilAskedToQuit(Thread* thread)
{
    auto* poller = static_cast<Poller*>(thread->argument);
    while (thread->quitRequested.load() == 0) {
        poller->polls++;
        Thread_Sleep(1);
    }
    // Long enough that a join that does not wait would be caught.
    Thread_Sleep(30);
    // Set last, so a join that returns early finds it still false.
    poller->finished = true;
}

TEST(Thread, RunsUntilTheQuitFlagAndJoinWaitsForTheEnd)
{
    Timing_Init();
    Poller poller;
    Thread thread{};
    ASSERT_TRUE(Thread_Start(&thread, PollUntilAskedToQuit, &poller, "poller", 1));
    // A loaded machine may take a while to schedule the new thread.
    for (int32_t waited = 0; poller.polls == 0 && waited < 5000; ++waited) Thread_Sleep(1);
    EXPECT_EQ(thread.running, 1);
    EXPECT_GT(poller.polls, 0);

    // Must come before the join, since the routine loops until it sees a nonzero flag.
    thread.quitRequested = 1;
    const int64_t before = Timing_GetTimeUS();
    Thread_Join(&thread);

    EXPECT_TRUE(poller.finished);
    EXPECT_GE(Timing_GetTimeUS() - before, 30'000);
    EXPECT_EQ(thread.running, 0);
}

// Makes every new thread ask for a stack larger than the address space, so
// that the system refuses to create it.
class UncreatableThreads : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pthread_getattr_default_np(&m_defaults), 0);
        ASSERT_EQ(pthread_attr_getstacksize(&m_defaults, &m_stackSize), 0);
        pthread_attr_t huge;
        ASSERT_EQ(pthread_getattr_default_np(&huge), 0);
        // 2^50 bytes is one pebibyte.
        pthread_attr_setstacksize(&huge, size_t{1} << 50);
        ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
        pthread_attr_destroy(&huge);
    }
    void TearDown() override
    {
        // The default attributes belong to the whole process, so without this later tests could
        // not create threads either.
        pthread_attr_setstacksize(&m_defaults, m_stackSize);
        pthread_setattr_default_np(&m_defaults);
        pthread_attr_destroy(&m_defaults);
    }

private:
    pthread_attr_t m_defaults{};
    size_t m_stackSize = 0;
};

TEST_F(UncreatableThreads, FailureStoresTheSystemErrorAndClearsRunning)
{
    Sighting sighting;
    Thread thread{};
    EXPECT_FALSE(Thread_Start(&thread, NoteWhatTheRoutineSees, &sighting, "refused", 1));
    // EAGAIN is what pthread_create returns when resources for the thread cannot be had.
    EXPECT_EQ(thread.error, static_cast<uint32_t>(EAGAIN));
    EXPECT_EQ(thread.running, 0);
    Thread_Join(&thread);  // nothing to wait for, and no crash
    EXPECT_EQ(sighting.record, nullptr);
}

}  // namespace thread_test
