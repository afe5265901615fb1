/*
 * Starts threads through KernelThread and judges them by what they record about themselves. The
 * thread bodies write through their void pointer into a local of the creating test, so that local
 * must outlive the thread and is read only after the join.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "platform/kernel/threads.h"

namespace {

struct Scheduling {
    int policy = -1;
    int nice = 0;
};

Scheduling CurrentScheduling()
{
    Scheduling scheduling;
    sched_param parameters{};
    pthread_getschedparam(pthread_self(), &scheduling.policy, &parameters);
    // Linux keeps a nice value for each thread, so the kernel's thread id is passed to get the
    // calling thread's own value.
    scheduling.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    return scheduling;
}

void NoteScheduling(void* argument) { *static_cast<Scheduling*>(argument) = CurrentScheduling(); }

// Whether this process may put a thread under real-time scheduling at all.
bool RealTimeAllowed()
{
    bool allowed = false;
    // Tried on a short-lived thread, so the test thread keeps its own policy for the comparisons
    // that follow.
    std::thread probe([&] {
        sched_param parameters{};
        parameters.sched_priority = sched_get_priority_min(SCHED_RR);
        allowed = pthread_setschedparam(pthread_self(), SCHED_RR, &parameters) == 0;
    });
    probe.join();
    return allowed;
}

TEST(KernelThread, PriorityHintsAsFarAsTheSystemAllows)
{
    const Scheduling creator = CurrentScheduling();
    ASSERT_EQ(creator.policy, SCHED_OTHER);
    // 19 is the weakest nice value on Linux; a creator already there would leave no room for the
    // greater value that priority 0 must show.
    ASSERT_LT(creator.nice, 19);
    const bool realTime = RealTimeAllowed();

    struct Case {
        int priority;
        const char* expected;
    };
    // Priorities 3 and -1 lie on either side of the range 0 to 2 and must leave the thread with
    // its creator's scheduling.
    const Case cases[] = {
        {0, "lower share"}, {1, "unchanged"}, {2, "real-time"}, {3, "unchanged"}, {-1, "unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "priority " << c.priority);
        Scheduling seen;
        KernelThread thread{};
        ASSERT_EQ(KernelThread_Create(&thread, NoteScheduling, &seen, c.priority), 0);
        ASSERT_EQ(KernelThread_Join(&thread), 0);

        const std::string expected = c.expected;
        if (expected == "lower share") {
            EXPECT_EQ(seen.policy, SCHED_OTHER);
            EXPECT_GT(seen.nice, creator.nice);
        } else if (expected == "real-time" && realTime) {
            EXPECT_EQ(seen.policy, SCHED_RR);
        } else if (expected == "real-time") {
            // Refused: the thread still runs, never at a lower share.
            EXPECT_EQ(seen.policy, SCHED_OTHER);
            EXPECT_LE(seen.nice, creator.nice);
        } else {
            EXPECT_EQ(seen.policy, creator.policy);
            EXPECT_EQ(seen.nice, creator.nice);
        }
    }
}

TEST(KernelThread, JoiningTwiceOrNeverStartedDoesNothing)
{
    KernelThread never{};
    EXPECT_EQ(KernelThread_Join(&never), 0);

    Scheduling seen;
    KernelThread thread{};
    ASSERT_EQ(KernelThread_Create(&thread, NoteScheduling, &seen, 1), 0);
    EXPECT_EQ(KernelThread_Join(&thread), 0);
    // The first join has to leave the structure in a state that a second one recognises, as
    // joining the same pthread twice is undefined.
    EXPECT_EQ(KernelThread_Join(&thread), 0);
}

void NoteThreadId(void* argument) { *static_cast<uint64_t*>(argument) = KernelThread_CurrentId(); }

TEST(KernelThread, EachThreadHasItsOwnIdAndTheProcessorsAreCounted)
{
    const uint64_t main = KernelThread_CurrentId();
    // Starting from 0 means a thread that never wrote its id fails the non-zero check below.
    uint64_t other = 0;
    KernelThread thread{};
    ASSERT_EQ(KernelThread_Create(&thread, NoteThreadId, &other, KERNEL_THREAD_NORMAL), 0);
    ASSERT_EQ(KernelThread_Join(&thread), 0);
    EXPECT_NE(main, 0u);
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, main);
    EXPECT_EQ(KernelThread_CurrentId(), main);
    EXPECT_GT(KernelThread_ProcessorCount(), 0);
}

}  // namespace
