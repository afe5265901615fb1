// Motion-grid searches on a 500 x 500 grid at their worst: an open grid
// searched corner to corner (the flood reaches every cell), a serpentine of
// walls (every cell on the way, and the longest path to write), and a goal
// walled off (a full flood that finds nothing). Beside them, positions read
// along a long smooth path, as every instance following one reads them each
// step.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "runner/paths/motion_grid.h"
#include "runner/paths/path.h"

namespace {

constexpr int32_t kCells = 500;
constexpr int32_t kSize = 8;
constexpr int32_t kFar = kCells * kSize - 1;

enum Layout { OPEN, SERPENTINE, WALLED_OFF };

int32_t MakeGrid(Layout layout)
{
    const int32_t id = MotionGrid_Create(0, 0, kCells, kCells, kSize, kSize);
    if (layout == SERPENTINE) {
        // Walls on every other row, open at alternate ends.
        for (int32_t y = 1; y < kCells - 1; y += 2) {
            for (int32_t x = 0; x < kCells; ++x) MotionGrid_AddCell(id, x, y);
            MotionGrid_ClearCell(id, (y / 2) % 2 == 0 ? kCells - 1 : 0, y);
        }
    } else if (layout == WALLED_OFF) {
        MotionGrid_AddCell(id, kCells - 2, kCells - 1);
        MotionGrid_AddCell(id, kCells - 1, kCells - 2);
        MotionGrid_AddCell(id, kCells - 2, kCells - 2);
    }
    return id;
}

void BM_GridSearch(benchmark::State& state)
{
    const auto layout = static_cast<Layout>(state.range(0));
    const int32_t id = MakeGrid(layout);
    const bool diagonals = state.range(1) != 0;
    CPath path;
    for (auto _ : state) {
        const bool found = MotionGrid_Path(id, &path, 1, 1, kFar, kFar, diagonals);
        benchmark::DoNotOptimize(found);
    }
    state.counters["points"] = path.GetNumber();
    MotionGrid_FreeAll();
}
BENCHMARK(BM_GridSearch)
    ->ArgsProduct({{OPEN, SERPENTINE, WALLED_OFF}, {0, 1}})
    ->ArgNames({"layout", "diagonals"})
    ->Unit(benchmark::kMillisecond);

void BM_PathPosition(benchmark::State& state)
{
    CPath path;
    path.SetKind(PATH_KIND_SMOOTH);
    path.SetPrecision(8);
    for (int32_t i = 0; i < 16; ++i) path.AddPoint(static_cast<float>(i * 100), static_cast<float>((i % 2) * 300), 100);
    float t = 0.0f;
    for (auto _ : state) {
        float x, y, speed;
        path.GetPosition(t, &x, &y, &speed);
        benchmark::DoNotOptimize(x);
        t += 0.0137f;
        if (t > 1.0f) t -= 1.0f;
    }
    state.counters["computed"] = path.GetComputedCount();
}
BENCHMARK(BM_PathPosition);

}  // namespace

BENCHMARK_MAIN();
