// Writes the test signal and what the runner's second-order filters make of
// it, as 32-bit float WAV files, for bench/compare_effects.sh to set beside
// sox's renders of the same filters:
//     effects_render DIR SECONDS
// DIR/input.wav is stereo 48 kHz (tones and noise at half scale); DIR/<name>.wav
// for name in hpf2 lpf2 peakeq hishelf loshelf is that filter at its default
// parameters, run on 1024-frame blocks as the mixer hands them to a bus.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/audio/bus/audio_effect.h"
#include "runner/audio/bus/audio_effect_params.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr int32_t kChannels = 2;
constexpr int32_t kBlock = 1024;

bool WriteWav(const std::string& path, const std::vector<float>& samples)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const auto data = static_cast<uint32_t>(samples.size() * sizeof(float));
    const auto put32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, file); };
    const auto put16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, file); };
    std::fwrite("RIFF", 1, 4, file);
    put32(38 + data);
    std::fwrite("WAVEfmt ", 1, 8, file);
    put32(18);
    put16(3);  // IEEE float
    put16(kChannels);
    put32(kRate);
    put32(kRate * kChannels * 4);
    put16(kChannels * 4);
    put16(32);
    put16(0);  // no extension
    std::fwrite("data", 1, 4, file);
    put32(data);
    const bool ok = std::fwrite(samples.data(), sizeof(float), samples.size(), file) == samples.size();
    return std::fclose(file) == 0 && ok;
}

std::vector<float> Signal(int32_t frames)
{
    std::vector<float> samples(static_cast<size_t>(frames) * kChannels);
    uint32_t noise = 1u;
    for (int32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        for (int32_t c = 0; c < kChannels; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double hiss = static_cast<double>(static_cast<int32_t>(noise >> 8) - (1 << 23)) / (1 << 23);
            const double tones = std::sin(6.283185307179586 * (110.0 + 40.0 * c) * t) +
                                 std::sin(6.283185307179586 * 1500.0 * t) + std::sin(6.283185307179586 * 6000.0 * t);
            samples[static_cast<size_t>(i) * kChannels + static_cast<size_t>(c)] =
                static_cast<float>(0.12 * tones + 0.12 * hiss);
        }
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: effects_render DIR SECONDS\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int32_t frames = std::atoi(argv[2]) * static_cast<int32_t>(kRate);
    const std::vector<float> input = Signal(frames);
    if (!WriteWav(dir + "/input.wav", input)) {
        std::fprintf(stderr, "effects_render: cannot write %s/input.wav\n", dir.c_str());
        return 1;
    }
    const AudioDeviceInfo device = {kRate, kChannels};
    const struct {
        const char* name;
        int32_t type;
    } filters[] = {{"hpf2", AUDIO_EFFECT_HPF2},
                   {"lpf2", AUDIO_EFFECT_LPF2},
                   {"peakeq", AUDIO_EFFECT_PEAKEQ},
                   {"hishelf", AUDIO_EFFECT_HISHELF},
                   {"loshelf", AUDIO_EFFECT_LOSHELF}};
    for (const auto& filter : filters) {
        std::vector<float> samples = input;
        auto effect = AudioEffect_Create(filter.type, nullptr, &device);
        for (int32_t at = 0; at < frames; at += kBlock) {
            const int32_t count = frames - at < kBlock ? frames - at : kBlock;
            effect->Process(samples.data() + static_cast<size_t>(at) * kChannels, kChannels, count);
        }
        if (!WriteWav(dir + "/" + filter.name + ".wav", samples)) {
            std::fprintf(stderr, "effects_render: cannot write %s/%s.wav\n", dir.c_str(), filter.name);
            return 1;
        }
    }
    return 0;
}
