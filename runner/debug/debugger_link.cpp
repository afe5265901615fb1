/*
 * Keeps the link's global state and hook table and the routines that read and change them. A
 * server counts as present once the serviceServer hook is filled; events and the re-arming of
 * breakpoints depend on that, while the connected flag is set separately. During a dialog a second
 * thread calls the same hook between sleeps, and it is stopped by a flag under a mutex and then
 * joined.
 */
#include "runner/debug/debugger_link.h"

#include <malloc.h>

#include <cstring>

#include "platform/kernel/threads.h"
#include "runner/bytecode/vm_breakpoints.h"
#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/mutex.h"
#include "runner/debug/debug_link.h"
#include "runner/debug/profiler.h"

DebugLinkState g_DebugLink;
DebugLinkHooks g_DebugLinkHooks;

namespace {

// The thread that serves the link while a modal dialog blocks.
struct DebuggerThread {
    KernelThread thread{};
    Mutex termMutex{"TermMutex"};
    // Read and written under termMutex while the thread runs.
    bool stop = false;
};
DebuggerThread* s_thread = nullptr;

bool StopRequested(DebuggerThread* record)
{
    MutexLock lock(record->termMutex);
    return record->stop;
}

void DebuggerThread_Main(void* argument)
{
    auto* record = static_cast<DebuggerThread*>(argument);
    while (!StopRequested(record)) {
        if (g_DebugLinkHooks.serviceServer != nullptr) g_DebugLinkHooks.serviceServer();
        KernelThread_SleepMs(16);
    }
}

}  // namespace

void Debug_InitRemoteInterface() {}

void DataWatch_Reset() { Breakpoint_Reset(); }

void Debug_TickLink()
{
    if (g_DebugLinkHooks.tick != nullptr) g_DebugLinkHooks.tick();
}

void Debug_ResetCodeBuffers()
{
    g_DebugLink.restartPending = false;
    if (!Debug_ServerExists() || !g_BreakpointsDisarmed) return;
    g_BreakpointsDisarmed = false;
    Breakpoint_ArmAll();
}

bool Debug_WaitingForDebugger() { return Debug_ServerExists() && g_DebugLink.waitAtStart; }

bool DebuggerLink_RestartPending() { return g_DebugLink.restartPending; }

void Debug_AddEvent(const char* text, int32_t category)
{
    if (!Debug_ServerExists()) return;
    // A full queue keeps its older lines and refuses the new one; the flag records that something
    // was lost.
    if (static_cast<int32_t>(g_DebugLink.events.size()) >= kDebugEventLimit) {
        g_DebugLink.eventsOverflowed = true;
        return;
    }
    if (g_DebugLink.events.capacity() == 0) g_DebugLink.events.reserve(64);
    const char* from = text != nullptr ? text : "";
    // strnlen looks at no more than 511 bytes, so a text of 600 is stored as its first 511.
    g_DebugLink.events.push_back(
        DebugEvent{static_cast<uint32_t>(category), std::string(from, strnlen(from, kDebugEventTextLimit))});
}

// Error-console lines may come from any thread.
Mutex s_captureMutex{"DebugCaptureMutex"};

void Debug_CaptureOutput(const char* text)
{
    if (text == nullptr) return;
    MutexLock lock(s_captureMutex);
    const size_t length = std::strlen(text);
    // A text is taken whole or not at all: with 32760 characters held, 6 more fit and 7 are
    // refused.
    if (g_DebugLink.capture.size() + length >= static_cast<size_t>(kDebugCaptureLimit)) return;
    g_DebugLink.capture.append(text, length);
}

std::string Debug_CapturedOutput(bool clear)
{
    MutexLock lock(s_captureMutex);
    // Copying and clearing under one lock keeps a line from another thread from vanishing between
    // the two.
    std::string text = g_DebugLink.capture;
    if (clear) g_DebugLink.capture.clear();
    return text;
}

bool Debug_IsConnected() { return g_DebugLink.connected; }

void Debug_SetConnected(bool connected)
{
    g_DebugLink.connected = connected;
    g_OutputConsole->Output(connected ? "Debugger connected\n" : "Debugger disconnected\n");
    if (connected) return;
    g_DebugLink.pacingOff = false;
    g_Profiler.SetEnabled(false);
}

void DebuggerThread_Start()
{
    if (!g_DebugLink.connected) return;
    g_Profiler.SetPaused(true);
    // Starts are not counted: a second one keeps the running thread, and a single Stop ends it.
    if (s_thread != nullptr) return;
    s_thread = new DebuggerThread;
    if (KernelThread_Create(&s_thread->thread, DebuggerThread_Main, s_thread, KERNEL_THREAD_NORMAL,
                            "Debugger Thread") != 0) {
        // With the pointer back at null, Running reports false and Stop has no thread to join.
        delete s_thread;
        s_thread = nullptr;
    }
}

void DebuggerThread_Stop()
{
    if (s_thread == nullptr) return;
    g_Profiler.SetPaused(false);
    {
        // The lock must end before the join, or the thread would block in StopRequested and never
        // finish.
        MutexLock lock(s_thread->termMutex);
        s_thread->stop = true;
    }
    KernelThread_Join(&s_thread->thread);
    delete s_thread;
    s_thread = nullptr;
}

bool DebuggerThread_Running() { return s_thread != nullptr; }

void DebugLink_Reset()
{
    // The thread tests the hook and then calls it, so it has to be gone before the hooks are
    // emptied.
    DebuggerThread_Stop();
    g_DebugLink = DebugLinkState{};
    g_DebugLinkHooks = DebugLinkHooks{};
}

void Debug_GetMemoryStats(uint64_t* used, uint64_t* pooled, uint64_t* peak)
{
    const struct mallinfo2 heap = mallinfo2();
    int64_t managerUsed = 0, poolFree = 0, managerPeak = 0;
    MemoryManager::GetTotals(&managerUsed, &poolFree, &managerPeak);
    // The first figure leaves out blocks the allocator mapped separately, so those are added from
    // the second.
    const uint64_t inUse = heap.uordblks + heap.hblkhd;
    const uint64_t free = poolFree > 0 ? static_cast<uint64_t>(poolFree) : 0;
    *used = inUse > free ? inUse - free : 0;
    *pooled = free;
    *peak = managerPeak > 0 ? static_cast<uint64_t>(managerPeak) : 0;
}
