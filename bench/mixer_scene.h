// The scene both mixer programs render: N looping mono 16-bit 44.1 kHz
// sources, each at its own pitch (never 1) and place around the listener
// (spatial, inverse distance clamped), mixed into stereo float at 48 kHz in
// blocks of 1600 frames. Header-only, with no audio library in it, so the
// runner's program and the OpenAL Soft one (which cannot share an
// executable: the names clash) build the same sources.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace mixer_scene {

constexpr int32_t kSourceRate = 44100;
constexpr int32_t kDeviceRate = 48000;
constexpr int32_t kBlockFrames = 1600;
constexpr int32_t kSoundFrames = kSourceRate * 2;  // two seconds, looped
constexpr int32_t kSourceCounts[] = {32, 128};

// A tone with some noise in it, so no resampler sees a flat line.
inline std::vector<int16_t> Sound(int32_t index)
{
    std::vector<int16_t> samples(kSoundFrames);
    uint32_t noise = 12345u + static_cast<uint32_t>(index);
    const double frequency = 220.0 + 37.0 * index;
    for (int32_t i = 0; i < kSoundFrames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double tone = std::sin(6.283185307179586 * frequency * i / kSourceRate);
        const double hiss = static_cast<double>(static_cast<int32_t>(noise >> 16) - 32768) / 32768.0;
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(12000.0 * tone + 2000.0 * hiss);
    }
    return samples;
}

struct Placement {
    float x, y, z, pitch;
};

// Source i of n: on rings 1 to 10 units out, all the way round, pitch 0.75 to 1.35 (never 1).
inline Placement Place(int32_t i, int32_t n)
{
    const float turn = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    const float radius = 1.0f + static_cast<float>(i % 10);
    const float pitch = 0.75f + 0.6f * static_cast<float>((i * 7) % n) / static_cast<float>(n);
    return {radius * std::sin(turn), 0.5f, -radius * std::cos(turn), pitch == 1.0f ? 1.01f : pitch};
}

}  // namespace mixer_scene
