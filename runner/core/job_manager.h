// The job manager: small pieces of work (decoding images, reading files) run
// off the main thread. One queue per worker thread, one more queue that the
// main thread runs in the spare time of a tick, and task tokens: a job may
// name tokens it waits for, and runs only once none of them exists any more.
#pragma once

#include <atomic>
#include <cstdint>

#include "runner/core/hash_map.h"
#include "runner/core/mutex.h"
#include "runner/core/thread.h"

using JobRoutine = void (*)(void* data);

struct Job {
    int64_t id;
    JobRoutine routine;
    void* data;
    int32_t taskToken;  // released when the job has run; -1 for none
    int32_t* dependencies;
    int32_t dependencyCount;
};

class JobManager;

class JobQueue {
public:
    // index -1 is the main thread's queue, which has no thread.
    JobQueue(JobManager* manager, int32_t index);
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // The new job's id; -1 for a null routine.
    int64_t PushJob(JobRoutine routine, void* data, int32_t taskToken, const int32_t* dependencies,
                    int32_t dependencyCount);
    // Runs the first job, in queue order, none of whose dependencies exists.
    // False when jobs wait but none may run yet.
    bool RunNextRunnableJob();

    // An idle worker sleeps here until a job is pushed or Wake is called;
    // it returns at once when either happened since `seen` was read.
    uint32_t WakeSerial() const { return m_wakeSerial.load(); }
    void WaitForWake(uint32_t seen) const { m_wakeSerial.wait(seen); }
    void Wake();

    int32_t Count() const { return m_count.load(); }
    int32_t Capacity() const { return m_capacity; }
    int32_t HighWater() const { return m_highWater; }
    int32_t Index() const { return m_index; }
    int64_t RunningJob() const { return m_runningJob.load(); }

    // The worker thread serving the queue; null for the main thread's.
    Thread* thread = nullptr;
    // 1 running jobs, 2 idle.
    std::atomic<int32_t> state{2};

private:
    void Grow();

    JobManager* m_manager;
    Job** m_ring;
    int32_t m_head = 0;
    int32_t m_tail = 0;
    std::atomic<int32_t> m_count{0};
    int32_t m_capacity = 8;
    int32_t m_highWater = 0;
    int32_t m_index;
    std::atomic<int64_t> m_runningJob{-1};
    std::atomic<uint32_t> m_wakeSerial{0};
    Mutex m_mutex{"JobWorker"};
};

struct TaskTokenTraits {
    static constexpr bool kLookupByHashAlone = false;
    static uint32_t Hash(int32_t key) { return Hash_Int32(key); }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};

class JobManager {
public:
    using TokenTable = CHashMap<int32_t, int32_t, TaskTokenTraits>;

    // Makes the queues; workerCount 0 sends every job to the main thread's
    // queue. The workers start with StartWorkers, or, once
    // StartWorkersOnFirstJob was called, each with the first job given to it.
    explicit JobManager(int32_t workerCount);
    ~JobManager();  // stops and joins the workers; jobs not yet run are dropped
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    // Processors minus two when that leaves two or more, else one.
    static int32_t WorkerCountFor(int32_t processors);

    bool StartWorkers();
    void StopWorkers();  // joins the workers that were started
    void StartWorkersOnFirstJob() { m_startOnFirstJob.store(true); }

    // The job's id, or -1 when no queue takes it.
    int64_t SubmitJob(JobRoutine routine, void* data, int32_t taskToken, const int32_t* dependencies,
                      int32_t dependencyCount, bool onMainThread);
    int32_t CreateTaskToken();
    void AcquireTaskToken(int32_t token);
    void ReleaseTaskToken(int32_t token);
    bool TaskTokenExists(int32_t token);
    // Runs main-thread jobs until none is left or the budget (microseconds)
    // is spent; returns the microseconds left.
    int64_t RunMainThreadJobs(int64_t budget);

    // Called with the entry of a token whose last reference goes.
    void SetReleaseCallback(TokenTable::ReleaseCallback callback) { m_releaseCallback = callback; }

    int32_t WorkerCount() const { return m_workerCount; }
    JobQueue* WorkerQueue(int32_t index) const { return m_workers[index]; }
    JobQueue* MainThreadQueue() { return &m_mainQueue; }

private:
    friend class JobQueue;
    bool DependenciesMet(const Job* job);
    bool StartWorker(JobQueue* queue);
    // A runtime error, shown without unwinding so that the job goes on; off
    // the thread that made the manager, a line on the output console.
    void ReportTokenError(const char* text) const;

    JobQueue** m_workers = nullptr;
    int32_t m_workerCount = 0;
    JobQueue m_mainQueue;
    std::atomic<int32_t> m_nextToken{0};
    TokenTable m_tokens;
    TokenTable::ReleaseCallback m_releaseCallback = nullptr;
    Mutex m_mutex{"JobManager"};
    std::atomic<bool> m_workersStarted{false};
    std::atomic<bool> m_startOnFirstJob{false};
    uint64_t m_creatorThread = 0;  // the main thread: the manager is made at start-up
};

// The process's job manager, made by JobManager_Startup; null before.
extern JobManager* g_pJobManager;

// Makes the job manager, once; a later start-up of the same process (a
// restart) finds it. Its workers start with the first job a worker is given:
// most games never give one, and would pay for the threads before their
// first frame.
void JobManager_Startup();
// Stops and joins the workers and drops the manager.
void JobManager_Shutdown();
int64_t JobManager_RunMainThreadJobs(int64_t budget);
