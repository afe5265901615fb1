/*
 * Lowers the sample rate and bit depth of a block in place. Process captures a gained and clamped
 * sample per channel whenever the hold counter is 0, quantises the held value and blends it with
 * the input. SetParam changes clamped settings through atomics and the smoothed gain and mix,
 * which Process steps once per frame.
 */
#include "runner/audio/bus/bitcrusher_effect.h"

#include <cmath>
#include <cstddef>

#include "runner/audio/bus/audio_effect_params.h"

BitcrusherEffect::BitcrusherEffect(const double* values)
{
    SetBypass(static_cast<float>(values[0]));
    m_gain.Reset(AudioEffect_ClampParam(AUDIO_EFFECT_BITCRUSHER, 1, static_cast<float>(values[1])));
    m_factor.store(
        static_cast<int32_t>(AudioEffect_ClampParam(AUDIO_EFFECT_BITCRUSHER, 2, static_cast<float>(values[2]))),
        std::memory_order_relaxed);
    m_resolution.store(
        static_cast<int32_t>(AudioEffect_ClampParam(AUDIO_EFFECT_BITCRUSHER, 3, static_cast<float>(values[3]))),
        std::memory_order_relaxed);
    m_mix.Reset(AudioEffect_ClampParam(AUDIO_EFFECT_BITCRUSHER, 4, static_cast<float>(values[4])));
}

void BitcrusherEffect::SetParam(int32_t index, float value)
{
    switch (index) {
    case 0: SetBypass(value); break;
    case 1:
        m_gain.target.store(AudioEffect_ClampParam(AUDIO_EFFECT_BITCRUSHER, 1, value), std::memory_order_relaxed);
        break;
    case 2:
        m_factor.store(static_cast<int32_t>(AudioEffect_ClampParam(AUDIO_EFFECT_BITCRUSHER, 2, value)),
                       std::memory_order_relaxed);
        break;
    case 3:
        m_resolution.store(static_cast<int32_t>(AudioEffect_ClampParam(AUDIO_EFFECT_BITCRUSHER, 3, value)),
                           std::memory_order_relaxed);
        break;
    case 4: m_mix.Set(AudioEffect_ClampParam(AUDIO_EFFECT_BITCRUSHER, 4, value)); break;
    default: break;
    }
}

void BitcrusherEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    // m_held has room for eight channels; any beyond that stay dry.
    const int32_t used = channels < 8 ? channels : 8;
    for (int32_t frame = 0; frame < frames; ++frame) {
        // Stepped once per frame, so all channels share the same values, and also during bypass,
        // so changes keep progressing.
        const float g = m_gain.Next();
        const float m = m_mix.Next();
        const bool bypassed = Bypassed();
        // A resolution of 8 gives 2^7 = 128 steps.
        const auto steps = static_cast<int32_t>(std::ldexp(1.0, m_resolution.load(std::memory_order_relaxed) - 1));
        float* row = samples + static_cast<size_t>(frame) * static_cast<size_t>(channels);
        for (int32_t c = 0; c < used; ++c) {
            const float x = row[c];
            if (m_holdCounter == 0) {
                const float scaled = g * x;
                // Clamped to -1..1 before quantising; NaN fails both comparisons and becomes -1.
                m_held[c] = scaled > 1.0f ? 1.0f : (scaled > -1.0f ? scaled : -1.0f);
            }
            // Placed after the capture, so the held samples keep following the input while the
            // output stays dry.
            if (bypassed) continue;
            const auto q = static_cast<float>(m_held[c] > 0.0f ? steps - 1 : steps);
            // At resolution 8, 0.5 gives 63.5, rounds to 64 and becomes 64/127, about 0.504, while
            // -0.5 lands exactly on -64/128. The result is stored back, and quantising it again on
            // later held frames gives the same value.
            m_held[c] = std::round(q * m_held[c]) / q;
            row[c] = (1.0f - m) * x + m * m_held[c];
        }
        const int32_t factor = m_factor.load(std::memory_order_relaxed);
        // A factor of 4 counts 0, 1, 2, 3, 0 and so captures every fourth frame. A factor below 1
        // counts as 1, which avoids a modulo by zero.
        m_holdCounter = (m_holdCounter + 1) % (factor > 0 ? factor : 1);
    }
}
