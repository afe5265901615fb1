/*
 * Turns frequency, Q and gain into normalised filter coefficients and runs them over interleaved
 * blocks. The constructor, SetParam and DeviceUpdate store their values and end in Recompute,
 * which publishes the result through atomics. Process copies those at the start of a block and
 * filters each channel with its own history. The subclasses only choose the type, which selects
 * both the parameter rows and the formula.
 */
#include "runner/audio/bus/biquad_effects.h"

#include <cmath>

#include "runner/audio/bus/audio_effect_params.h"

namespace {

// The cookbook forms, from the stored values; pass-through while no rate is
// known, where w0 would divide by zero and fill the bus with NaN.
BiquadCoefficients Compute(int32_t type, uint32_t sampleRate, float freq, float q, float gain)
{
    BiquadCoefficients k;
    if (sampleRate == 0) return k;
    // The corner frequency in radians per sample: 1000 Hz at 48000 gives about 0.131.
    const float w0 = freq * 6.2831855f / static_cast<float>(sampleRate);
    const float cs = std::cos(w0);
    const float sn = std::sin(w0);
    // A higher q gives a smaller alpha and so a narrower or more resonant filter.
    const float alpha = sn / (2.0f * q);
    // The peak and shelf formulas reach A squared at full effect, so the square root makes that
    // equal the gain: 4 gives A = 2. Types without a gain keep 1.
    const float A = std::sqrt(gain);
    const float s = 2.0f * std::sqrt(A) * alpha;
    // Every coefficient is divided by a0, which is why the struct has no field for it and Process
    // never divides.
    float a0 = 1.0f;
    switch (type) {
    // The b terms sum to zero, so a constant input is removed entirely.
    case AUDIO_EFFECT_HPF2:
        a0 = 1.0f + alpha;
        k.b0 = (1.0f + cs) * 0.5f / a0;
        k.b1 = (-1.0f - cs) / a0;
        k.b2 = k.b0;
        k.a1 = -2.0f * cs / a0;
        k.a2 = (1.0f - alpha) / a0;
        break;
    // The b terms sum to the same value as 1 + a1 + a2, so a constant input passes at unity.
    case AUDIO_EFFECT_LPF2:
        a0 = 1.0f + alpha;
        k.b0 = (1.0f - cs) * 0.5f / a0;
        k.b1 = (1.0f - cs) / a0;
        k.b2 = k.b0;
        k.a1 = -2.0f * cs / a0;
        k.a2 = (1.0f - alpha) / a0;
        break;
    // With a gain of 1, A is 1 and the b terms equal the a terms, so the signal passes unchanged.
    case AUDIO_EFFECT_PEAKEQ:
        a0 = 1.0f + alpha / A;
        k.b0 = (1.0f + alpha * A) / a0;
        k.b1 = -2.0f * cs / a0;
        k.a1 = k.b1;
        k.b2 = (1.0f - alpha * A) / a0;
        k.a2 = (1.0f - alpha / A) / a0;
        break;
    // Unity at zero frequency, rising or falling to the full gain at half the sample rate.
    case AUDIO_EFFECT_HISHELF:
        a0 = (A + 1.0f) - (A - 1.0f) * cs + s;
        k.b0 = A * ((A + 1.0f) + (A - 1.0f) * cs + s) / a0;
        k.b1 = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * cs) / a0;
        k.b2 = A * ((A + 1.0f) + (A - 1.0f) * cs - s) / a0;
        k.a1 = 2.0f * ((A - 1.0f) - (A + 1.0f) * cs) / a0;
        k.a2 = ((A + 1.0f) - (A - 1.0f) * cs - s) / a0;
        break;
    // The mirror of the high shelf: full gain at zero frequency, unity at half the sample rate.
    case AUDIO_EFFECT_LOSHELF:
        a0 = (A + 1.0f) + (A - 1.0f) * cs + s;
        k.b0 = A * ((A + 1.0f) - (A - 1.0f) * cs + s) / a0;
        k.b1 = 2.0f * A * ((A - 1.0f) - (A + 1.0f) * cs) / a0;
        k.b2 = A * ((A + 1.0f) - (A - 1.0f) * cs - s) / a0;
        k.a1 = -2.0f * ((A - 1.0f) + (A + 1.0f) * cs) / a0;
        k.a2 = ((A + 1.0f) + (A - 1.0f) * cs - s) / a0;
        break;
    default: break;
    }
    return k;
}

// Relies on the peak and the two shelves having consecutive values, 7 to 9.
bool HasGain(int32_t type) { return type >= AUDIO_EFFECT_PEAKEQ && type <= AUDIO_EFFECT_LOSHELF; }

}  // namespace

BiquadEffect::BiquadEffect(int32_t type, const double* values, const AudioDeviceInfo* info) : m_type(type)
{
    const auto rows = AudioEffect_ParamTable(type);
    // Has to be set before ClampFrequency, which takes its upper limit from the rate.
    m_sampleRate = info != nullptr ? info->sampleRate : 0;
    SetBypass(static_cast<float>(values[0]));
    m_freq = ClampFrequency(static_cast<float>(values[1]));
    m_q = AudioParam_Clamp(rows[2], static_cast<float>(values[2]));
    // The fourth value is read only for the gain types, so the pass filters may be given an array
    // of three.
    if (HasGain(type)) m_gain = AudioParam_Clamp(rows[3], static_cast<float>(values[3]));
    Recompute();
}

float BiquadEffect::ClampFrequency(float value) const
{
    const auto& row = AudioEffect_ParamTable(m_type)[1];
    const float half = static_cast<float>(m_sampleRate) * 0.5f;
    const float upper = half < row.maximum ? half : row.maximum;
    // At 44100 the limit is 22050, or the row's maximum if that is lower. NaN fails both
    // comparisons and ends up as the row's minimum.
    if (value > upper) value = upper;
    return value > row.minimum ? value : row.minimum;
}

void BiquadEffect::Recompute()
{
    // Works from the plain members, which Process never reads; the atomics are the only way a new
    // setting reaches the filter loop.
    const BiquadCoefficients k = Compute(m_type, m_sampleRate, m_freq, m_q, m_gain);
    m_b0.store(k.b0, std::memory_order_relaxed);
    m_b1.store(k.b1, std::memory_order_relaxed);
    m_b2.store(k.b2, std::memory_order_relaxed);
    m_a1.store(k.a1, std::memory_order_relaxed);
    m_a2.store(k.a2, std::memory_order_relaxed);
}

BiquadCoefficients BiquadEffect::Coefficients() const
{
    return {m_b0.load(std::memory_order_relaxed), m_b1.load(std::memory_order_relaxed),
            m_b2.load(std::memory_order_relaxed), m_a1.load(std::memory_order_relaxed),
            m_a2.load(std::memory_order_relaxed)};
}

void BiquadEffect::SetParam(int32_t index, float value)
{
    // An unknown index, or a gain sent to a filter without one, returns before anything is
    // recomputed.
    const auto rows = AudioEffect_ParamTable(m_type);
    if (index == 0) {
        SetBypass(value);
        return;
    }
    if (index == 1)
        m_freq = ClampFrequency(value);
    else if (index == 2)
        m_q = AudioParam_Clamp(rows[2], value);
    else if (index == 3 && HasGain(m_type))
        m_gain = AudioParam_Clamp(rows[3], value);
    else
        return;
    Recompute();
}

void BiquadEffect::DeviceUpdate(const AudioDeviceInfo& info)
{
    m_sampleRate = info.sampleRate;
    Recompute();
}

void BiquadEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    const BiquadCoefficients k = Coefficients();
    const bool bypassed = Bypassed();
    // The history arrays hold eight channels; further channels are left untouched.
    const int32_t used = channels < 8 ? channels : 8;
    for (int32_t c = 0; c < used; ++c) {
        // The history is carried from block to block through the members, so the filter runs on
        // without a break at block edges.
        float x1 = m_x1[c], x2 = m_x2[c], y1 = m_y1[c], y2 = m_y2[c];
        float* sample = samples + c;
        // Samples are interleaved, so the next one of this channel lies a whole frame further on.
        for (int32_t frame = 0; frame < frames; ++frame, sample += channels) {
            const float x = *sample;
            const float y = k.b0 * x + k.b1 * x1 + k.b2 * x2 - k.a1 * y1 - k.a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            // Bypass only withholds the write. The history still advances, so the filter is
            // already settled when bypass is switched off.
            if (!bypassed) *sample = y;
        }
        m_x1[c] = x1;
        m_x2[c] = x2;
        m_y1[c] = y1;
        m_y2[c] = y2;
    }
}

HPF2Effect::HPF2Effect(const double* values, const AudioDeviceInfo* info)
    : BiquadEffect(AUDIO_EFFECT_HPF2, values, info)
{}
LPF2Effect::LPF2Effect(const double* values, const AudioDeviceInfo* info)
    : BiquadEffect(AUDIO_EFFECT_LPF2, values, info)
{}
PeakEQEffect::PeakEQEffect(const double* values, const AudioDeviceInfo* info)
    : BiquadEffect(AUDIO_EFFECT_PEAKEQ, values, info)
{}
HiShelfEffect::HiShelfEffect(const double* values, const AudioDeviceInfo* info)
    : BiquadEffect(AUDIO_EFFECT_HISHELF, values, info)
{}
LoShelfEffect::LoShelfEffect(const double* values, const AudioDeviceInfo* info)
    : BiquadEffect(AUDIO_EFFECT_LOSHELF, values, info)
{}
