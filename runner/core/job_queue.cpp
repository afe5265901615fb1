// A job queue: a ring of jobs that grows by doubling, run in order except
// that a job still waiting for a token lets later jobs overtake it.
#include <cstring>

#include "runner/core/job_manager.h"
#include "runner/core/memory/memory_manager.h"

namespace {

// One counter serves all queues, so an id is unique across them. Ids start at 0, which leaves -1
// free to mean a refused or absent job.
std::atomic<int64_t> s_nextJobId{0};

}  // namespace

// The ring's 8 slots must match the initial m_capacity in the header.
JobQueue::JobQueue(JobManager* manager, int32_t index) : m_manager(manager), m_ring(new Job*[8]()), m_index(index) {}

// Frees jobs still queued without running them. No lock is taken, because ~JobManager has joined
// the workers by then.
JobQueue::~JobQueue()
{
    for (int32_t i = 0, at = m_head; i < m_count.load(); ++i, at = (at + 1) % m_capacity) {
        delete[] m_ring[at]->dependencies;
        delete m_ring[at];
    }
    delete[] m_ring;
}

void JobQueue::Grow()
{
    const int32_t oldCapacity = m_capacity;
    const int32_t newCapacity = oldCapacity * 2 < 2 ? 2 : oldCapacity * 2;
    auto* ring = new Job*[static_cast<size_t>(newCapacity)]();
    std::memcpy(ring, m_ring, sizeof(Job*) * static_cast<size_t>(oldCapacity));
    // A wrapped ring continues after the old end, so the order holds.
    if (m_tail < m_head) {
        // With capacity 8, head 5 and tail 4, slots 0 to 3 are copied to 8 to 11 and the tail
        // becomes 12.
        std::memcpy(ring + oldCapacity, m_ring, sizeof(Job*) * static_cast<size_t>(m_tail));
        m_tail += oldCapacity;
    }
    delete[] m_ring;
    m_ring = ring;
    m_capacity = newCapacity;
}

int64_t JobQueue::PushJob(JobRoutine routine, void* data, int32_t taskToken, const int32_t* dependencies,
                          int32_t dependencyCount)
{
    if (routine == nullptr) return -1;
    auto* job = new Job{s_nextJobId.fetch_add(1), routine, data, taskToken, nullptr, 0};
    // The token is acquired before the job is visible in the ring; otherwise a worker could run
    // the job and release the token first.
    if (taskToken != -1) m_manager->AcquireTaskToken(taskToken);
    if (dependencies != nullptr && dependencyCount > 0) {
        job->dependencies = new int32_t[static_cast<size_t>(dependencyCount)];
        std::memcpy(job->dependencies, dependencies, sizeof(int32_t) * static_cast<size_t>(dependencyCount));
        job->dependencyCount = dependencyCount;
    }
    MutexLock lock(m_mutex);
    // One slot stays free, so head equals tail only when the ring is empty. With capacity 8, the
    // eighth job makes it grow to 16.
    if (m_count.load() >= m_capacity - 1) Grow();
    m_ring[m_tail] = job;
    m_tail = (m_tail + 1) % m_capacity;
    const int32_t count = m_count.fetch_add(1) + 1;
    if (count > m_highWater) m_highWater = count;
    Wake();
    // The id is read while the lock is held; after that a worker may already have deleted the job.
    return job->id;
}

void JobQueue::Wake()
{
    m_wakeSerial.fetch_add(1);
    m_wakeSerial.notify_all();
}

bool JobQueue::RunNextRunnableJob()
{
    if (m_count.load() == 0) return true;
    Job* job = nullptr;
    {
        MutexLock lock(m_mutex);
        const int32_t count = m_count.load();
        int32_t found = -1;
        for (int32_t i = 0; i < count && found < 0; ++i)
            if (m_manager->DependenciesMet(m_ring[(m_head + i) % m_capacity])) found = i;
        // False makes the worker loop pause before it looks again.
        if (found < 0) return false;
        // The jobs before it move up one slot, keeping their order.
        job = m_ring[(m_head + found) % m_capacity];
        for (int32_t i = found; i > 0; --i) m_ring[(m_head + i) % m_capacity] = m_ring[(m_head + i - 1) % m_capacity];
        m_ring[m_head] = nullptr;
        m_head = (m_head + 1) % m_capacity;
        m_count.fetch_sub(1);
    }
    m_runningJob.store(job->id);
    // Runs outside the lock, so a routine may itself push jobs to this queue.
    job->routine(job->data);
    if (job->taskToken != -1) m_manager->ReleaseTaskToken(job->taskToken);
    m_runningJob.store(-1);
    delete[] job->dependencies;
    delete job;
    return true;
}
