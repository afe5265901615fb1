// The "GC Thread": it deletes the objects a collection found dead while the
// main thread goes on, and leaves for the main thread what must not happen on
// another thread (string and array releases, the value-cell and object pools).
//
// Hand-over protocol, without locks: the main thread writes the free list and
// the hand-over count, then raises the request counter (release). The thread
// sees the counter move (acquire), processes the list, fills the decref list
// and its pool lists, then raises the done counter (release). The main thread
// touches the free list, the decref list and the pool lists again only after
// it has seen done >= request (acquire).
#include <algorithm>
#include <atomic>

#include "platform/kernel/threads.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_dec_ref_list.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/mutex.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/thread.h"
#include "runner/core/timing.h"

namespace {

// The thread's pass never plans for more than this, whatever the frame rate.
constexpr int64_t kLongestBudgetUS = 40000;
// The sleep between passes adapts to the time left in the budget.
constexpr double kSleepShare = 0.7;
constexpr double kSleepAdaptation = 0.02;

struct HandOver {
    OVObjectBase** freeList = nullptr;  // main thread, until handed over
    int32_t freeLength = 0;
    int32_t freeCapacity = 0;
    int32_t count = 0;  // entries the thread must process
    std::atomic<int32_t> requests{0};
    std::atomic<int32_t> done{0};
    std::atomic<int64_t> collectionTime{0};
    GCDecRefList decRefs;  // the thread's, until it has caught up
};
HandOver s_handOver;

Thread* s_pThread = nullptr;

// Deletes the array owners of the previous hand-over: the main thread has
// applied the deferred releases that pointed into their elements by now.
void DeleteArrayOwners(GCDecRefList* list)
{
    for (int32_t i = list->arrayCount - 1; i >= 0; --i) {
        GCArrayThing* owner = list->arrays[i];
        if (owner == nullptr) {
            g_DebugConsole->Output("NULL array found in free list\n");
            continue;
        }
        if (owner->m_pArray == nullptr) g_DebugConsole->Output("Array in free list is malformed\n");
        delete owner;
    }
    list->arrayCount = 0;
}

void ProcessHandOver()
{
    DeleteArrayOwners(&s_handOver.decRefs);
    for (int32_t i = 0; i < s_handOver.count; ++i)
        OVObjectBase_ThreadFreePooled(s_handOver.freeList[i], true, &s_handOver.decRefs);
    s_handOver.done.fetch_add(1, std::memory_order_release);
}

bool ThreadSeesRequest()
{
    return s_handOver.requests.load(std::memory_order_acquire) > s_handOver.done.load(std::memory_order_relaxed);
}

int64_t FramePeriodUS()
{
    // Compared as a double: a rate no integer holds (infinite, NaN, huge)
    // must not reach the conversion.
    const double rate = GameClock_GetFPS(&g_GameClock);
    if (!(rate >= 2.0)) return 1000000;
    return rate >= 1000000.0 ? 1 : 1000000 / static_cast<int64_t>(rate);
}

// Apart from creation failures, the thread lives from GC_StartThread to GC_Shutdown.
void StopThread()
{
    if (s_pThread == nullptr) return;
    s_pThread->quitRequested.store(1, std::memory_order_release);
    Thread_Join(s_pThread);
    delete s_pThread->terminationMutex;
    delete s_pThread;
    s_pThread = nullptr;
    DeleteArrayOwners(&s_handOver.decRefs);
}

void WaitAndApply()
{
    if (s_pThread == nullptr) return;
    GC_WaitForThread();
    GC_DecRefPass();
}

}  // namespace

void GC_ThreadProc(Thread* thread)
{
    bool firstPass = true;
    bool firstTimedPass = true;
    int64_t previousStart = 0;
    int64_t sleep = 0;
    while (thread->quitRequested.load(std::memory_order_acquire) == 0) {
        const int64_t now = Timing_GetTimeUS();
        const bool work = ThreadSeesRequest();
        int64_t deadline = -1;
        if (!firstPass) {
            const int64_t period = FramePeriodUS();
            const int64_t elapsed = work ? now - previousStart : period;
            deadline = now + std::min({elapsed, period, kLongestBudgetUS});
        }
        firstPass = false;
        previousStart = now;

        if (work) ProcessHandOver();
        if (deadline < 0) continue;

        // Every timed pass reports its own busy time, an idle one next to nothing.
        const int64_t after = Timing_GetTimeUS();
        s_handOver.collectionTime.store(after - now, std::memory_order_relaxed);
        const int64_t remaining = deadline - after;
        if (firstTimedPass) {
            sleep = 0;
            firstTimedPass = false;
        } else if (static_cast<double>(sleep) > static_cast<double>(remaining) * kSleepShare) {
            sleep = static_cast<int64_t>(static_cast<double>(remaining) * kSleepShare);
        } else {
            sleep += static_cast<int64_t>(static_cast<double>(remaining - sleep) * kSleepAdaptation);
        }
        sleep = std::max<int64_t>(sleep, 0);
        Timing_Wait(sleep, false);
    }
}

bool g_GCThreadWanted = true;

void GC_StartThread()
{
    if (s_pThread != nullptr) return;
    if (!g_GCThreadWanted) {
        g_GCMultithreaded = false;
        g_GCMultithreadedRequested = false;
        return;
    }
    auto* thread = new Thread{};
    thread->terminationMutex = new Mutex("TermMutex");
    if (Thread_Start(thread, GC_ThreadProc, nullptr, "GC Thread", 1)) {
        s_pThread = thread;
        return;
    }
    delete thread->terminationMutex;
    delete thread;
    // Nothing would process a hand-over: dead objects are freed at once.
    g_GCMultithreaded = false;
    g_GCMultithreadedRequested = false;
}

bool GC_ThreadCaughtUp()
{
    return s_handOver.done.load(std::memory_order_acquire) >= s_handOver.requests.load(std::memory_order_relaxed);
}

void GC_WaitForThread()
{
    if (s_pThread == nullptr) return;
    while (!GC_ThreadCaughtUp()) KernelThread_Yield();
}

namespace {

void ApplyDeferredReleases(GCDecRefList& list)
{
    for (int32_t i = list.valueCount - 1; i >= 0; --i) {
        RValue* value = list.values[i];
        const uint32_t kind = RValue_Kind(value);
        if (kind == VALUE_STRING || kind == VALUE_ARRAY)
            RValue_Free(value);
        else
            g_DebugConsole->Output("Invalid rval found in decref list\n");
        RValue_InitUnset(value);
        if (list.valueIsCell[i] == 1) DecRefList_AddCell(&list, value);
    }
    RValue_MergeFreeCells(list.cellHead, list.cellTail, list.cellCount);
    list.cellHead = nullptr;
    list.cellTail = nullptr;
    list.cellCount = 0;
    list.valueCount = 0;
}

}  // namespace

void GC_DecRefPass()
{
    if (!GC_ThreadCaughtUp()) return;
    OVObjectBase_MergeThreadPools();
    ApplyDeferredReleases(s_handOver.decRefs);
    s_handOver.freeLength = 0;
}

void GC_ApplyReleaseList(GCDecRefList* list)
{
    // A thread switched off may still be on a hand-over: its pooled objects
    // and releases are settled first.
    WaitAndApply();
    OVObjectBase_MergeThreadPools();
    ApplyDeferredReleases(*list);
    DeleteArrayOwners(list);
}

void GC_CollectAll()
{
    if (!g_ErrorSettings.headless) GC_CollectWhole();
}

void GC_CollectWhole()
{
    if (!g_GCOn) return;
    struct RestoreAutomatic {
        bool saved = g_GCAutomatic;
        ~RestoreAutomatic() { g_GCAutomatic = saved; }
    } restore;
    g_GCAutomatic = true;
    GC_Collect(GC_NUM_GENERATIONS - 1);
    if (g_GCMultithreaded) WaitAndApply();
}

void GC_Shutdown()
{
    if (!g_GCOn) return;
    WaitAndApply();
    StopThread();
    if (g_pGlobalObject != nullptr) GC_ForgetObject(g_pGlobalObject);
    g_pGlobalObject = nullptr;
    g_pPermanentRoots = nullptr;
    // What the statics and the dispose id name belongs to this run: the
    // collection after this frees the objects, and the next game brings new
    // variable tables.
    GC_ForgetStaticRoots();
    g_GCDisposeVariableId = -1;
    Method_ForgetLengthVariableId();
}

void GC_Reset()
{
    if (!g_GCOn) return;
    WaitAndApply();
    if (GCState != GC_STATE_IDLE) {
        GC_DropGreyEntries();
        GCState = GC_STATE_IDLE;
        g_GCCurrentGeneration = GC_NO_GENERATION;
        g_GCWindowLow = 0;
        g_GCWindowHigh = 0;
    }
    g_GCNextGeneration = 0;
    g_GCCycle = 0;
    for (GCGeneration& generation : g_GCGenerations) GCGeneration_Reset(&generation);
}

// --- the main thread's end of the hand-over ----------------------------------------

bool GCThread_TakesObjects() { return g_GCMultithreaded && s_pThread != nullptr; }

void GCThread_AddToFreeList(OVObjectBase* object)
{
    if (s_handOver.freeLength == s_handOver.freeCapacity) {
        const int32_t grown = s_handOver.freeCapacity == 0 ? 1 : s_handOver.freeCapacity * 2;
        s_handOver.freeList = static_cast<OVObjectBase**>(
            MM_ReAlloc(s_handOver.freeList, sizeof(OVObjectBase*) * static_cast<uint64_t>(grown)));
        s_handOver.freeCapacity = grown;
    }
    s_handOver.freeList[s_handOver.freeLength++] = object;
}

void GCThread_HandOver()
{
    if (!GCThread_TakesObjects()) return;
    if (s_handOver.freeLength == 0) {
        s_handOver.collectionTime.store(0, std::memory_order_relaxed);
        return;
    }
    s_handOver.count = s_handOver.freeLength;
    s_handOver.requests.fetch_add(1, std::memory_order_release);
}

int32_t GCThread_RequestCount() { return s_handOver.requests.load(std::memory_order_relaxed); }
int64_t GCThread_CollectionTime() { return s_handOver.collectionTime.load(std::memory_order_relaxed); }
