// The collector's frame step and a whole collection over a large live heap.
//
// The live objects are structs in arrays of 1000 held by one root array on
// the global object, as a game's lists of records are. Every frame drops 1000
// new structs. The collector thread runs, as in the game, and frames are
// paced at 60 per second, so that it wakes between them as it would there.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "runner/core/array/array_thing.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_container.h"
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

void BM_FrameStep(benchmark::State& state)
{
    HoldLive(static_cast<int32_t>(state.range(0)));
    std::vector<double> steps;
    int64_t frameStart = Timing_GetTimeUS();
    for (auto _ : state) {
        for (int i = 0; i < kGarbagePerFrame; ++i) NewStruct();
        const int64_t start = Timing_GetTimeUS();
        GC_FrameStep();
        const int64_t end = Timing_GetTimeUS();
        state.SetIterationTime(static_cast<double>(end - start) / 1e6);
        steps.push_back(static_cast<double>(end - start));
        Timing_Wait(frameStart + kFramePeriodUS - end, false);
        frameStart = Timing_GetTimeUS();
    }
    std::sort(steps.begin(), steps.end());
    state.counters["p50_us"] = steps[steps.size() / 2];
    state.counters["p99_us"] = steps[steps.size() * 99 / 100];
    state.counters["max_us"] = steps.back();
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
