// A game's own mesh in a custom vertex format (colour, then a 2-D position:
// a layout no built-in format has) of N quads (N = 1,000, 10,000 and
// 100,000, six vertices each), submitted once a frame into a 1280 x 720
// frame on the OpenGL device of a hidden window: frozen into a static device
// buffer, beside the same buffer unfrozen, whose vertices are copied into the
// batcher at every submit. Each frame ends with a one-pixel read-back, so the
// time includes the device drawing. Reported: vertices per second, draw
// calls per frame, and the heap bytes taken while the frames ran (the
// process heap: the OpenGL driver's own allocations count too).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "bench/frame_device.h"
#include "runner/core/value/value.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/batcher/vertex_buffers.h"
#include "runner/gfx/batcher/vertex_formats.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/texture/texture_defaults.h"

namespace {

constexpr int32_t kFrameWidth = 1280;
constexpr int32_t kFrameHeight = 720;
constexpr float kQuadSize = 8.0f;

struct MeshVertex {
    uint32_t colour;
    float x, y;
};

uint32_t VertexBench_Format()
{
    static uint32_t id = 0;
    if (id != 0) return id;
    auto* record = new VertexFormatRecord();
    VertexFormat_AddElement(record, VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR, 1);
    VertexFormat_AddElement(record, VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION, 2);
    id = VertexFormat_Register(record);
    return id;
}

// A closed buffer of the quads, laid out in rows across the frame.
int32_t VertexBench_Mesh(int32_t quads, bool frozen)
{
    const int32_t index = VertexBuffer_Create(static_cast<uint32_t>(quads) * 6 * sizeof(MeshVertex));
    VertexBufferRecord* record = VertexBuffer_Get(index);
    auto* v = reinterpret_cast<MeshVertex*>(record->data);
    const int32_t perRow = static_cast<int32_t>(kFrameWidth / kQuadSize);
    const int32_t rows = static_cast<int32_t>(kFrameHeight / kQuadSize);
    for (int32_t i = 0; i < quads; ++i, v += 6) {
        const float x0 = static_cast<float>(i % perRow) * kQuadSize;
        const float y0 = static_cast<float>((i / perRow) % rows) * kQuadSize;
        const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        const MeshVertex corners[4] = {
            {colour, x0, y0}, {colour, x0 + kQuadSize, y0}, {colour, x0, y0 + kQuadSize},
            {colour, x0 + kQuadSize, y0 + kQuadSize}};
        const int order[6] = {0, 1, 2, 2, 1, 3};
        for (int k = 0; k < 6; ++k) v[k] = corners[order[k]];
    }
    record->writeOffset = static_cast<uint32_t>(quads) * 6 * sizeof(MeshVertex);
    record->vertexCount = quads * 6;
    record->contentFormat = VertexBench_Format();
    if (frozen) VertexBuffer_Freeze(record);
    return index;
}

void VertexBench_Frame(int32_t buffer)
{
    RValue noTexture;
    RValue_InitReal(&noTexture, -1.0);
    Graphics::StartFrame();
    GR_SetViewport(0, 0, kFrameWidth, kFrameHeight);
    VertexBuffer_Submit(buffer, PRIMITIVE_TRIANGLE_LIST, &noTexture, 0, -1);
    Graphics::EndFrame();
    uint32_t pixel = 0;
    GR_D3D_Device->ReadPixels(FrameTarget_Texture(), 0, 0, 1, 1, &pixel, 0);
}

void VertexBench_Run(benchmark::State& state, bool frozen)
{
    static bool started = false;
    static bool ok = false;
    if (!started) {
        started = true;
        ok = bench_frame::Open(kFrameWidth, kFrameHeight);
        if (ok) bench_frame::UsePixelSpace(kFrameWidth, kFrameHeight);
    }
    if (!ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const auto quads = static_cast<int32_t>(state.range(0));
    const int32_t buffer = VertexBench_Mesh(quads, frozen);
    if (frozen && !VertexBuffer_Get(buffer)->frozen) {
        state.SkipWithError("the buffer could not be frozen");
        VertexBuffer_Delete(buffer);
        return;
    }
    for (int warm = 0; warm < 3; ++warm) VertexBench_Frame(buffer);
    int64_t usedBefore = 0;
    int64_t free = 0;
    int64_t peak = 0;
    MemoryManager::GetTotals(&usedBefore, &free, &peak);
    for (auto _ : state) VertexBench_Frame(buffer);
    int64_t usedAfter = 0;
    MemoryManager::GetTotals(&usedAfter, &free, &peak);
    state.counters["vertices/s"] = benchmark::Counter(
        static_cast<double>(quads) * 6.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws/frame"] = static_cast<double>(g_BatcherStats.lastFrameDrawCalls);
    state.counters["bytes allocated"] = static_cast<double>(usedAfter - usedBefore);
    VertexBuffer_Delete(buffer);
}

void BM_VertexBufferFrozen(benchmark::State& state) { VertexBench_Run(state, true); }
void BM_VertexBufferThroughBatcher(benchmark::State& state) { VertexBench_Run(state, false); }
BENCHMARK(BM_VertexBufferFrozen)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VertexBufferThroughBatcher)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
