// The per-step particle update at 50,000 and 200,000 live particles: the
// ageing, motion and size/colour/alpha passes, with a stream emitting as many
// particles each step as die, so the count holds steady. Reported as
// nanoseconds per particle per step. Plain: speed, direction and a fading
// alpha; busy: gravity, wiggles, three colours and step spawning on top.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "runner/core/random.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "runner/shell/shell_reset.h"

namespace {

constexpr int32_t kLife = 100;

int32_t MakeSystem(int64_t count, bool busy)
{
    Runner_ResetForTests();
    Random_Seed(1);
    const int32_t type = ParticleType_Create();
    ParticleType_SetLife(type, kLife, kLife);
    ParticleType_SetSpeed(type, 1, 3, -0.01f, 0);
    ParticleType_SetDirection(type, 0, 360, 0.5f, 0);
    ParticleType_SetAlpha2(type, 1, 0);
    if (busy) {
        const int32_t spark = ParticleType_Create();
        ParticleType_SetLife(spark, 1, 1);
        ParticleType_SetGravity(type, 0.1f, 270);
        ParticleType_SetSpeed(type, 1, 3, -0.01f, 0.5f);
        ParticleType_SetDirection(type, 0, 360, 0.5f, 10);
        ParticleType_SetColour3(type, 0xff0000, 0x00ff00, 0x0000ff);
        ParticleType_SetStep(type, -50, spark);
    }
    const int32_t system = ParticleSystem_Create(-1, true, nullptr);
    const int32_t emitter = ParticleEmitter_Create(system);
    ParticleEmitter_SetRegion(system, emitter, 0, 640, 0, 480, 0, 0);
    const auto perStep = static_cast<float>(count / kLife);
    ParticleEmitter_SetStream(system, emitter, type, perStep);
    // Fill the emitter with particles of every age.
    for (int32_t step = 0; step < kLife; ++step) ParticleSystem_Update(system);
    return system;
}

void BM_ParticleUpdate(benchmark::State& state)
{
    const int32_t system = MakeSystem(state.range(0), state.range(1) != 0);
    int64_t particles = 0;
    for (auto _ : state) {
        ParticleSystem_Update(system);
        particles += ParticleSystem_CountParticles(system);
    }
    state.counters["ns_per_particle"] =
        benchmark::Counter(static_cast<double>(particles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["particles"] = static_cast<double>(ParticleSystem_CountParticles(system));
    Runner_ResetForTests();
}

BENCHMARK(BM_ParticleUpdate)->ArgsProduct({{50000, 200000}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
