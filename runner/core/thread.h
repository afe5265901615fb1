// The runner's own threads: one routine each, stopped cooperatively.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/kernel/threads.h"

class Mutex;
struct Thread;

// Called on the new thread with the record; it reads its argument from the
// record and returns once it sees quitRequested.
using ThreadRoutine = void (*)(Thread* thread);

// Owned by the code that starts the thread; it must outlive the routine.
struct Thread {
    KernelThread handle;
    uint32_t error;                     // errno code when creation failed
    std::atomic<uint8_t> quitRequested;  // set by the owner, polled by the routine
    std::atomic<uint8_t> running;        // 1 from Thread_Start until the routine has returned
    void* argument;
    ThreadRoutine routine;
    Mutex* terminationMutex;  // for the owner's stop protocol; not touched here
};

// Priority: 0 below normal, 1 normal, 2 time-critical, anything else the
// system default. The name shows in debuggers and process listings. False when the thread could not be
// made; error then holds the system code and running is 0.
bool Thread_Start(Thread* thread, ThreadRoutine routine, void* argument, const char* name, int priority);
void Thread_Join(Thread* thread);
void Thread_Sleep(uint32_t milliseconds);
