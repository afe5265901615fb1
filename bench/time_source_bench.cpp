// The per-step time-source update with many sources: every root hands its
// time down and the update walks the tree, with none of the sources due
// (the walk alone) or all of them firing every step (the callbacks' cost on
// top). Flat: all under the global source; nested: chains of 10.
#include <benchmark/benchmark.h>

#include "runner/clock/time_source_tree.h"
#include "runner/clock/time_sources.h"
#include "runner/script/builtin_table.h"
#include "runner/shell/shell_reset.h"

namespace {

void Nothing(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitUndefined(&result); }

void MakeSources(int64_t count, double period, int64_t depth)
{
    Runner_ResetForTests();
    Builtin_FreeTable();
    Builtin_Register("nothing", Nothing, -1);
    RValue callback;
    RValue_InitReal(&callback, 0.0);
    TimeSourceSettings settings;
    settings.period = period;
    settings.units = TS_UNITS_FRAMES;
    settings.callback = &callback;
    settings.repetitions = -1;
    int32_t parent = 0;
    for (int64_t i = 0; i < count; ++i) {
        if (i % depth == 0) parent = 0;
        parent = TimeSource_Create(parent, settings);
        static_cast<CStatefulTimeSource*>(TimeSource_Get(parent))->Start();
    }
}

void Step()
{
    for (int32_t which = 0; which < 3; ++which) TimeSource_Accumulate(TimeSource_GetBuiltInRoot(which), 16667);
    for (int32_t which = 0; which < 3; ++which) TimeSource_TickChildren(TimeSource_GetBuiltInRoot(which));
    for (int32_t which = 0; which < 3; ++which) TimeSource_UpdateTree(TimeSource_GetBuiltInRoot(which));
}

void BM_UpdateNoneDue(benchmark::State& state)
{
    MakeSources(state.range(0), 1e9, state.range(1));
    for (auto _ : state) Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    TimeSource_Shutdown();
}
BENCHMARK(BM_UpdateNoneDue)->Args({10000, 1})->Args({10000, 10});

void BM_UpdateAllFire(benchmark::State& state)
{
    MakeSources(state.range(0), 1, 1);
    for (auto _ : state) Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    TimeSource_Shutdown();
}
BENCHMARK(BM_UpdateAllFire)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
