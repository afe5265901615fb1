// The CPU mip chain of a square RGBA8 image, as an upload makes it: every
// level halved from the one before until 1 x 1. Reports megabytes of the
// top level per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "runner/gfx/texture/texture_mips.h"

namespace {

void BM_MipChain(benchmark::State& state)
{
    const auto side = static_cast<int32_t>(state.range(0));
    std::vector<uint8_t> top(static_cast<size_t>(side) * side * 4);
    for (size_t i = 0; i < top.size(); ++i) top[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    // Level 1 is a quarter of the top; later levels fit in the same room.
    std::vector<uint8_t> levels[2] = {std::vector<uint8_t>(top.size() / 4 + 4),
                                      std::vector<uint8_t>(top.size() / 4 + 4)};
    for (auto _ : state) {
        const uint8_t* source = top.data();
        int32_t width = side;
        int32_t height = side;
        for (int32_t level = 0; width > 1 || height > 1; ++level) {
            uint8_t* out = levels[level & 1].data();
            TextureMips_Halve(source, width, height, out, &width, &height);
            source = out;
        }
        benchmark::DoNotOptimize(source);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(top.size()));
}
BENCHMARK(BM_MipChain)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
