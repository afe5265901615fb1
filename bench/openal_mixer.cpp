// OpenAL Soft on the scene of bench/mixer_scene.h, through its loopback
// device (ALC_SOFT_loopback): stereo float 48 kHz, no HRTF, N sources over
// 16-bit mono buffers, one 1600-frame block rendered per iteration. The peer
// of build/bench/mixer; linked without the runner, whose mixing library uses
// the same entry point names.
#include <benchmark/benchmark.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <vector>

#include "bench/mixer_scene.h"

namespace {

using namespace mixer_scene;

// The lookup returns an untyped pointer, so T has to be the exact function type of the named entry
// point; the compiler cannot check the pairing.
template <typename T>
T Entry(ALCdevice* device, const char* name)
{
    return reinterpret_cast<T>(alcGetProcAddress(device, name));
}

void BM_OpenAL(benchmark::State& state)
{
    const auto count = static_cast<int32_t>(state.range(0));
    // Asked of the null device because no device exists yet; the two entry points are fetched the
    // same way, and the loopback device is then opened through one of them.
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
        state.SkipWithError("no ALC_SOFT_loopback");
        return;
    }
    const auto openLoopback = Entry<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
    const auto render = Entry<LPALCRENDERSAMPLESSOFT>(nullptr, "alcRenderSamplesSOFT");
    ALCdevice* device = openLoopback(nullptr);
    if (device == nullptr) {
        state.SkipWithError("the loopback device did not open");
        return;
    }
    // Key and value pairs, ended by the 0. The channel and type entries fix what the render call
    // writes, so they must agree with the float buffer of two values a frame below.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 kDeviceRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_MONO_SOURCES,
                                 256,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    // The al calls act on the current context, so this precedes the distance model and the
    // creation of sources and buffers.
    alcMakeContextCurrent(context);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);

    std::vector<ALuint> sources(static_cast<size_t>(count));
    std::vector<ALuint> buffers(static_cast<size_t>(count));
    alGenSources(count, sources.data());
    alGenBuffers(count, buffers.data());
    for (int32_t i = 0; i < count; ++i) {
        const std::vector<int16_t> sound = Sound(i);  // OpenAL copies it
        const ALuint buffer = buffers[static_cast<size_t>(i)];
        const ALuint source = sources[static_cast<size_t>(i)];
        // The size is in bytes: 1000 samples are passed as 2000.
        alBufferData(buffer, AL_FORMAT_MONO16, sound.data(), static_cast<ALsizei>(sound.size() * sizeof(int16_t)),
                     kSourceRate);
        const Placement place = Place(i, count);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        // Looping keeps a source playing however many blocks the benchmark renders; the count
        // after the loop relies on it.
        alSourcei(source, AL_LOOPING, AL_TRUE);
        alSourcef(source, AL_PITCH, place.pitch);
        alSource3f(source, AL_POSITION, place.x, place.y, place.z);
        alSourcePlay(source);
    }
    // The error state holds the first error until it is read, so one check covers the setup calls
    // above. There is no return here: the timed loop is skipped and the teardown still runs.
    if (alGetError() != AL_NO_ERROR) state.SkipWithError("the sources were refused");

    std::vector<float> out(static_cast<size_t>(kBlockFrames) * 2);
    for (auto _ : state) {
        // A loopback device mixes only when asked, so an iteration is one block of mixing with no
        // wait for playback.
        render(device, out.data(), kBlockFrames);
        benchmark::DoNotOptimize(out.data());
    }
    int32_t playing = 0;
    for (const ALuint source : sources) {
        ALint sourceState = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &sourceState);
        playing += sourceState == AL_PLAYING ? 1 : 0;
    }
    // A stopped source would cost less to mix and make the figure too low, so the run is rejected.
    if (playing != count) state.SkipWithError("a source stopped");
    // The inverted rate is time divided by iterations * 1e-6: 1000 blocks in 0.05 s give 0.05 /
    // 0.001 = 50 microseconds a block.
    state.counters["us_per_block"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

    // Sources go first, since a buffer still attached to a source cannot be deleted. The context
    // is released before it is destroyed, and the device closes last.
    alDeleteSources(count, sources.data());
    alDeleteBuffers(count, buffers.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
BENCHMARK(BM_OpenAL)->Arg(kSourceCounts[0])->Arg(kSourceCounts[1])->ArgName("sources");

}  // namespace

BENCHMARK_MAIN();
