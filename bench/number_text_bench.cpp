// Number text per value: the value text of a real and the shortest round-trip
// form, each beside the C library call a reader would compare it with, and
// strtod reading the shortest form back.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/number_text.h"
#include "runner/core/value/value.h"
#include "runner/core/value/value_text.h"

namespace {

// A mix of what games print: whole numbers, two-decimal amounts, full-precision
// results of arithmetic, and very large and very small magnitudes.
const std::vector<double>& Values()
{
    // Built once, on the first call, and returned by reference, so the timed loops index the same
    // array without copying it. The fixed seed makes the values repeat from run to run.
    static const std::vector<double> values = [] {
        std::mt19937_64 random(42);
        std::vector<double> made;
        // The count has to stay a power of two and match the mask 1023 used by the loops: index
        // 1024 & 1023 wraps to 0.
        for (int i = 0; i < 1024; ++i) {
            // Drawn on every pass, even where the case ignores it; moving it into the cases would
            // shift the random sequence and change the values.
            const double fraction = std::generate_canonical<double, 53>(random);
            switch (i % 4) {
            // The remainder is 0 to 200000, made signed before the subtraction so that 5 gives
            // -99995 instead of wrapping round.
            case 0: made.push_back(static_cast<double>(static_cast<int64_t>(random() % 200001) - 100000)); break;
            case 1: made.push_back(static_cast<double>(random() % 100000) / 100.0); break;
            case 2: made.push_back(fraction * 1000.0); break;
            // The exponent runs from -100 to 99, so the magnitude stays below 2^99.
            default: made.push_back(std::ldexp(fraction, static_cast<int>(random() % 200) - 100)); break;
            }
        }
        return made;
    }();
    return values;
}

void ValueText(benchmark::State& state)
{
    const std::vector<double>& values = Values();
    int32_t capacity = 64;
    char* base = static_cast<char*>(MM_AllocClear(capacity));
    size_t i = 0;
    for (auto _ : state) {
        RValue value;
        RValue_InitReal(&value, values[i++ & 1023]);
        // Back to the start each time, so a text overwrites the previous one. The buffer pointer
        // and capacity go by address, hence the free below uses the current base.
        char* cursor = base;
        RValue_AppendString(&cursor, &base, &capacity, &value);
        benchmark::DoNotOptimize(base);
    }
    MM_Free(base);
    state.SetItemsProcessed(state.iterations());
}

void SnprintfFixed2(benchmark::State& state)
{
    const std::vector<double>& values = Values();
    // Room for any finite double: up to 309 digits before the point, a sign, the point, two
    // decimals and the terminator.
    char text[400];
    size_t i = 0;
    for (auto _ : state) {
        std::snprintf(text, sizeof text, "%.2f", values[i++ & 1023]);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}

void NumberFormatShortest(benchmark::State& state)
{
    const std::vector<double>& values = Values();
    char text[kNumberTextBufferSize];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Number_FormatShortest(values[i++ & 1023], text, sizeof text));
    }
    state.SetItemsProcessed(state.iterations());
}

void SnprintfG17(benchmark::State& state)
{
    const std::vector<double>& values = Values();
    char text[40];
    size_t i = 0;
    for (auto _ : state) {
        std::snprintf(text, sizeof text, "%.17g", values[i++ & 1023]);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}

void StrtodOfShortest(benchmark::State& state)
{
    // The texts are made before the loop, so formatting and string allocation stay out of the
    // strtod timing.
    std::vector<std::string> texts;
    for (double value : Values()) {
        char text[kNumberTextBufferSize];
        Number_FormatShortest(value, text, sizeof text);
        texts.emplace_back(text);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strtod(texts[i++ & 1023].c_str(), nullptr));
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(ValueText);
BENCHMARK(SnprintfFixed2);
BENCHMARK(NumberFormatShortest);
BENCHMARK(SnprintfG17);
BENCHMARK(StrtodOfShortest);

BENCHMARK_MAIN();
