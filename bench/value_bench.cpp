// Copy, assignment and release of values, per kind.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "runner/core/value/value.h"

namespace {

// Times copying, overwriting and releasing of RValue, by kind where the kind matters. MakeValue
// builds the source value for the kind given as the benchmark argument; the loops then copy or
// assign from it and undo the effect, so one iteration leaves the state the next one expects.
// DoNotOptimize and ClobberMemory keep the compiler from dropping work whose result is never read.
RValue MakeValue(int kind)
{
    RValue value{};
    switch (kind) {
    case VALUE_REAL: RValue_InitReal(&value, 3.25); break;
    case VALUE_STRING: RValue_InitString(&value, "a string of moderate length"); break;
    case VALUE_INT64: RValue_AssignInt64(&value, 1234567890123LL); break;
    // 14 lands in the top byte and 7 in the low bits, giving 0x0E000007.
    case VALUE_REF: RValue_InitRef(&value, (14u << 24) | 7); break;
    case VALUE_ARRAY: {
        static RefArray record{};
        value.kind = VALUE_ARRAY;
        value.arr = &record;
        break;
    }
    }
    return value;
}

void CopyAndRelease(benchmark::State& state)
{
    RValue source = MakeValue(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RValue copy;
        RValue_CopyConstruct(&copy, &source);
        benchmark::DoNotOptimize(copy);
        RValue_Release(&copy);
    }
    RValue_Release(&source);
}

void AssignOverString(benchmark::State& state)
{
    RValue source = MakeValue(static_cast<int>(state.range(0)));
    RValue target;
    RValue_InitString(&target, "previous");
    for (auto _ : state) {
        RValue_Assign(&target, &source);
        benchmark::DoNotOptimize(target);
        // Puts a string back so that the next assignment again replaces a string. This runs inside
        // the timed loop, so the reported time covers both calls.
        RValue_SetString(&target, "previous");
    }
    RValue_Release(&target);
    RValue_Release(&source);
}

void ArrayOfValuesCopy(benchmark::State& state)
{
    std::vector<RValue> from(1024), to(1024);
    for (size_t i = 0; i < from.size(); ++i) RValue_InitReal(&from[i], static_cast<double>(i));
    for (size_t i = 0; i < to.size(); ++i) RValue_InitReal(&to[i], 0);
    for (auto _ : state) {
        for (size_t i = 0; i < from.size(); ++i) RValue_Assign(&to[i], &from[i]);
        benchmark::ClobberMemory();
    }
    // Counts 1024 values per pass, so the rate is per assigned value and not per pass. It must
    // follow the vector size.
    state.SetItemsProcessed(state.iterations() * 1024);
}

void NewStringAndFree(benchmark::State& state)
{
    for (auto _ : state) {
        RValue value;
        RValue_InitString(&value, "hello, world");
        benchmark::DoNotOptimize(value);
        RValue_Release(&value);
    }
}

}  // namespace

BENCHMARK(CopyAndRelease)->Arg(VALUE_REAL)->Arg(VALUE_STRING)->Arg(VALUE_ARRAY)->Arg(VALUE_INT64)->Arg(VALUE_REF);
BENCHMARK(AssignOverString)->Arg(VALUE_REAL)->Arg(VALUE_STRING);
BENCHMARK(ArrayOfValuesCopy);
BENCHMARK(NewStringAndFree);
BENCHMARK_MAIN();
