// Threads of the operating system: create with a priority hint, join, sleep.
#pragma once

#include <cstdint>
#include <pthread.h>

enum KernelThreadPriority {
    KERNEL_THREAD_BELOW_NORMAL = 0,
    KERNEL_THREAD_NORMAL = 1,
    KERNEL_THREAD_TIME_CRITICAL = 2,
};

struct KernelThread {
    pthread_t id;
    bool joinable;
};

using KernelThreadEntry = void (*)(void* argument);

// Starts entry(argument) on a new thread. The priority hint is applied by the
// new thread before it calls entry, as far as the system allows: a refusal
// (no right to raise priority) leaves the default and is not an error; values
// outside the hints leave the default too. The name, when given, is the
// thread's name in debuggers and process listings (cut to 15 characters).
// Returns 0 or the errno code.
int KernelThread_Create(KernelThread* thread, KernelThreadEntry entry, void* argument, int priority,
                        const char* name = nullptr);
// Waits without a time limit for the thread to end; a thread that was never
// started or is already joined is left alone. Returns 0 or the errno code.
int KernelThread_Join(KernelThread* thread);
void KernelThread_SleepMs(uint32_t milliseconds);
// Lets another ready thread run before the caller goes on.
void KernelThread_Yield();
// The system's id of the calling thread, never 0: equal ids are one thread.
uint64_t KernelThread_CurrentId();
// Processors the system has online; 0 when it does not say.
int32_t KernelThread_ProcessorCount();
// The lowest and highest address of the calling thread's stack (the stack
// grows down toward low); false when the system does not say.
bool KernelThread_StackBounds(uintptr_t* low, uintptr_t* high);
