/*
 * Modulates the level of interleaved float blocks in place, with one oscillator for each of the
 * first eight channels. Setters turn frequency and device rate into a phase step per frame;
 * Process advances the oscillators, looks their phases up in shared tables and scales the samples.
 * Oscillator 0 never gets an offset, so it is the reference from which the constructor and
 * DeviceUpdate realign the others.
 */
#include "runner/audio/bus/tremolo_effect.h"

#include <cmath>
#include <cstddef>

#include "runner/audio/bus/audio_effect_params.h"

namespace {

struct Wavetables {
    float values[5][LFO::kTableSize];

    Wavetables()
    {
        for (int32_t i = 0; i < LFO::kTableSize; ++i) {
            // The factor is 1/512, so x runs from 0 to 511/512 and one table holds exactly one
            // cycle.
            const float x = static_cast<float>(i) * 0.001953125f;
            values[0][i] = 1.0f - x;
            values[1][i] = x;
            // The quarter-turn shift starts the sine at its lowest point, 0, and puts its peak of
            // 1 at entry 256, where the triangle peaks too.
            values[2][i] = (std::sin(x * 6.2831855f - 1.5707964f) + 1.0f) * 0.5f;
            values[3][i] = x < 0.5f ? 0.0f : 1.0f;
            values[4][i] = x < 0.5f ? 2.0f * x : 2.0f - 2.0f * x;
        }
    }
};

// Built by the first oscillator, kept to the end of the program.
const Wavetables& Tables()
{
    static const Wavetables tables;
    return tables;
}

}  // namespace

float LFO_TableValue(int32_t shape, int32_t index) { return Tables().values[shape][index]; }

// Touching the tables here builds them before any oscillator can run, so the first Next does not
// pay for it.
LFO::LFO() { Tables(); }

// Returns the value at the current phase, then advances, interpolating between neighbouring
// entries. A phase of 0.25 lands on entry 128, where the triangle gives 0.5.
float LFO::Next()
{
    const float* table = Tables().values[m_shape.load(std::memory_order_relaxed)];
    float phase = m_phase.load(std::memory_order_relaxed);
    const float p = AudioParam_Unit(phase) * static_cast<float>(kTableSize);
    const auto i = static_cast<int32_t>(p);
    const float fraction = p - static_cast<float>(i);
    // Both indices wrap: a phase of 1 would give entry 512, and entry 511 has entry 0 as its right
    // neighbour.
    const float a = table[i < kTableSize ? i : i - kTableSize];
    const float b = table[i + 1 < kTableSize ? i + 1 : i + 1 - kTableSize];
    phase += m_increment.load(std::memory_order_relaxed);
    while (phase >= 1.0f) phase -= 1.0f;
    m_phase.store(phase, std::memory_order_relaxed);
    return a + (b - a) * fraction;
}

void LFO::SetFreq(float freq)
{
    // The step is clamped frequency over rate: 1 Hz at 48000 takes 48000 frames per cycle. Written
    // this way, the comparisons also turn a NaN into 0. Without a rate the step is 0 and the
    // oscillator stands still.
    const float clamped = freq > 20.0f ? 20.0f : (freq > 0.0f ? freq : 0.0f);
    m_freq.store(clamped, std::memory_order_relaxed);
    const uint32_t rate = m_rate.load(std::memory_order_relaxed);
    m_increment.store(rate != 0 ? clamped / static_cast<float>(rate) : 0.0f, std::memory_order_relaxed);
}

void LFO::SetRate(uint32_t rate)
{
    m_rate.store(rate, std::memory_order_relaxed);
    const float freq = m_freq.load(std::memory_order_relaxed);
    m_increment.store(rate != 0 ? freq / static_cast<float>(rate) : 0.0f, std::memory_order_relaxed);
}

void LFO::SetPhase(float phase, bool addOffset)
{
    const float x = addOffset ? phase + m_offset.load(std::memory_order_relaxed) : phase;
    // Keeps the fractional part and lifts negatives into the cycle: 1.25 becomes 0.25, and -0.25
    // becomes 0.75.
    float fraction = x - std::trunc(x);
    if (fraction < 0.0f) fraction += 1.0f;
    m_phase.store(fraction, std::memory_order_relaxed);
}

void LFO::SetOffset(float offset)
{
    const float clamped = AudioParam_Unit(offset);
    // Moves the phase by the change in offset only, so setting the same offset again does nothing.
    // Going from 0.25 to 0.5 at phase 0.9 gives 1.15, wrapped to 0.15.
    float phase = m_phase.load(std::memory_order_relaxed) + (clamped - m_offset.load(std::memory_order_relaxed));
    m_offset.store(clamped, std::memory_order_relaxed);
    while (phase >= 1.0f) phase -= 1.0f;
    while (phase < 0.0f) phase += 1.0f;
    m_phase.store(phase, std::memory_order_relaxed);
}

// The clamp keeps Next's table lookup within the five tables.
void LFO::SetShape(int32_t shape) { m_shape.store(shape > 4 ? 4 : (shape > 0 ? shape : 0), std::memory_order_relaxed); }

TremoloEffect::TremoloEffect(const double* values, const AudioDeviceInfo* info)
{
    // Without device info the rate is 0, so the oscillators hold their phase until DeviceUpdate
    // brings one.
    const uint32_t rate = info != nullptr ? info->sampleRate : 0;
    for (LFO& oscillator : m_oscillators) oscillator.SetRate(rate);
    const float phase = m_oscillators[0].GetPhase();
    for (LFO& oscillator : m_oscillators) oscillator.SetPhase(phase, true);
    SetBypass(static_cast<float>(values[0]));
    SetParam(1, static_cast<float>(values[1]));
    SetParam(3, static_cast<float>(values[3]));
    SetParam(4, static_cast<float>(values[4]));
    m_intensity.Reset(AudioEffect_ClampParam(AUDIO_EFFECT_TREMOLO, 2, static_cast<float>(values[2])));
}

void TremoloEffect::SetParam(int32_t index, float value)
{
    switch (index) {
    case 0: SetBypass(value); break;
    case 1:
        for (LFO& oscillator : m_oscillators)
            oscillator.SetFreq(AudioEffect_ClampParam(AUDIO_EFFECT_TREMOLO, 1, value));
        break;
    case 2:
        m_intensity.target.store(AudioEffect_ClampParam(AUDIO_EFFECT_TREMOLO, 2, value), std::memory_order_relaxed);
        break;
    case 3:
        for (int32_t c = 1; c < 8; c += 2)
            m_oscillators[c].SetOffset(AudioEffect_ClampParam(AUDIO_EFFECT_TREMOLO, 3, value));
        break;
    case 4:
        for (LFO& oscillator : m_oscillators)
            oscillator.SetShape(static_cast<int32_t>(AudioEffect_ClampParam(AUDIO_EFFECT_TREMOLO, 4, value)));
        break;
    default: break;
    }
}

void TremoloEffect::DeviceUpdate(const AudioDeviceInfo& info)
{
    for (LFO& oscillator : m_oscillators) oscillator.SetRate(info.sampleRate);
    // Oscillator 0 has offset 0 and so keeps its phase, while each odd one lands at that phase
    // plus its own offset.
    const float phase = m_oscillators[0].GetPhase();
    for (LFO& oscillator : m_oscillators) oscillator.SetPhase(phase, true);
}

void TremoloEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    const int32_t used = channels < 8 ? channels : 8;
    for (int32_t frame = 0; frame < frames; ++frame) {
        const float intensity = m_intensity.Next();
        const bool bypassed = Bypassed();
        float* row = samples + static_cast<size_t>(frame) * static_cast<size_t>(channels);
        for (int32_t c = 0; c < used; ++c) {
            // The oscillators advance under bypass too, so the modulation resumes in step.
            const float v = m_oscillators[c].Next();
            // The gain swings between 1 - intensity and 1: at intensity 0.5, v = 0 halves the
            // sample and v = 1 leaves it unchanged.
            if (!bypassed) row[c] = (1.0f - intensity) * row[c] + row[c] * v * intensity;
        }
    }
}
