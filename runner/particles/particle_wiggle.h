// The particles' wiggles: triangle waves in -1..1, their values worked out
// once at compile time, since the fold's branch, taken at random with the
// particles' seeds, cost more than the rest of a wiggle.
#pragma once

#include <cstdint>

// The wave over kPeriod steps: phase / (kPeriod / 4), folded above 2, minus 1.
template <int32_t kPeriod>
struct ParticleWiggleTable {
    float values[kPeriod];
    constexpr ParticleWiggleTable() : values()
    {
        for (int32_t phase = 0; phase < kPeriod; ++phase) {
            float w = static_cast<float>(phase) / static_cast<float>(kPeriod / 4);
            if (w > 2.0f) w = 4.0f - w;
            values[phase] = w - 1.0f;
        }
    }
};

template <int32_t kPeriod>
inline constexpr ParticleWiggleTable<kPeriod> kParticleWiggle{};
