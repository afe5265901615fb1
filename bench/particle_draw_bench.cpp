// Particles updated and drawn at 10,000 and 50,000 alive: one system whose
// stream emits as many particles a step as die, every particle a small disc
// of the built-in shapes (every tenth one additive, so blend runs are paid
// for), drawn into a 1280 x 720 frame on the OpenGL device of a hidden window
// (the offscreen video driver unless another is set). Each frame is one
// update, one draw and a one-pixel read-back. Reported: particles per second,
// draw calls per frame and the bytes the runner allocated while the frames
// ran.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/frame_device.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/random.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/runner_resources.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "runner/particles/particle_assets.h"
#include "runner/particles/particle_draw.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"

namespace {

constexpr int32_t kFrameWidth = 1280;
constexpr int32_t kFrameHeight = 720;
constexpr int32_t kLife = 100;

bool ParticleDrawBench_Start()
{
    static bool started = false;
    static bool ok = false;
    if (started) return ok;
    started = true;
    ok = bench_frame::Open(kFrameWidth, kFrameHeight);
    if (!ok) return false;
    RunnerResources_Init();
    Particle_CreateShapeTextures();
    return true;
}

int32_t MakeSystem(int64_t alive)
{
    ParticleSystem_FreeRecords();
    ParticleType_DestroyAll();
    Random_Seed(1);
    const int32_t disc = ParticleType_Create();
    ParticleType_SetShape(disc, 1);
    ParticleType_SetSize(disc, 0.1f, 0.2f, 0, 0.05f);
    ParticleType_SetLife(disc, kLife, kLife);
    ParticleType_SetSpeed(disc, 0.5f, 2, 0, 0);
    ParticleType_SetDirection(disc, 0, 360, 0, 0);
    ParticleType_SetAlpha2(disc, 1, 0);
    ParticleType_SetColour2(disc, 0x40C0FF, 0xFF4020);
    const int32_t glow = ParticleType_Create();
    *ParticleType_Get(glow) = *ParticleType_Get(disc);
    ParticleType_SetBlend(glow, true);
    const int32_t system = ParticleSystem_Create(-1, true, nullptr);
    const int32_t plain = ParticleEmitter_Create(system);
    const int32_t bright = ParticleEmitter_Create(system);
    for (const int32_t e : {plain, bright}) ParticleEmitter_SetRegion(system, e, 0, kFrameWidth, 0, kFrameHeight, 0, 0);
    const auto perStep = static_cast<float>(alive / kLife);
    ParticleEmitter_SetStream(system, plain, disc, perStep * 0.9f);
    ParticleEmitter_SetStream(system, bright, glow, perStep * 0.1f);
    for (int32_t step = 0; step < kLife; ++step) ParticleSystem_Update(system);
    return system;
}

void Frame(int32_t system)
{
    ParticleSystem_Update(system);
    Graphics::StartFrame();
    GR_SetViewport(0, 0, kFrameWidth, kFrameHeight);
    bench_frame::UsePixelSpace(kFrameWidth, kFrameHeight);
    ParticleSystem_Draw(system, 0xFFFFFF, 1.0f);
    Graphics::EndFrame();
    uint32_t pixel = 0;
    GR_D3D_Device->ReadPixels(FrameTarget_Texture(), 0, 0, 1, 1, &pixel, 0);
}

void BM_ParticlesUpdatedAndDrawn(benchmark::State& state)
{
    if (!ParticleDrawBench_Start()) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const int32_t system = MakeSystem(state.range(0));
    for (int warm = 0; warm < 3; ++warm) Frame(system);
    int64_t usedBefore = 0, free = 0, peak = 0;
    MemoryManager::GetTotals(&usedBefore, &free, &peak);
    int64_t particles = 0;
    for (auto _ : state) {
        Frame(system);
        particles += ParticleSystem_CountParticles(system);
    }
    int64_t usedAfter = 0;
    MemoryManager::GetTotals(&usedAfter, &free, &peak);
    state.counters["particles/s"] = benchmark::Counter(static_cast<double>(particles), benchmark::Counter::kIsRate);
    state.counters["alive"] = static_cast<double>(ParticleSystem_CountParticles(system));
    state.counters["draws/frame"] = static_cast<double>(g_BatcherStats.lastFrameDrawCalls);
    state.counters["bytes allocated"] = static_cast<double>(usedAfter - usedBefore);
}
BENCHMARK(BM_ParticlesUpdatedAndDrawn)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
