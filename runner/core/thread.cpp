#include "runner/core/thread.h"

namespace {

void RunRoutine(void* raw)
{
    auto* thread = static_cast<Thread*>(raw);
    thread->routine(thread);
    // The owner may free the record as soon as it sees this; nothing may
    // touch the record afterwards.
    thread->running.store(0, std::memory_order_release);
}

}  // namespace

bool Thread_Start(Thread* thread, ThreadRoutine routine, void* argument, const char* name, int priority)
{
    thread->argument = argument;
    thread->routine = routine;
    thread->error = 0;
    thread->running.store(1, std::memory_order_relaxed);
    const int result = KernelThread_Create(&thread->handle, RunRoutine, thread, priority, name);
    if (result == 0) return true;
    thread->error = static_cast<uint32_t>(result);
    thread->running.store(0, std::memory_order_release);
    return false;
}

void Thread_Join(Thread* thread) { KernelThread_Join(&thread->handle); }

void Thread_Sleep(uint32_t milliseconds) { KernelThread_SleepMs(milliseconds); }
