// The runner's mixer on the scene of bench/mixer_scene.h: a stereo float
// 48 kHz device record, its context and bus manager, N sources over 16-bit
// mono buffers, and one 1600-frame block mixed and the sources advanced per
// iteration, as the device's period does (no device thread). One line per
// source count; us_per_block is the figure. build/bench/openal_mixer renders
// the same scene with OpenAL Soft; bench/compare_mixer.sh runs both.
#include "runner/audio/lib/mixer.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/mixer_scene.h"
#include "runner/audio/bus/audio_mix_bus.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/al_records.h"

namespace {

using namespace mixer_scene;

void BM_Mixer(benchmark::State& state)
{
    const auto count = static_cast<int32_t>(state.range(0));
    auto* device = new ALCdevice;
    device->format = AL_FORMAT_STEREO_FLOAT32;
    device->frequency = kDeviceRate;
    device->updateSize = kBlockFrames;
    Device_InitPanning(device);
    ALCcontext* context = alcCreateContext(device);
    alcMakeContextCurrent(context);
    AudioBus_CreateManager();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);

    std::vector<std::vector<int16_t>> sounds;  // the buffers reference these
    std::vector<uint32_t> sources(static_cast<size_t>(count));
    alGenSources(count, sources.data());
    for (int32_t i = 0; i < count; ++i) {
        sounds.push_back(Sound(i));
        uint32_t buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, sounds.back().data(),
                     static_cast<int32_t>(sounds.back().size() * sizeof(int16_t)), kSourceRate);
        const uint32_t source = sources[static_cast<size_t>(i)];
        const Placement place = Place(i, count);
        alSourcei(source, AL_BUFFER, static_cast<int32_t>(buffer));
        alSourcei(source, AL_LOOPING, 1);
        alSourcef(source, AL_PITCH, place.pitch);
        alSource3f(source, AL_POSITION, place.x, place.y, place.z);
        alSourcePlay(source);
    }
    if (alGetError() != AL_NO_ERROR) state.SkipWithError("the sources were refused");

    std::vector<float> out(static_cast<size_t>(kBlockFrames) * 2);
    for (auto _ : state) {
        Mixer_MixBlock(device, out.data(), kBlockFrames, true);
        Mixer_AdvanceSources(device, kBlockFrames);
        benchmark::DoNotOptimize(out.data());
    }
    int32_t playing = 0;
    for (const uint32_t source : sources) {
        int32_t sourceState = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &sourceState);
        playing += sourceState == static_cast<int32_t>(AL_PLAYING) ? 1 : 0;
    }
    if (playing != count) state.SkipWithError("a source stopped");
    state.counters["us_per_block"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

    AudioBus_DestroyManager();
    AL_FreeAll(context);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    delete device;
}
BENCHMARK(BM_Mixer)->Arg(kSourceCounts[0])->Arg(kSourceCounts[1])->ArgName("sources");

}  // namespace

BENCHMARK_MAIN();
