/*
 * Adds reverberation to interleaved float blocks in place. The constructor sizes every delay line,
 * carves them all out of one allocation and applies the starting parameters; Process then runs
 * each channel through its own lines and blends the result with the input. Parameter changes reach
 * Process through relaxed atomics and the mix ramp, so it takes no lock. Feedback and damping are
 * read once per block, the mix and the bypass flag once per frame.
 */
#include "runner/audio/bus/reverb_effect.h"

#include <cstddef>

#include "runner/audio/bus/audio_effect_params.h"

namespace {

constexpr int32_t kCombSizes[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int32_t kAllpassSizes[4] = {556, 441, 341, 225};
constexpr int32_t kOddSpread = 23;
constexpr float kInputScale = 0.015f;
constexpr float kAllpassFeedback = 0.5f;

}  // namespace

Reverb1Effect::Reverb1Effect(const double* values)
{
    size_t total = 0;
    for (int32_t c = 0; c < 8; ++c) {
        const int32_t spread = (c % 2) * kOddSpread;
        for (int32_t i = 0; i < kCombsPerChannel; ++i) {
            // Comb 0 holds 1116 frames on channel 0 and 1116 + 23 = 1139 on channel 1.
            m_combs[c * kCombsPerChannel + i].size = kCombSizes[i] + spread;
            total += static_cast<size_t>(kCombSizes[i] + spread);
        }
        for (int32_t i = 0; i < kAllpassesPerChannel; ++i) {
            m_allpasses[c * kAllpassesPerChannel + i].size = kAllpassSizes[i] + spread;
            total += static_cast<size_t>(kAllpassSizes[i] + spread);
        }
    }
    m_memory = std::make_unique<float[]>(total);
    float* next = m_memory.get();
    // Hands out the block piece by piece, combs first. The pieces fill it exactly, because total
    // summed the same sizes.
    for (Comb& comb : m_combs) {
        comb.buffer = next;
        next += comb.size;
    }
    for (Allpass& allpass : m_allpasses) {
        allpass.buffer = next;
        next += allpass.size;
    }
    SetBypass(static_cast<float>(values[0]));
    SetSize(static_cast<float>(values[1]));
    SetDamp(static_cast<float>(values[2]));
    m_mix.Reset(AudioEffect_ClampParam(AUDIO_EFFECT_REVERB1, 3, static_cast<float>(values[3])));
}

void Reverb1Effect::SetSize(float value)
{
    // A clamped size of 0.5 gives a feedback of 0.5 * 0.28 + 0.7 = 0.84.
    const float room = AudioEffect_ClampParam(AUDIO_EFFECT_REVERB1, 1, value) * 0.28f + 0.7f;
    m_combFeedback.store(AudioParam_Unit(room), std::memory_order_relaxed);
}

void Reverb1Effect::SetDamp(float value)
{
    // A clamped damp of 0.5 gives damp1 0.2 and damp2 0.8. The two sum to 1, so the comb's
    // low-pass leaves a steady signal at its level.
    const float damp1 = AudioParam_Unit(AudioEffect_ClampParam(AUDIO_EFFECT_REVERB1, 2, value) * 0.4f);
    m_damp1.store(damp1, std::memory_order_relaxed);
    m_damp2.store(1.0f - damp1, std::memory_order_relaxed);
}

void Reverb1Effect::SetParam(int32_t index, float value)
{
    switch (index) {
    case 0: SetBypass(value); break;
    case 1: SetSize(value); break;
    case 2: SetDamp(value); break;
    case 3: m_mix.Set(AudioEffect_ClampParam(AUDIO_EFFECT_REVERB1, 3, value)); break;
    default: break;
    }
}

void Reverb1Effect::Process(float* samples, int32_t channels, int32_t frames)
{
    const int32_t used = channels < 8 ? channels : 8;
    const float feedback = m_combFeedback.load(std::memory_order_relaxed);
    const float damp1 = m_damp1.load(std::memory_order_relaxed);
    const float damp2 = m_damp2.load(std::memory_order_relaxed);
    for (int32_t frame = 0; frame < frames; ++frame) {
        float m = m_mix.Next();
        // Bypass only zeroes the wet share: the delay lines keep taking input, so their tails are
        // current when it is lifted.
        if (Bypassed()) m = 0.0f;
        float* row = samples + static_cast<size_t>(frame) * static_cast<size_t>(channels);
        for (int32_t c = 0; c < used; ++c) {
            const float x = row[c];
            const float in = x * kInputScale;
            float sum = 0.0f;
            for (Comb *comb = m_combs + c * kCombsPerChannel, *end = comb + kCombsPerChannel; comb != end; ++comb) {
                // The slot is read before it is overwritten, which makes the delay exactly size
                // frames.
                const float y = comb->buffer[comb->index];
                comb->filterStore = y * damp2 + comb->filterStore * damp1;
                comb->buffer[comb->index] = in + comb->filterStore * feedback;
                if (++comb->index >= comb->size) comb->index = 0;
                sum += y;
            }
            float v = sum;
            for (Allpass *allpass = m_allpasses + c * kAllpassesPerChannel, *end = allpass + kAllpassesPerChannel;
                 allpass != end; ++allpass) {
                const float b = allpass->buffer[allpass->index];
                // The line must store the stage's input before v becomes its output, the delayed
                // sample minus that input.
                allpass->buffer[allpass->index] = v + b * kAllpassFeedback;
                if (++allpass->index >= allpass->size) allpass->index = 0;
                v = b - v;
            }
            row[c] = (1.0f - m) * x + m * v;
        }
    }
}
