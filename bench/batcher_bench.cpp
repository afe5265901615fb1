// The vertex batcher under N textured quads per frame (N = 1,000, 10,000 and
// 100,000), all from one 16 x 16 texture, drawn into a 1280 x 720 frame on
// the OpenGL device of a hidden window (the offscreen video driver unless
// another is set). Each frame ends with a one-pixel read-back, so the time
// includes the device drawing what it was given. Reported: quads per second,
// draw calls per frame (same-texture quads share one per vertex-buffer fill),
// ring buffers, and the bytes the runner allocated while the frames ran
// (steady state allocates nothing).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/frame_device.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/texture/texture_defaults.h"

namespace {

constexpr int32_t kFrameWidth = 1280;
constexpr int32_t kFrameHeight = 720;
constexpr float kQuadSize = 8.0f;

bool BatcherBench_Start()
{
    static bool started = false;
    static bool ok = false;
    if (started) return ok;
    started = true;
    ok = bench_frame::Open(kFrameWidth, kFrameHeight);
    if (!ok) return false;
    TextureDesc desc;
    desc.width = 16;
    desc.height = 16;
    static uint32_t pixels[16 * 16];
    for (uint32_t& pixel : pixels) pixel = 0xFF80C0FFu;
    desc.initialData = pixels;
    GR_D3D_Device->SetTexture(0, GR_D3D_Device->CreateTexture(desc, nullptr));
    bench_frame::UsePixelSpace(kFrameWidth, kFrameHeight);
    return true;
}

// Quads laid out in rows across the frame, wrapping round.
void BatcherBench_Frame(int32_t quads)
{
    Graphics::StartFrame();
    GR_SetViewport(0, 0, kFrameWidth, kFrameHeight);
    const int32_t perRow = static_cast<int32_t>(kFrameWidth / kQuadSize);
    const int32_t rows = static_cast<int32_t>(kFrameHeight / kQuadSize);
    for (int32_t i = 0; i < quads; ++i) {
        const float x0 = static_cast<float>(i % perRow) * kQuadSize;
        const float y0 = static_cast<float>((i / perRow) % rows) * kQuadSize;
        const float x1 = x0 + kQuadSize;
        const float y1 = y0 + kQuadSize;
        auto* v = static_cast<VertexTextured*>(
            Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, nullptr, VERTEX_FORMAT_TEXTURED, 6));
        v[0] = {0, 0, 0xFFFFFFFFu, x0, y0, 0};
        v[1] = {1, 0, 0xFFFFFFFFu, x1, y0, 0};
        v[2] = {0, 1, 0xFFFFFFFFu, x0, y1, 0};
        v[3] = v[2];
        v[4] = v[1];
        v[5] = {1, 1, 0xFFFFFFFFu, x1, y1, 0};
    }
    Graphics::EndFrame();
    uint32_t pixel = 0;
    GR_D3D_Device->ReadPixels(FrameTarget_Texture(), 0, 0, 1, 1, &pixel, 0);
}

void BM_BatcherTexturedQuads(benchmark::State& state)
{
    if (!BatcherBench_Start()) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const auto quads = static_cast<int32_t>(state.range(0));
    for (int warm = 0; warm < 3; ++warm) BatcherBench_Frame(quads);
    int64_t usedBefore = 0;
    int64_t free = 0;
    int64_t peak = 0;
    MemoryManager::GetTotals(&usedBefore, &free, &peak);
    for (auto _ : state) BatcherBench_Frame(quads);
    int64_t usedAfter = 0;
    MemoryManager::GetTotals(&usedAfter, &free, &peak);
    state.counters["quads/s"] = benchmark::Counter(static_cast<double>(quads) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["draws/frame"] = static_cast<double>(g_BatcherStats.lastFrameDrawCalls);
    state.counters["ring buffers"] = static_cast<double>(g_BatcherStats.ringBuffers);
    state.counters["bytes allocated"] = static_cast<double>(usedAfter - usedBefore);
}
BENCHMARK(BM_BatcherTexturedQuads)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
