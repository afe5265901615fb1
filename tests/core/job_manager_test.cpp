// The job manager: worker counts, queue order with blocked jobs, ring
// growth, task tokens, the main thread's queue and jobs on real workers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/job_manager.h"
#include "runner/core/timing.h"
#include "tests/support/capturing_console.h"

namespace job_manager_test {

using JobTestConsole = test_support::CapturingConsole;

struct Recorder {
    std::vector<int> order;
};

struct RecordedJob {
    Recorder* recorder;
    int tag;
};

void RecordJob(void* data)
{
    auto* job = static_cast<RecordedJob*>(data);
    job->recorder->order.push_back(job->tag);
}

TEST(JobManager, WorkerCountLeavesTwoProcessorsButKeepsOneWorker)
{
    const std::vector<std::pair<int32_t, int32_t>> cases = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 6}, {16, 14}};
    for (const auto& [processors, workers] : cases)
        EXPECT_EQ(JobManager::WorkerCountFor(processors), workers) << processors;
}

// The queues are run by hand here: no worker thread is started.
TEST(JobManager, BlockedJobIsOvertakenAndRunsOnceItsTokenGoes)
{
    JobManager manager(1);
    Recorder recorder;
    RecordedJob a{&recorder, 1};
    RecordedJob b{&recorder, 2};
    RecordedJob c{&recorder, 3};
    const int32_t token = manager.CreateTaskToken();
    JobQueue* queue = manager.WorkerQueue(0);
    EXPECT_GE(manager.SubmitJob(RecordJob, &a, -1, &token, 1, false), 0);
    EXPECT_GE(manager.SubmitJob(RecordJob, &b, -1, &token, 1, false), 0);
    EXPECT_GE(manager.SubmitJob(RecordJob, &c, -1, nullptr, 0, false), 0);
    EXPECT_TRUE(queue->RunNextRunnableJob());
    EXPECT_FALSE(queue->RunNextRunnableJob());
    EXPECT_EQ(recorder.order, (std::vector<int>{3}));
    manager.ReleaseTaskToken(token);
    EXPECT_TRUE(queue->RunNextRunnableJob());
    EXPECT_TRUE(queue->RunNextRunnableJob());
    // The blocked jobs keep their order.
    EXPECT_EQ(recorder.order, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(queue->Count(), 0);
    // A token that was never made blocks nothing.
    const int32_t never = 12345;
    manager.SubmitJob(RecordJob, &a, -1, &never, 1, false);
    EXPECT_TRUE(queue->RunNextRunnableJob());
    EXPECT_EQ(recorder.order.back(), 1);
    EXPECT_EQ(manager.SubmitJob(nullptr, &a, -1, nullptr, 0, false), -1);
}

TEST(JobManager, RingGrowsKeepingTheOrderOfAWrappedRing)
{
    JobManager manager(1);
    JobQueue* queue = manager.WorkerQueue(0);
    Recorder recorder;
    std::vector<RecordedJob> jobs;
    for (int i = 0; i < 20; ++i) jobs.push_back(RecordedJob{&recorder, i});
    for (int i = 0; i < 5; ++i) queue->PushJob(RecordJob, &jobs[static_cast<size_t>(i)], -1, nullptr, 0);
    for (int i = 0; i < 5; ++i) queue->RunNextRunnableJob();
    recorder.order.clear();
    // Head at 5: seven jobs wrap round the 8-slot ring, the eighth grows it.
    for (int i = 5; i < 13; ++i) queue->PushJob(RecordJob, &jobs[static_cast<size_t>(i)], -1, nullptr, 0);
    EXPECT_EQ(queue->Capacity(), 16);
    EXPECT_EQ(queue->HighWater(), 8);
    while (queue->Count() > 0) queue->RunNextRunnableJob();
    EXPECT_EQ(recorder.order, (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(JobManager, TaskTokensCountReferencesAndReportMisuse)
{
    JobTestConsole console;
    tagIConsole* saved = g_OutputConsole;
    g_OutputConsole = &console;
    JobManager manager(1);
    Recorder recorder;
    RecordedJob holder{&recorder, 1};
    RecordedJob waiter{&recorder, 2};
    const int32_t token = manager.CreateTaskToken();
    EXPECT_NE(manager.CreateTaskToken(), token);
    // The holder takes a reference; the creator lets go of its own. The
    // waiter runs once the holder has run and released the last one.
    manager.SubmitJob(RecordJob, &waiter, -1, &token, 1, false);
    manager.SubmitJob(RecordJob, &holder, token, nullptr, 0, false);
    manager.ReleaseTaskToken(token);
    EXPECT_TRUE(manager.TaskTokenExists(token));
    JobQueue* queue = manager.WorkerQueue(0);
    while (queue->Count() > 0) queue->RunNextRunnableJob();
    EXPECT_EQ(recorder.order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(manager.TaskTokenExists(token));
    EXPECT_EQ(console.text, "");
    // On the thread that made the manager, misuse is a runtime error that
    // does not unwind.
    ErrorSettings_SetHeadless(true);
    manager.ReleaseTaskToken(token);
    EXPECT_EQ(console.text.rfind("ERROR!!! :: ", 0), 0u) << console.text;
    EXPECT_NE(console.text.find("JobManager::ReleaseTaskToken() - token " + std::to_string(token) + " doesn't exist\n"),
              std::string::npos);
    console.text.clear();
    // A job under a token that does not exist still goes in.
    std::atomic<bool> ran{false};
    EXPECT_GE(manager.SubmitJob([](void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }, &ran, 999,
                                nullptr, 0, false),
              0);
    EXPECT_EQ(console.text.rfind("ERROR!!! :: ", 0), 0u) << console.text;
    EXPECT_NE(console.text.find("JobManager::AcquireTaskToken() - token 999 doesn't exist\n"), std::string::npos);
    EXPECT_EQ(queue->Count(), 1);

    // Run on a worker, that job lets go of the token and writes the line
    // alone: the error form is the main thread's.
    console.text.clear();
    ASSERT_TRUE(manager.StartWorkers());
    const int64_t start = Timing_GetTimeUS();
    while (!(ran.load() && queue->RunningJob() == -1) && Timing_GetTimeUS() - start < 10'000'000)
        Timing_Wait(1000, false);
    manager.StopWorkers();
    EXPECT_EQ(console.text, "JobManager::ReleaseTaskToken() - token 999 doesn't exist\n");
    g_OutputConsole = saved;
}

TEST(JobManager, WithoutWorkersJobsRunOnTheMainThreadWithinTheBudget)
{
    JobManager manager(0);
    Recorder recorder;
    RecordedJob a{&recorder, 1};
    RecordedJob b{&recorder, 2};
    EXPECT_EQ(manager.RunMainThreadJobs(500), 500);
    EXPECT_EQ(manager.RunMainThreadJobs(-3), 0);
    manager.SubmitJob(RecordJob, &a, -1, nullptr, 0, false);
    manager.SubmitJob(RecordJob, &b, -1, nullptr, 0, true);
    const int64_t left = manager.RunMainThreadJobs(1'000'000);
    EXPECT_EQ(recorder.order, (std::vector<int>{1, 2}));
    EXPECT_GT(left, 0);
    EXPECT_LE(left, 1'000'000);
    // A job that stays blocked is retried until the budget runs out.
    const int32_t token = manager.CreateTaskToken();
    manager.SubmitJob(RecordJob, &a, -1, &token, 1, true);
    EXPECT_EQ(manager.RunMainThreadJobs(2000), 0);
    EXPECT_EQ(manager.MainThreadQueue()->Count(), 1);
}

struct CountingJob {
    std::atomic<int>* done;
    std::atomic<int>* afterHolders;  // holders finished when this ran; -1 until then
    std::atomic<int>* holdersDone;
};

void CountingJob_Hold(void* data)
{
    auto* job = static_cast<CountingJob*>(data);
    Timing_Wait(200, false);
    job->holdersDone->fetch_add(1);
    job->done->fetch_add(1);
}

void CountingJob_Wait(void* data)
{
    auto* job = static_cast<CountingJob*>(data);
    job->afterHolders->store(job->holdersDone->load());
    job->done->fetch_add(1);
}

TEST(JobManager, WorkersRunJobsAndHonourTokensAcrossQueues)
{
    JobManager manager(3);
    ASSERT_TRUE(manager.StartWorkers());
    std::atomic<int> done{0};
    std::atomic<int> afterHolders{-1};
    std::atomic<int> holdersDone{0};
    CountingJob job{&done, &afterHolders, &holdersDone};
    const int32_t token = manager.CreateTaskToken();
    for (int i = 0; i < 40; ++i) manager.SubmitJob(CountingJob_Hold, &job, token, nullptr, 0, false);
    manager.SubmitJob(CountingJob_Wait, &job, -1, &token, 1, false);
    manager.ReleaseTaskToken(token);
    const int64_t start = Timing_GetTimeUS();
    while (done.load() < 41 && Timing_GetTimeUS() - start < 10'000'000) Timing_Wait(1000, false);
    manager.StopWorkers();
    EXPECT_EQ(done.load(), 41);
    EXPECT_EQ(afterHolders.load(), 40);
    EXPECT_FALSE(manager.TaskTokenExists(token));
}

TEST(JobManager, TheFirstJobGivenToAWorkerStartsThatWorker)
{
    JobManager manager(2);
    manager.StartWorkersOnFirstJob();
    std::atomic<int> done{0};
    std::atomic<int> afterHolders{-1};
    std::atomic<int> holdersDone{0};
    CountingJob job{&done, &afterHolders, &holdersDone};
    // A main-thread job starts nothing and waits for the main thread.
    manager.SubmitJob(CountingJob_Wait, &job, -1, nullptr, 0, true);
    EXPECT_EQ(manager.WorkerQueue(0)->thread, nullptr);
    manager.SubmitJob(CountingJob_Hold, &job, -1, nullptr, 0, false);
    const int64_t start = Timing_GetTimeUS();
    while (done.load() < 1 && Timing_GetTimeUS() - start < 10'000'000) Timing_Wait(1000, false);
    EXPECT_EQ(holdersDone.load(), 1);
    EXPECT_EQ(afterHolders.load(), -1);
    EXPECT_NE(manager.WorkerQueue(0)->thread, nullptr);
    // The other worker had no job: it was never started.
    EXPECT_EQ(manager.WorkerQueue(1)->thread, nullptr);
    manager.RunMainThreadJobs(1'000'000);
    EXPECT_EQ(done.load(), 2);
}

}  // namespace job_manager_test
