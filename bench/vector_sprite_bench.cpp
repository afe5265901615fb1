// Vector sprite drawing of one large mesh: a grid of N triangles (N = 2,000,
// 20,000 and 100,000) with its outline fringed (fringes on or off), drawn
// into a 1280 x 720 frame on the OpenGL device of a hidden window. Every draw
// transforms and emits all vertices again. Reported: triangles per second
// (fill and fringe) and the bytes the runner allocated while the frames ran
// (drawing allocates nothing).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "bench/frame_device.h"
#include "runner/assets/sprite.h"
#include "runner/assets/vector_sprite.h"
#include "runner/draw/sprite/vector_draw.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/texture/texture_defaults.h"

namespace {

constexpr int32_t kFrameWidth = 1280;
constexpr int32_t kFrameHeight = 720;

// A grid of cells, two triangles each, covering most of the frame; every
// cell's top edge is an outline edge with a fringe.
CSprite* VectorBench_Sprite(int32_t triangles)
{
    auto* art = new VectorArt();
    art->version = 6;
    const int32_t cells = triangles / 2;
    int32_t columns = 1;
    while (columns * columns < cells) ++columns;
    const int32_t rows = (cells + columns - 1) / columns;
    const float cell = 1000.0f * 20.0f / static_cast<float>(columns);
    VectorMesh mesh;
    mesh.fillStyle = 0;
    for (int32_t y = 0; y <= rows; ++y)
        for (int32_t x = 0; x <= columns; ++x) {
            mesh.fillVertices.push_back(static_cast<float>(x) * cell);
            mesh.fillVertices.push_back(static_cast<float>(y) * cell * 0.6f);
            mesh.fillFringeOffsets.push_back(0.0f);
            mesh.fillFringeOffsets.push_back(-1.0f);
        }
    const auto at = [columns](int32_t x, int32_t y) { return static_cast<uint16_t>(y * (columns + 1) + x); };
    for (int32_t c = 0; c < cells; ++c) {
        const int32_t x = c % columns, y = c / columns;
        for (const uint16_t index :
             {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1), at(x, y + 1)})
            mesh.fillTriangles.push_back(index);
        mesh.fillFringeEdges.push_back(at(x, y));
        mesh.fillFringeEdges.push_back(at(x + 1, y));
    }
    VectorSubshape sub;
    sub.fillStyles.resize(1);
    sub.fillStyles[0].type = VECTOR_FILL_SOLID;
    sub.fillStyles[0].colour = 0xFF80C0FFu;
    sub.meshes.push_back(std::move(mesh));
    VectorItem item;
    item.type = VECTOR_ITEM_SHAPE;
    item.shape.subshapes.push_back(std::move(sub));
    art->items.push_back(std::move(item));
    VectorFrame frame;
    VectorFrameObject object;
    object.placed = 1;
    object.matrix[0] = object.matrix[5] = object.matrix[10] = object.matrix[15] = 1.0f;
    frame.objects.push_back(object);
    art->timeline.frames.push_back(std::move(frame));
    auto* sprite = new CSprite();
    sprite->kind = SPRITE_KIND_VECTOR;
    sprite->frameCount = 1;
    sprite->vectorArt = art;
    return sprite;
}

bool VectorBench_Start()
{
    static bool started = false;
    static bool ok = false;
    if (started) return ok;
    started = true;
    ok = bench_frame::Open(kFrameWidth, kFrameHeight);
    if (ok) bench_frame::UsePixelSpace(kFrameWidth, kFrameHeight);
    return ok;
}

void VectorBench_Frame(const CSprite& sprite)
{
    Graphics::StartFrame();
    GR_SetViewport(0, 0, kFrameWidth, kFrameHeight);
    Sprite_DrawVector(sprite, 0, 0, 0, 100, 100, 1, 1, 0, 0xFFFFFF, 1.0f);
    Graphics::EndFrame();
    uint32_t pixel = 0;
    GR_D3D_Device->ReadPixels(FrameTarget_Texture(), 0, 0, 1, 1, &pixel, 0);
}

void BM_VectorSpriteMesh(benchmark::State& state)
{
    if (!VectorBench_Start()) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    CSprite* sprite = VectorBench_Sprite(static_cast<int32_t>(state.range(0)));
    g_DrawSwitches.vectorAntialias = state.range(1) != 0;
    for (int warm = 0; warm < 3; ++warm) VectorBench_Frame(*sprite);
    int64_t usedBefore = 0, free = 0, peak = 0;
    MemoryManager::GetTotals(&usedBefore, &free, &peak);
    g_VectorDrawCounts = {};
    for (auto _ : state) VectorBench_Frame(*sprite);
    int64_t usedAfter = 0;
    MemoryManager::GetTotals(&usedAfter, &free, &peak);
    const double triangles = g_VectorDrawCounts.fillTriangles + g_VectorDrawCounts.fringeTriangles;
    state.counters["triangles/s"] = benchmark::Counter(triangles, benchmark::Counter::kIsRate);
    state.counters["bytes allocated"] = static_cast<double>(usedAfter - usedBefore);
    g_DrawSwitches.vectorAntialias = false;
    delete sprite;
}
BENCHMARK(BM_VectorSpriteMesh)
    ->ArgsProduct({{2000, 20000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
