// The collector's frame step and a whole collection over a large live heap.
//
// The live objects are structs in arrays of 1000 held by one root array on
// the global object, as a game's lists of records are. Every frame drops 1000
// new structs. The collector thread runs, as in the game, and frames are
// paced at 60 per second, so that it wakes between them as it would there.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

#include "runner/core/array/array_thing.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_container.h"
#include "runner/core/object/object_registry.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/timing.h"

namespace {

constexpr int32_t kPerArray = 1000;
constexpr int kGarbagePerFrame = 1000;
constexpr int64_t kFramePeriodUS = 16667;

OVObjectBase* NewStruct()
{
    RValue value;
    RValue_SetNewStruct(&value);
    Struct_InitObject(&value);
    return value.obj;
}

// An array value of the given length, its elements set by fill.
template <typename Fill>
RValue NewArray(int32_t length, Fill fill)
{
    RValue array;
    array.arr = Array_Create();
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    RefArray* record = array.arr;
    record->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(length)));
    GCContextScope writing(record->m_pOwner);
    for (int32_t i = 0; i < length; ++i) {
        RValue element = fill();
        RValue_CopyConstruct(&record->m_pItems[i], &element);
        RValue_Release(&element);
        record->m_length = i + 1;
    }
    return array;
}

void MakeWorld()
{
    if (g_pGlobalObject != nullptr) return;
    MemoryManager::Init();
    Timing_Init();
    GameClock_SetFPS(&g_GameClock, 60);
    GC_SetNewObjectGeneration(GC_NUM_GENERATIONS - 1);
    g_pGlobalObject = OVObjectBase_Alloc(g_DefaultSlotCount, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GCGeneration_Remember(&g_GCGenerations[GC_NUM_GENERATIONS - 1], g_pGlobalObject);
    g_pPermanentRoots = new GCObjectContainer();
    OVObjectBase_SetMemberObject(g_pGlobalObject, "@@ObjectContainer@@", g_pPermanentRoots, 0);
    GC_SetNewObjectGeneration(0);
    GC_AddRoot(Struct_GetPrototype());
    GC_StartThread();
}

// Makes the live heap hold about the given number of structs.
void HoldLive(int32_t live)
{
    static int32_t s_live = -1;
    if (s_live == live) return;
    MakeWorld();
    RValue root = NewArray(live / kPerArray, [] {
        return NewArray(kPerArray, [] {
            RValue element;
            RValue_InitObject(&element, NewStruct());
            element.flags = 0;
            return element;
        });
    });
    OVObjectBase_SetMemberValue(g_pGlobalObject, "bench_live", &root, 0);
    RValue_Release(&root);
    s_live = live;
    GC_CollectAll();  // the heap of another size goes, this one settles
    GC_CollectAll();
}

// What one frame step did, noted for the steps over a millisecond: the
// collector's state around it, and the thread's own time, page faults and
// context switches, which tell the collector's work from the machine's.
struct SlowStep {
    int64_t wallUS;
    int64_t cpuUS;
    long minorFaults;
    long majorFaults;
    long voluntarySwitches;    // the thread blocked: a lock, a sleep, a fault read from disk
    long involuntarySwitches;  // the thread was runnable and preempted
    int32_t stateBefore;
    int32_t stateAfter;
    int32_t generation;  // the one being collected, or finished
    bool finished;       // the step ended a collection
    bool threadBehind;   // the collector thread had not caught up before the step
    bool registryGrew;
};

int64_t ThreadCpuUS()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

const char* Phase(const SlowStep& step)
{
    if (step.finished) return "finish (mark end, sweep, hand-over, ageing, compaction)";
    if (step.stateBefore != GC_STATE_MARKING) return "start (remembered set, roots) and first mark slice";
    if (step.threadBehind) return "mark slice or end of marking with the thread behind";
    return "mark slice";
}

void ReportSlowSteps(const std::vector<SlowStep>& slow, int32_t live)
{
    constexpr size_t kShown = 20;
    std::fprintf(stderr, "%d live: %zu frame steps over 1 ms\n", live, slow.size());
    for (size_t i = 0; i < slow.size() && i < kShown; ++i) {
        const SlowStep& step = slow[i];
        std::fprintf(stderr,
                     "  wall %6lld us, cpu %6lld us, faults %ld+%ld, switches %ld voluntary %ld involuntary, "
                     "generation %d%s%s: %s\n",
                     static_cast<long long>(step.wallUS), static_cast<long long>(step.cpuUS), step.minorFaults,
                     step.majorFaults, step.voluntarySwitches, step.involuntarySwitches, step.generation,
                     step.registryGrew ? ", registry grew" : "", step.threadBehind ? ", thread behind" : "",
                     Phase(step));
    }
}

void BM_FrameStep(benchmark::State& state)
{
    const auto live = static_cast<int32_t>(state.range(0));
    HoldLive(live);
    std::vector<double> steps;
    std::vector<double> cpus;
    std::vector<SlowStep> slow;
    steps.reserve(static_cast<size_t>(state.max_iterations));
    cpus.reserve(static_cast<size_t>(state.max_iterations));
    slow.reserve(static_cast<size_t>(state.max_iterations));
    int64_t frameStart = Timing_GetTimeUS();
    for (auto _ : state) {
        for (int i = 0; i < kGarbagePerFrame; ++i) NewStruct();
        SlowStep note{};
        note.stateBefore = GCState;
        note.threadBehind = !GC_ThreadCaughtUp();
        const int32_t cycle = g_GCCycle;
        const int32_t generation = GCState == GC_STATE_MARKING ? g_GCCollectedGeneration : g_GCNextGeneration;
        const int32_t capacity = g_ObjectRegistry.capacity;
        rusage before{};
        getrusage(RUSAGE_THREAD, &before);
        const int64_t cpuStart = ThreadCpuUS();
        const int64_t start = Timing_GetTimeUS();
        GC_FrameStep();
        const int64_t end = Timing_GetTimeUS();
        const int64_t cpuEnd = ThreadCpuUS();
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        state.SetIterationTime(static_cast<double>(end - start) / 1e6);
        steps.push_back(static_cast<double>(end - start));
        cpus.push_back(static_cast<double>(cpuEnd - cpuStart));
        if (end - start > 1000) {
            note.wallUS = end - start;
            note.cpuUS = cpuEnd - cpuStart;
            note.minorFaults = after.ru_minflt - before.ru_minflt;
            note.majorFaults = after.ru_majflt - before.ru_majflt;
            note.voluntarySwitches = after.ru_nvcsw - before.ru_nvcsw;
            note.involuntarySwitches = after.ru_nivcsw - before.ru_nivcsw;
            note.stateAfter = GCState;
            note.finished = g_GCCycle != cycle;
            note.generation = note.finished ? g_GCLastGeneration : generation;
            note.registryGrew = g_ObjectRegistry.capacity != capacity;
            slow.push_back(note);
        }
        Timing_Wait(frameStart + kFramePeriodUS - end, false);
        frameStart = Timing_GetTimeUS();
    }
    const auto worst = std::max_element(steps.begin(), steps.end()) - steps.begin();
    state.counters["over_1ms"] = static_cast<double>(slow.size());
    state.counters["max_us"] = steps[static_cast<size_t>(worst)];
    state.counters["max_cpu_us"] = cpus[static_cast<size_t>(worst)];
    std::sort(steps.begin(), steps.end());
    state.counters["p50_us"] = steps[steps.size() / 2];
    state.counters["p99_us"] = steps[steps.size() * 99 / 100];
    ReportSlowSteps(slow, live);
}
BENCHMARK(BM_FrameStep)->Arg(100000)->Arg(1000000)->UseManualTime()->Iterations(2400)->Unit(benchmark::kMicrosecond);

void BM_FullCollection(benchmark::State& state)
{
    HoldLive(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        for (int i = 0; i < kGarbagePerFrame; ++i) NewStruct();
        GC_CollectAll();
    }
}
BENCHMARK(BM_FullCollection)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
