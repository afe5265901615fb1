// Nanoseconds per frame per channel of each bus effect type, and of an
// eight-slot chain (reverb and EQ are the heavy ones), on 1024-frame stereo
// blocks at 48 kHz, the shape the mixer hands the buses.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "runner/audio/bus/audio_effect.h"
#include "runner/audio/bus/audio_effect_params.h"
#include "runner/audio/bus/eq_effect.h"

namespace {

// Two benchmarks build their effects and one noise block before the timed loop, so only Process
// calls are measured. Process gets the same buffer on every iteration, and whatever it writes
// there is the input of the next one. Both pass their iteration count to a shared report, which
// turns blocks into time per frame per channel.
constexpr AudioDeviceInfo kDevice = {48000, 2};
constexpr int32_t kFrames = 1024;
constexpr int32_t kChannels = 2;

std::vector<float> Noise()
{
    std::vector<float> samples(static_cast<size_t>(kFrames) * kChannels);
    // The input is the same on every run and stays within ±0.5. At i = 100, 10000 % 9973 is 27, so
    // the sample is 0.5 * sin(0.27), about 0.133.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(0.01f * static_cast<float>(i * i % 9973));
    return samples;
}

void Report(benchmark::State& state, int64_t blocks)
{
    // Rate with invert gives elapsed time divided by the count. A block counts as 1024 * 2 = 2048,
    // so one taking 20.48 us reports 10 ns.
    state.counters["ns/frame/ch"] = benchmark::Counter(static_cast<double>(blocks) * kFrames * kChannels,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The EQ with its eight bands live, as the script side builds it.
std::shared_ptr<AudioEffect> MakeEq(std::vector<std::shared_ptr<AudioEffect>>& held)
{
    auto eq = AudioEffect_Create(AUDIO_EFFECT_EQ, nullptr, &kDevice);
    const int32_t types[] = {AUDIO_EFFECT_HPF2,   AUDIO_EFFECT_LOSHELF, AUDIO_EFFECT_PEAKEQ,  AUDIO_EFFECT_PEAKEQ,
                             AUDIO_EFFECT_PEAKEQ, AUDIO_EFFECT_PEAKEQ,  AUDIO_EFFECT_HISHELF, AUDIO_EFFECT_LPF2};
    for (int32_t b = 0; b < 8; ++b) {
        // The caller's vector shares ownership of each band; both callers declare it ahead of the
        // effect, so it is destroyed after it.
        held.push_back(AudioEffect_Create(types[b], nullptr, &kDevice));
        // The cast is unchecked and relies on eq having been created as AUDIO_EFFECT_EQ.
        static_cast<EQEffect*>(eq.get())->SetBand(b, held.back());
    }
    return eq;
}

void BM_Effect(benchmark::State& state)
{
    const auto type = static_cast<int32_t>(state.range(0));
    std::vector<std::shared_ptr<AudioEffect>> held;
    std::shared_ptr<AudioEffect> effect =
        type == AUDIO_EFFECT_EQ ? MakeEq(held) : AudioEffect_Create(type, nullptr, &kDevice);
    std::vector<float> samples = Noise();
    for (auto _ : state) {
        effect->Process(samples.data(), kChannels, kFrames);
        benchmark::DoNotOptimize(samples.data());
    }
    Report(state, state.iterations());
}
// DenseRange includes its upper end, hence the - 1.
BENCHMARK(BM_Effect)->DenseRange(0, AUDIO_EFFECT_TYPE_COUNT - 1)->ArgName("type");

// Reverb, EQ, delay, compressor, two filters, tremolo and bitcrusher.
void BM_EightSlotChain(benchmark::State& state)
{
    std::vector<std::shared_ptr<AudioEffect>> held;
    std::vector<std::shared_ptr<AudioEffect>> chain = {AudioEffect_Create(AUDIO_EFFECT_REVERB1, nullptr, &kDevice),
                                                       MakeEq(held),
                                                       AudioEffect_Create(AUDIO_EFFECT_DELAY, nullptr, &kDevice),
                                                       AudioEffect_Create(AUDIO_EFFECT_COMPRESSOR, nullptr, &kDevice),
                                                       AudioEffect_Create(AUDIO_EFFECT_LPF2, nullptr, &kDevice),
                                                       AudioEffect_Create(AUDIO_EFFECT_HPF2, nullptr, &kDevice),
                                                       AudioEffect_Create(AUDIO_EFFECT_TREMOLO, nullptr, &kDevice),
                                                       AudioEffect_Create(AUDIO_EFFECT_BITCRUSHER, nullptr, &kDevice)};
    std::vector<float> samples = Noise();
    for (auto _ : state) {
        // Slots run in order on one buffer, each taking the previous one's output.
        for (const auto& effect : chain) effect->Process(samples.data(), kChannels, kFrames);
        benchmark::DoNotOptimize(samples.data());
    }
    // A pass through all eight slots counts as one block, so the figure is the whole chain's cost,
    // not an average per effect.
    Report(state, state.iterations());
}
BENCHMARK(BM_EightSlotChain);

}  // namespace

BENCHMARK_MAIN();
