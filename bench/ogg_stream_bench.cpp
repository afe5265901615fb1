// Ogg Vorbis streaming: decode throughput of the integer decoder, and the
// refill of one stream channel half (16 KiB) against the 85 ms a half of
// 48 kHz stereo lasts. bench/compare_ogg.sh sets the figures beside
// Debian's oggdec on the same files.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/audio/ogg/ogg_channel.h"
#include "runner/audio/ogg/ogg_decoder.h"
#include "runner/audio/sound_data.h"

namespace {

// Ten seconds of 44100 Hz stereo, encoded by the build.
std::vector<uint8_t> LoadFixture()
{
    std::ifstream in(std::string(CORVELLAN_OGG_FIXTURES) + "/tone_2ch_44100_441000.ogg", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::vector<uint8_t>& Fixture()
{
    static const std::vector<uint8_t> image = LoadFixture();
    return image;
}

// The whole file decoded to 16-bit samples; bytes/s is the PCM produced.
void BM_DecodeWholeFile(benchmark::State& state)
{
    const std::vector<uint8_t>& image = Fixture();
    if (image.empty()) {
        state.SkipWithError("the Ogg fixture is missing (build the ogg_fixtures target)");
        return;
    }
    std::vector<char> out(16384);
    int64_t pcm = 0;
    for (auto _ : state) {
        OggMemorySource source{image.data(), static_cast<uint32_t>(image.size()), 0};
        OggDecoder decoder;
        decoder.OpenMemory(&source);
        while (const long read = decoder.Read(out.data(), static_cast<int32_t>(out.size()))) {
            if (read < 0) break;
            pcm += read;
        }
    }
    state.SetBytesProcessed(pcm);
}
BENCHMARK(BM_DecodeWholeFile)->Unit(benchmark::kMillisecond);

// One half refilled, as a worker pass does; the worst refill is reported
// against the 85 ms half-buffer, and the worker's share of one core per
// stream as the mean refill over the half's playing time at 44100 Hz.
void BM_RefillOneHalf(benchmark::State& state)
{
    const std::vector<uint8_t>& image = Fixture();
    if (image.empty()) {
        state.SkipWithError("the Ogg fixture is missing (build the ogg_fixtures target)");
        return;
    }
    SoundData sound;
    sound.compressedData = image.data();
    sound.compressedLength = static_cast<uint32_t>(image.size());
    SOggChannel channel;
    channel.memory = static_cast<uint8_t*>(std::calloc(2, kOggHalfBytes));
    channel.sound = &sound;
    SOggChannel_OpenMemory(channel, nullptr);
    channel.channels = channel.decoder.Channels();
    channel.rate = channel.decoder.Rate();
    channel.total = channel.decoder.PcmTotal();
    channel.loopEnd = channel.total;
    double worst = 0.0, sum = 0.0;
    int64_t count = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Buffer name 0: the library ignores the data, the decode is timed.
        const int32_t bytes = SOggChannel_FillBuffer(channel, nullptr, 0, true);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(bytes);
        worst = std::max(worst, ms);
        sum += ms;
        ++count;
    }
    const double halfMs = 1000.0 * (kOggHalfBytes / 4) / 44100.0;
    state.counters["worst_refill_ms"] = worst;
    state.counters["half_buffer_ms_48k"] = 1000.0 * (kOggHalfBytes / 4) / 48000.0;
    state.counters["worker_cpu_per_stream_pct"] = count > 0 ? 100.0 * (sum / static_cast<double>(count)) / halfMs : 0.0;
}
BENCHMARK(BM_RefillOneHalf)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
