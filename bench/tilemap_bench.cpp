// Tilemap drawing: a 256 x 256 map of 16 x 16 tiles (every fourth cell
// empty, the rest with mixed mirror, flip and rotate bits) drawn through a
// 1280 x 720 view that pans across it, on the OpenGL device of a hidden
// window (the offscreen video driver unless another is set). Each frame
// ends with a one-pixel read-back. Reported: cells visited per second, tiles
// drawn per frame (only the cells the view reaches), draw calls per frame
// and the bytes the runner allocated while the frames ran (steady state
// allocates nothing).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/frame_device.h"
#include "runner/assets/background.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "runner/image/bitmap32.h"
#include "runner/room/layer.h"
#include "runner/room/tilemap/tilemap_draw.h"

namespace {

constexpr int32_t kFrameWidth = 1280;
constexpr int32_t kFrameHeight = 720;
constexpr int32_t kMapSide = 256;
constexpr int32_t kTile = 16;

int32_t s_tilemapBenchFrames[16];

bool TilemapBench_Start(int32_t* tileset)
{
    static bool started = false;
    static bool ok = false;
    static int32_t index = -1;
    *tileset = index;
    if (started) return ok;
    started = true;
    if (!bench_frame::Open(kFrameWidth, kFrameHeight)) return false;
    bench_frame::UsePixelSpace(kFrameWidth, kFrameHeight);
    // A 4 x 4 grid of 16-pixel tiles, each a shade of its own.
    std::vector<uint32_t> pixels(64 * 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            pixels[static_cast<size_t>(y * 64 + x)] =
                0xFF000000u | static_cast<uint32_t>((x / kTile + 4 * (y / kTile)) * 16);
    auto* background = new CBackground();
    background->bitmap = new CBitmap32(64, 64, pixels.data());
    background->tileWidth = background->tileHeight = kTile;
    background->tileColumns = 4;
    background->framesPerTile = 1;
    background->tileCount = 16;
    for (int32_t i = 0; i < 16; ++i) s_tilemapBenchFrames[i] = i;
    background->tileFrames = s_tilemapBenchFrames;
    background->CreateTexture();
    background->MakePageEntry();
    index = Background_Add(background, "ts_bench");
    *tileset = index;
    ok = true;
    return true;
}

void TilemapBench_Frame(CLayerTilemapElement* map, int32_t frame)
{
    Graphics::StartFrame();
    GR_SetViewport(0, 0, kFrameWidth, kFrameHeight);
    // The view pans diagonally; the map moves the other way so it stays under it.
    const auto offset = static_cast<float>((frame * 7) % (kMapSide * kTile - kFrameWidth));
    const float view[4] = {0, 0, kFrameWidth, kFrameHeight};
    Layer_DrawTilemap(view, nullptr, map, -offset, -offset / 2.0f, 0);
    Graphics::EndFrame();
    uint32_t pixel = 0;
    GR_D3D_Device->ReadPixels(FrameTarget_Texture(), 0, 0, 1, 1, &pixel, 0);
}

void BM_TilemapDraw(benchmark::State& state)
{
    int32_t tileset = -1;
    if (!TilemapBench_Start(&tileset)) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    std::vector<uint32_t> cells(kMapSide * kMapSide);
    const uint32_t flags[4] = {0, 0x10000000u, 0x20000000u, 0x40000000u};
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = i % 4 == 3 ? 0 : static_cast<uint32_t>(1 + i % 15) | flags[(i / 7) % 4];
    CLayerTilemapElement map;
    map.tileset_index = tileset;
    map.width = map.height = kMapSide;
    map.tiles = cells.data();
    int32_t frame = 0;
    for (int warm = 0; warm < 3; ++warm) TilemapBench_Frame(&map, frame++);
    int64_t usedBefore = 0;
    int64_t free = 0;
    int64_t peak = 0;
    MemoryManager::GetTotals(&usedBefore, &free, &peak);
    uint32_t vertices = 0;
    for (auto _ : state) {
        TilemapBench_Frame(&map, frame++);
        vertices = g_BatcherStats.maxFrameVertices;
    }
    int64_t usedAfter = 0;
    MemoryManager::GetTotals(&usedAfter, &free, &peak);
    // The view reaches 81 x 46 cells (one more each way for the partial ones).
    state.counters["cells/s"] =
        benchmark::Counter(81.0 * 46.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["tiles/frame"] = static_cast<double>(vertices) / 6.0;
    state.counters["draws/frame"] = static_cast<double>(g_BatcherStats.lastFrameDrawCalls);
    state.counters["bytes allocated"] = static_cast<double>(usedAfter - usedBefore);
    map.tiles = nullptr;
}
BENCHMARK(BM_TilemapDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
