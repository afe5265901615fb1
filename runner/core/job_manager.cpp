// The job manager: its worker threads, job submission and task tokens.
#include "runner/core/job_manager.h"

#include <cstdio>
#include <cstdlib>

#include "platform/kernel/threads.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/timing.h"

JobManager* g_pJobManager = nullptr;

namespace {

constexpr int64_t kJobWorkerPollUS = 250;
// Submission looks at no more queues than this.
constexpr int32_t kJobQueuesConsidered = 8;

// Jobs waiting for others are looked at again after a short wait; an empty
// queue sleeps until a job is pushed, since idle workers waking thousands of
// times a second take processor time from the main thread and the driver.
void JobManager_WorkerLoop(Thread* thread)
{
    auto* queue = static_cast<JobQueue*>(thread->argument);
    while (thread->quitRequested.load() == 0) {
        const uint32_t seen = queue->WakeSerial();
        if (queue->Count() > 0) {
            queue->state.store(1);
            if (!queue->RunNextRunnableJob()) Timing_Wait(kJobWorkerPollUS, false);
        } else {
            queue->state.store(2);
            if (thread->quitRequested.load() == 0) queue->WaitForWake(seen);
        }
    }
}

}  // namespace

int32_t JobManager::WorkerCountFor(int32_t processors) { return processors - 2 >= 2 ? processors - 2 : 1; }

JobManager::JobManager(int32_t workerCount)
    : m_workerCount(workerCount < 0 ? 0 : workerCount), m_mainQueue(this, -1), m_creatorThread(KernelThread_CurrentId())
{
    m_workers = new JobQueue*[static_cast<size_t>(m_workerCount) + 1];
    for (int32_t i = 0; i < m_workerCount; ++i) m_workers[i] = new JobQueue(this, i);
}

JobManager::~JobManager()
{
    m_startOnFirstJob.store(false);  // a late job does not start them again
    StopWorkers();
    for (int32_t i = 0; i < m_workerCount; ++i) delete m_workers[i];
    delete[] m_workers;
}

bool JobManager::StartWorker(JobQueue* queue)
{
    // Jobs may be submitted from several threads at once; one starts a worker.
    MutexLock lock(m_mutex);
    if (queue->thread != nullptr) return true;
    auto* thread = new Thread{};
    const bool ok = Thread_Start(thread, JobManager_WorkerLoop, queue, "Job Worker Thread", 1);
    queue->thread = thread;
    m_workersStarted.store(true);
    return ok;
}

bool JobManager::StartWorkers()
{
    bool ok = true;
    for (int32_t i = 0; i < m_workerCount; ++i) ok = StartWorker(m_workers[i]) && ok;
    return ok;
}

void JobManager::StopWorkers()
{
    if (!m_workersStarted.load()) return;
    for (int32_t i = 0; i < m_workerCount; ++i) {
        if (m_workers[i]->thread == nullptr) continue;
        m_workers[i]->thread->quitRequested.store(1);
        m_workers[i]->Wake();
    }
    for (int32_t i = 0; i < m_workerCount; ++i) {
        if (m_workers[i]->thread == nullptr) continue;
        Thread_Join(m_workers[i]->thread);
        delete m_workers[i]->thread;
        m_workers[i]->thread = nullptr;
    }
    m_workersStarted.store(false);
}

int64_t JobManager::SubmitJob(JobRoutine routine, void* data, int32_t taskToken, const int32_t* dependencies,
                              int32_t dependencyCount, bool onMainThread)
{
    if (m_workerCount == 0 || onMainThread)
        return m_mainQueue.PushJob(routine, data, taskToken, dependencies, dependencyCount);
    JobQueue* chosen = nullptr;
    const int32_t considered = m_workerCount <= kJobQueuesConsidered ? m_workerCount : kJobQueuesConsidered;
    for (int32_t i = 0; i < considered; ++i) {
        JobQueue* queue = m_workers[m_workerCount <= kJobQueuesConsidered ? i : std::rand() % m_workerCount];
        if (queue->Count() == 0) {
            chosen = queue;
            break;
        }
        if (chosen == nullptr || queue->Count() < chosen->Count()) chosen = queue;
    }
    const int64_t id = chosen->PushJob(routine, data, taskToken, dependencies, dependencyCount);
    // Only the workers that are given jobs start: a run that decodes one
    // image pays for one thread, not for one a processor.
    if (m_startOnFirstJob.load()) StartWorker(chosen);
    return id;
}

int32_t JobManager::CreateTaskToken()
{
    MutexLock lock(m_mutex);
    int32_t token = m_nextToken.fetch_add(1);
    if (token < 0) {
        m_nextToken.store(1);
        token = 0;
    }
    m_tokens.Insert(token, 1);
    return token;
}

// A worker releasing the token of the job it ran cannot show the error form,
// which belongs to the main thread. The report comes after the lock is let
// go: the error form pumps messages, which may reach the manager again.
void JobManager::ReportTokenError(const char* text) const
{
    if (KernelThread_CurrentId() == m_creatorThread)
        Error_Report(text, false, true);
    else
        g_OutputConsole->Output("%s", text);
}

void JobManager::AcquireTaskToken(int32_t token)
{
    {
        MutexLock lock(m_mutex);
        if (int32_t* count = m_tokens.Find(token)) {
            ++*count;
            return;
        }
    }
    char text[128];
    std::snprintf(text, sizeof text, "JobManager::AcquireTaskToken() - token %d doesn't exist\n", token);
    ReportTokenError(text);
}

void JobManager::ReleaseTaskToken(int32_t token)
{
    char text[160];
    {
        MutexLock lock(m_mutex);
        int32_t* count = m_tokens.Find(token);
        if (count != nullptr && *count > 1) {
            --*count;
            return;
        }
        if (count != nullptr && *count == 1) {
            if (m_releaseCallback != nullptr) {
                int32_t key = token;
                TokenTable::Element entry{*count, token, TokenTable::HashOf(token)};
                m_releaseCallback(&key, &entry);
            }
            m_tokens.Delete(token);
            return;
        }
        if (count == nullptr)
            std::snprintf(text, sizeof text, "JobManager::ReleaseTaskToken() - token %d doesn't exist\n", token);
        else
            std::snprintf(text, sizeof text,
                          "JobManager::ReleaseTaskToken() - token %d has invalid refcount %d - have you missed an "
                          "acquire?\n",
                          token, *count - 1);
    }
    ReportTokenError(text);
}

bool JobManager::TaskTokenExists(int32_t token)
{
    MutexLock lock(m_mutex);
    return m_tokens.Contains(token);
}

bool JobManager::DependenciesMet(const Job* job)
{
    if (job->dependencyCount == 0) return true;
    MutexLock lock(m_mutex);
    for (int32_t i = 0; i < job->dependencyCount; ++i)
        if (m_tokens.Contains(job->dependencies[i])) return false;
    return true;
}

int64_t JobManager::RunMainThreadJobs(int64_t budget)
{
    if (m_mainQueue.Count() == 0) return budget > 0 ? budget : 0;
    const int64_t deadline = Timing_GetTimeUS() + budget;
    while (m_mainQueue.Count() > 0) {
        m_mainQueue.RunNextRunnableJob();
        if (Timing_GetTimeUS() >= deadline) break;
    }
    const int64_t left = deadline - Timing_GetTimeUS();
    return left > 0 ? left : 0;
}

void JobManager_Startup()
{
    if (g_pJobManager != nullptr) return;
    const int32_t processors = KernelThread_ProcessorCount();
    g_pJobManager = new JobManager(JobManager::WorkerCountFor(processors));
    g_pJobManager->StartWorkersOnFirstJob();
}

void JobManager_Shutdown()
{
    delete g_pJobManager;
    g_pJobManager = nullptr;
}

int64_t JobManager_RunMainThreadJobs(int64_t budget)
{
    if (g_pJobManager == nullptr) return budget;
    return g_pJobManager->RunMainThreadJobs(budget);
}
