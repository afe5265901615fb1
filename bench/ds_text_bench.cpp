// The text forms of large grids (a game saving its board): ds_grid_write
// and ds_grid_read of a square grid of reals, in bytes of text a second.
#include <benchmark/benchmark.h>

#include <string>

#include "runner/collections/ds_grid.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"

namespace {

// SetSize must come first, as Cell then addresses the new bounds. Values are exact halves: cell
// (3, 2) holds 3.5.
void FillGrid(CDS_Grid* grid, int32_t side)
{
    grid->SetSize(side, side);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) RValue_InitReal(grid->Cell(x, y), x * 0.5 + y);
}

void DsGridWriteText(benchmark::State& state)
{
    CDS_Grid grid;
    FillGrid(&grid, static_cast<int32_t>(state.range(0)));
    int64_t bytes = 0;
    for (auto _ : state) {
        char* text = grid.WriteText();
        bytes += static_cast<int64_t>(std::char_traits<char>::length(text));
        benchmark::DoNotOptimize(text);
        // The caller owns the text; freeing it on each pass keeps memory flat, and its cost is
        // timed too.
        MM_Free(text);
    }
    state.SetBytesProcessed(bytes);
}

void DsGridReadText(benchmark::State& state)
{
    CDS_Grid grid;
    FillGrid(&grid, static_cast<int32_t>(state.range(0)));
    char* text = grid.WriteText();
    const auto length = static_cast<int64_t>(std::char_traits<char>::length(text));
    // Kept across passes, so each read after the first goes into a grid that has already been read
    // into.
    CDS_Grid target;
    for (auto _ : state) benchmark::DoNotOptimize(target.ReadText(text, false));
    state.SetBytesProcessed(length * state.iterations());
    // Every pass reads this one text, so it is freed only after the loop.
    MM_Free(text);
}

}  // namespace

// The argument is the side, so 1000 means a million cells.
BENCHMARK(DsGridWriteText)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(DsGridReadText)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
