// GC_CollectGeneration: the start of a collection, its roots and the
// incremental marking under the frame's time budget.
#include <algorithm>
#include <cstring>

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_registry.h"
#include "runner/core/run_flags.h"
#include "runner/core/timing.h"

uint32_t* g_GCMarkBitmap = nullptr;
int32_t g_GCMarkBitmapWords = 0;
int64_t g_GCStepStart = 0;
int32_t g_GCLargestAge = 0;

OVObjectBase* g_LayerScriptInstance = nullptr;
OVObjectBase* g_CameraScriptInstance = nullptr;
OVObjectBase* g_DebugWatchInstance = nullptr;

namespace {

// The clock is read only every this much work: objects marked and children
// greyed together, since one array may grey thousands between two marks.
constexpr int32_t kClockInterval = 32;
// An object that greys more children than this in one mark has them marked
// next, before the rest of the grey list: a wide object's children are then
// greyed no faster than they are marked, and the list stays short.
constexpr int32_t kWideFanOut = 32;
// Minimum marking per step: this share of new objects, smoothed, so that
// marking keeps pace with allocation however short the budget.
constexpr float kNewObjectFactor = 3.0f;
constexpr float kRateWeight = 0.02f;

// The grey entry this many places ahead of the one being marked has its
// object's first cache line asked for, so that the line is on its way while
// the entries before it are marked.
constexpr int32_t kPrefetchAhead = 8;

int64_t s_deadline = 0;
// Set when a step ended its marking past the deadline and left the finish
// (dispose calls, sweep, compaction) to the next step; that step finishes
// whatever its clock says.
bool s_finishPostponed = false;

// Grey entries of the children of wide objects, marked from the top down
// before the grey list's next entry.
struct WideStack {
    GCGreyEntry* entries = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
} s_wide;

// Moves the grey list's entries from first on to the wide stack, the first
// of them on top.
void MoveToWideStack(int32_t first)
{
    const int32_t moved = g_GCGreyCount - first;
    if (s_wide.count + moved > s_wide.capacity) {
        const int32_t grown = std::max(s_wide.capacity * 2, s_wide.count + moved);
        s_wide.entries = static_cast<GCGreyEntry*>(
            MM_ReAlloc(s_wide.entries, sizeof(GCGreyEntry) * static_cast<uint64_t>(grown)));
        s_wide.capacity = grown;
    }
    for (int32_t i = g_GCGreyCount - 1; i >= first; --i) s_wide.entries[s_wide.count++] = g_GCGreyList[i];
    g_GCGreyCount = first;
}

// The next grey entry to mark: the wide stack's top, else the list's at the
// cursor. False when none is left.
bool NextGreyEntry(GCGreyEntry* entry)
{
    if (s_wide.count > 0) {
        const int32_t top = --s_wide.count;
        if (top >= kPrefetchAhead) __builtin_prefetch(s_wide.entries[top - kPrefetchAhead].object);
        *entry = s_wide.entries[top];
        return true;
    }
    if (g_GCGreyCursor >= g_GCGreyCount) return false;
    if (g_GCGreyCursor + kPrefetchAhead < g_GCGreyCount)
        __builtin_prefetch(g_GCGreyList[g_GCGreyCursor + kPrefetchAhead].object);
    *entry = g_GCGreyList[g_GCGreyCursor++];
    return true;
}
float s_allocationRate = 0.0f;
int32_t s_previousRegistryCount = -1;

// Grows the bitmap to the registry's capacity. At a fresh start every word
// is cleared; a continued collection keeps its marks and clears only the
// words that are new.
void SizeBitmap(bool fresh)
{
    const int32_t words = (g_ObjectRegistry.capacity + 31) / 32;
    const int32_t oldWords = g_GCMarkBitmapWords;
    if (words > oldWords) {
        g_GCMarkBitmap =
            static_cast<uint32_t*>(MM_ReAlloc(g_GCMarkBitmap, sizeof(uint32_t) * static_cast<uint64_t>(words)));
        g_GCMarkBitmapWords = words;
        std::memset(g_GCMarkBitmap + oldWords, 0, sizeof(uint32_t) * static_cast<size_t>(words - oldWords));
    }
    if (fresh && g_GCMarkBitmap != nullptr)
        std::memset(g_GCMarkBitmap, 0, sizeof(uint32_t) * static_cast<size_t>(g_GCMarkBitmapWords));
}

void StartClock()
{
    g_GCStepStart = Timing_GetTimeUS();
    s_deadline = g_GCStepStart + GC_TargetFrameTime;
}

void Start(int32_t g)
{
    ++g_GCMarkCycle;
    g_GCCollectedGeneration = g;
    GCGeneration& collected = g_GCGenerations[g];
    collected.m_time = 0;
    StartClock();

    int32_t low = 0x7fffffff;
    int32_t high = -1;
    for (int32_t j = 0; j <= g; ++j) {
        low = std::min(low, g_GCGenerations[j].m_lowestIndex);
        high = std::max(high, g_GCGenerations[j].m_highestIndex);
    }
    g_GCWindowLow = high >= low ? low : 0;
    g_GCWindowHigh = high >= low ? high + 1 : 0;

    // What an abandoned collection left grey is not grey any more.
    GC_DropGreyEntries();
    s_finishPostponed = false;
    GCState = GC_STATE_MARKING;
    g_GCMarkedCount = 0;
    g_GCCurrentGeneration = g;

    g_GCLargestAge = 0;
    collected.m_pRemembered->ForEach([g](void* key, void*) {
        auto* object = static_cast<OVObjectBase*>(key);
        if (object->m_generation == g)
            g_GCLargestAge = std::max(g_GCLargestAge, static_cast<int32_t>(g_GCMarkCycle - object->m_createCycle));
        GC_GreyObject(object, true, nullptr);
    });
    GC_GreyStaticRoots();
}

// Roots that are not in any remembered set are greyed again at every step:
// the room's instances, and the objects code is writing into (the context
// stack), which hand-written compiled code keeps there while it fills them.
void GreyStepRoots(int32_t g)
{
    GCGeneration* collected = &g_GCGenerations[g];
    GCGeneration_ClearRoots(collected);
    if (g_RoomInPlay) {
        if (g_LayerScriptInstance != nullptr) GCGeneration_AddRoot(collected, g_LayerScriptInstance, true);
        if (g_CameraScriptInstance != nullptr) GCGeneration_AddRoot(collected, g_CameraScriptInstance, true);
        if (g_DebugWatchInstance != nullptr) GCGeneration_AddRoot(collected, g_DebugWatchInstance, true);
    }
    for (int32_t i = 0; i < GCContext_Depth(); ++i) {
        if (OVObjectBase* object = GCContext_At(i)) GCGeneration_AddRoot(collected, object, true);
    }
    for (int32_t i = 0; i < collected->m_rootCount; ++i) GC_GreyObject(collected->m_pRoots[i], true, nullptr);
}

int32_t MinimumWork()
{
    const int32_t count = g_ObjectRegistry.count;
    if (s_previousRegistryCount >= 0) {
        const auto added = static_cast<float>(std::max(0, count - s_previousRegistryCount));
        s_allocationRate = added * kNewObjectFactor * kRateWeight + (1.0f - kRateWeight) * s_allocationRate;
    }
    s_previousRegistryCount = count;
    return static_cast<int32_t>(s_allocationRate);
}

void AddStepTime(int32_t g) { g_GCGenerations[g].m_time += Timing_GetTimeUS() - g_GCStepStart; }

// False when the step ran out of time with grey objects left. work counts
// the objects marked and greyed.
bool MarkGreyObjects(int32_t g, bool complete, int32_t minimum, int64_t* work)
{
    const int32_t bits = std::min(g_ObjectRegistry.capacity, g_GCMarkBitmapWords * 32);
    int32_t processed = 0;
    int32_t sinceClock = 0;
    GCGreyEntry entry{};
    while (NextGreyEntry(&entry)) {
        const int32_t listed = g_GCGreyCount;
        if (entry.forced) g_GCForced = true;
        entry.object->Mark4GC(g_GCMarkBitmap, bits);
        entry.object->m_flags &= ~OBJECT_FLAG_GREY;
        const int32_t greyed = g_GCGreyCount - listed;
        if (greyed > kWideFanOut) MoveToWideStack(listed);
        ++processed;
        sinceClock += 1 + greyed;
        *work += 1 + greyed;
        if (complete || processed < minimum || sinceClock < kClockInterval) continue;
        sinceClock = 0;
        if (Timing_GetTimeUS() >= s_deadline) {
            AddStepTime(g);
            return false;
        }
    }
    return true;
}

// The free list is reused by this collection's sweep only once the thread has
// processed the previous hand-over; a frame step does not wait for it.
bool CatchUpWithThread(int32_t g, bool complete)
{
    if (GCThread_TakesObjects()) {
        if (!complete && !GC_ThreadCaughtUp()) {
            AddStepTime(g);
            return false;
        }
        GC_WaitForThread();
        GC_DecRefPass();
    }
    g_GCMultithreaded = g_GCMultithreadedRequested;
    g_GCCurrentGeneration = GC_NO_GENERATION;
    return true;
}

}  // namespace

void GC_DropGreyEntries()
{
    for (int32_t i = g_GCGreyCursor; i < g_GCGreyCount; ++i) g_GCGreyList[i].object->m_flags &= ~OBJECT_FLAG_GREY;
    for (int32_t i = 0; i < s_wide.count; ++i) s_wide.entries[i].object->m_flags &= ~OBJECT_FLAG_GREY;
    g_GCGreyCount = 0;
    g_GCGreyCursor = 0;
    s_wide.count = 0;
}

void GC_CollectGeneration(int32_t g, int32_t cycle, bool complete)
{
    if (!g_GCOn) {
        g_GCStatsValid = true;
        return;
    }
    const bool fresh = GCState != GC_STATE_MARKING;
    SizeBitmap(fresh);
    if (fresh) {
        if (g < 0 || g >= GC_NUM_GENERATIONS) return;
        Start(g);
    } else {
        g = g_GCCollectedGeneration;
        StartClock();
    }

    GreyStepRoots(g);
    const int32_t minimum = MinimumWork();
    int64_t work = 0;
    if (!MarkGreyObjects(g, complete, minimum, &work)) return;
    // At a large heap the finish is a step's work of its own: a step whose
    // marking has used its budget leaves it to the next, once, as if the
    // clock had stopped it at its last entry. A step too short to have read
    // the clock while marking goes on to the finish.
    if (!complete && !s_finishPostponed && work >= kClockInterval && Timing_GetTimeUS() >= s_deadline) {
        s_finishPostponed = true;
        AddStepTime(g);
        return;
    }
    if (!CatchUpWithThread(g, complete)) return;
    GC_FinishCollection(g, cycle);
}
