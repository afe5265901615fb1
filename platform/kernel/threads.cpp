#include "platform/kernel/threads.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/kernel/clock.h"

namespace {

constexpr int kLowestNice = 19;
// How far below the creator's share a below-normal thread gets.
constexpr int kBelowNormalNiceStep = 5;
// Used when real-time scheduling is refused but raising the share is not.
constexpr int kTimeCriticalNiceStep = -10;

struct StartBlock {
    KernelThreadEntry entry;
    void* argument;
    int priority;
    char name[16];  // the system keeps at most 15 characters of a thread's name
};

// Linux keeps nice per thread, addressed by the kernel's thread id.
pid_t CurrentThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

void ShiftNice(int step)
{
    const pid_t self = CurrentThreadId();
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(self));
    if (errno != 0) return;
    int target = nice + step;
    if (target > kLowestNice) target = kLowestNice;
    setpriority(PRIO_PROCESS, static_cast<id_t>(self), target);
}

// Refusals are ignored: without CAP_SYS_NICE (or matching rlimits) the thread
// simply keeps the default priority, which is still correct, only less eager.
void ApplyPriority(int priority)
{
    switch (priority) {
    case KERNEL_THREAD_BELOW_NORMAL: ShiftNice(kBelowNormalNiceStep); break;
    case KERNEL_THREAD_TIME_CRITICAL: {
        // The lowest round-robin level already preempts every normal thread,
        // while leaving the system's own real-time threads above it.
        sched_param parameters{};
        parameters.sched_priority = sched_get_priority_min(SCHED_RR);
        if (pthread_setschedparam(pthread_self(), SCHED_RR, &parameters) != 0) ShiftNice(kTimeCriticalNiceStep);
        break;
    }
    default: break;
    }
}

void* RunStartBlock(void* raw)
{
    StartBlock block = *static_cast<StartBlock*>(raw);
    std::free(raw);
    if (block.name[0] != '\0') pthread_setname_np(pthread_self(), block.name);
    ApplyPriority(block.priority);
    block.entry(block.argument);
    return nullptr;
}

}  // namespace

int KernelThread_Create(KernelThread* thread, KernelThreadEntry entry, void* argument, int priority, const char* name)
{
    thread->joinable = false;
    // The C heap: this layer sits below the runner's allocator.
    auto* block = static_cast<StartBlock*>(std::malloc(sizeof(StartBlock)));
    if (block == nullptr) return ENOMEM;
    *block = StartBlock{entry, argument, priority, {}};
    if (name != nullptr) std::strncpy(block->name, name, sizeof block->name - 1);
    const int result = pthread_create(&thread->id, nullptr, RunStartBlock, block);
    if (result != 0) {
        std::free(block);
        return result;
    }
    thread->joinable = true;
    return 0;
}

int KernelThread_Join(KernelThread* thread)
{
    if (!thread->joinable) return 0;
    const int result = pthread_join(thread->id, nullptr);
    if (result == 0) thread->joinable = false;
    return result;
}

void KernelThread_SleepMs(uint32_t milliseconds) { Clock_SleepUS(static_cast<int64_t>(milliseconds) * 1000); }

void KernelThread_Yield() { sched_yield(); }

uint64_t KernelThread_CurrentId() { return static_cast<uint64_t>(CurrentThreadId()); }

int32_t KernelThread_ProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int32_t>(count) : 0;
}

bool KernelThread_StackBounds(uintptr_t* low, uintptr_t* high)
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return false;
    void* start = nullptr;
    size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &start, &size) == 0 && start != nullptr && size != 0;
    pthread_attr_destroy(&attributes);
    if (!known) return false;
    *low = reinterpret_cast<uintptr_t>(start);
    *high = *low + size;
    return true;
}
