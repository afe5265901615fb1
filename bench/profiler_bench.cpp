// The profiler's markers: a Push/Pop pair while profiling, nested pairs, a
// marker site while the profiler is idle, and a bare clock_gettime beside
// them (a pair reads the clock four times). NestedOverhead reports what an
// outer block is still charged per empty inner pair once the profiler's own
// bookkeeping is taken off.
#include <benchmark/benchmark.h>

#include <ctime>

#include "runner/debug/profiler.h"
#include "runner/shell/shell_reset.h"

namespace {

void StartProfiling()
{
    Runner_ResetForTests();
    Profiler_Start(nullptr, 0);
    g_Profiler.SetEnabled(true);
    Profiler_BeginFrame();
}

void StopProfiling()
{
    Profiler_EndFrame();
    Profiler_Free();
}

void BM_ClockGettime(benchmark::State& state)
{
    int64_t sum = 0;
    for (auto _ : state) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        sum += now.tv_nsec;
    }
    // Read the sum so the reads count, without a barrier on a written value.
    if (sum == -1) state.SkipWithError("clock went wrong");
}
BENCHMARK(BM_ClockGettime);

void BM_PushPopPair(benchmark::State& state)
{
    StartProfiling();
    for (auto _ : state) {
        ProfileBlockScope mark(PROFILE_BLOCK_HANDLE_STEP);
    }
    const uint64_t calls = g_Profiler.Nodes().size() > 1 ? g_Profiler.Nodes()[1].calls : 0;
    if (calls != static_cast<uint64_t>(state.iterations())) state.SkipWithError("pairs went uncounted");
    StopProfiling();
}
BENCHMARK(BM_PushPopPair);

// A block holding a script holding three built-ins, each pair among siblings.
void BM_NestedPairs(benchmark::State& state)
{
    StartProfiling();
    for (auto _ : state) {
        ProfileBlockScope step(PROFILE_BLOCK_HANDLE_STEP);
        ProfileMarkScope script(PROFILE_KIND_SCRIPT, 12);
        for (uint32_t builtin = 0; builtin < 3; ++builtin) ProfileMarkScope call(PROFILE_KIND_BUILTIN, builtin);
    }
    state.SetItemsProcessed(state.iterations() * 5);
    StopProfiling();
}
BENCHMARK(BM_NestedPairs);

void BM_IdleMarker(benchmark::State& state)
{
    Runner_ResetForTests();
    for (auto _ : state) {
        ProfileBlockScope mark(PROFILE_BLOCK_HANDLE_STEP);
        // The flag is read again at every site.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_IdleMarker);

void BM_NestedOverhead(benchmark::State& state)
{
    StartProfiling();
    constexpr int kChildren = 100;
    for (auto _ : state) {
        ProfileBlockScope outer(PROFILE_BLOCK_DRAW_ROOM);
        for (int i = 0; i < kChildren; ++i) ProfileMarkScope inner(PROFILE_KIND_BUILTIN, 1);
    }
    const auto nodes = g_Profiler.Nodes();
    if (nodes.size() == 3 && nodes[1].calls > 0) {
        const double outerNs = static_cast<double>(nodes[1].totalNs) / static_cast<double>(nodes[1].calls);
        const double innerNs = static_cast<double>(nodes[2].totalNs) / static_cast<double>(nodes[2].calls);
        state.counters["outer_ns_per_child"] = outerNs / kChildren;
        state.counters["inner_ns"] = innerNs;
    }
    StopProfiling();
}
BENCHMARK(BM_NestedOverhead);

}  // namespace

BENCHMARK_MAIN();
