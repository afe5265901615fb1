/*
 * Provides what effects share, namely numbering, bypass, clamping and two ways of moving a
 * parameter, along with the gain stage itself. A write sets a target, and the mixing side steps
 * the current value towards it frame by frame. The relaxed atomics keep each field whole but give
 * no order between fields, so a reader may see a new target beside an old current value.
 */
#include "runner/audio/bus/audio_effect.h"

#include <algorithm>

namespace {

std::atomic<uint32_t> s_nextEffectId{0};

}  // namespace

AudioEffect::AudioEffect() : m_id(s_nextEffectId.fetch_add(1)) {}

void AudioEffect::SetBypass(float value)
{
    // Any value above 0 switches bypass on, so 0.2 does too, while -3 clamps to 0 and leaves it
    // off.
    m_bypass.store(AudioEffect_Clamp(value, 0.0f, 1.0f) != 0.0f ? 1u : 0u, std::memory_order_relaxed);
}

void AudioEffect_ResetIds() { s_nextEffectId.store(0); }

float AudioEffect_Clamp(float value, float minimum, float maximum)
{
    if (value > maximum) return maximum;
    // Written as a negated test because every comparison with NaN is false, which sends NaN to the
    // minimum.
    if (!(value > minimum)) return minimum;
    return value;
}

void ParamSmoother::Reset(float value)
{
    target.store(value, std::memory_order_relaxed);
    current.store(value, std::memory_order_relaxed);
}

float ParamSmoother::Next()
{
    // From 0 towards 1 the first step gives about 0.0258 and the second about 0.0510.
    const float value =
        kOneMinusA * target.load(std::memory_order_relaxed) + kA * current.load(std::memory_order_relaxed);
    current.store(value, std::memory_order_relaxed);
    return value;
}

void ParamRamp::Reset(float value)
{
    target.store(value, std::memory_order_relaxed);
    current.store(value, std::memory_order_relaxed);
    step.store(0.0f, std::memory_order_relaxed);
    remaining.store(0, std::memory_order_relaxed);
}

void ParamRamp::Set(float value)
{
    target.store(value, std::memory_order_relaxed);
    // The step is measured from the current value, so a change in mid-ramp starts a full new ramp
    // without a jump. Going from 0.25 to 1.0 adds about 0.00104 a frame.
    step.store((value - current.load(std::memory_order_relaxed)) / static_cast<float>(kLength),
               std::memory_order_relaxed);
    remaining.store(kLength, std::memory_order_relaxed);
}

float ParamRamp::Next()
{
    const int32_t left = remaining.load(std::memory_order_relaxed);
    float value = 0.0f;
    if (left > 0) {
        remaining.store(left - 1, std::memory_order_relaxed);
        value = current.load(std::memory_order_relaxed) + step.load(std::memory_order_relaxed);
    } else {
        // Taking the target itself removes the rounding error that the added steps have built up.
        value = target.load(std::memory_order_relaxed);
        step.store(0.0f, std::memory_order_relaxed);
    }
    current.store(value, std::memory_order_relaxed);
    return value;
}

GainEffect::GainEffect() { m_gain.Reset(1.0f); }

GainEffect::GainEffect(const double* values)
{
    SetBypass(static_cast<float>(values[0]));
    SetGain(static_cast<float>(values[1]));
}

// Reset moves the current value as well, so a new gain applies at once instead of fading in.
void GainEffect::SetGain(float value) { m_gain.Reset(AudioEffect_Clamp(value, 0.0f, FLT_MAX)); }

void GainEffect::SetParam(int32_t index, float value)
{
    if (index == 0)
        SetBypass(value);
    else if (index == 1)
        SetGain(value);
}

// The quick path also requires that one smoothing step at the target gives exactly the target
// back, since the rounded coefficients could otherwise shift it slightly.
void GainEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    const float target = m_gain.target.load(std::memory_order_relaxed);
    const float start = m_gain.current.load(std::memory_order_relaxed);
    const bool bypassed = Bypassed();
    // Settled on its target: every frame's gain is the target itself, so the
    // block is one multiplication (none at unity) with no smoothing walk.
    if (start == target && ParamSmoother::kOneMinusA * target + ParamSmoother::kA * target == target) {
        if (bypassed || target == 1.0f) return;
        const size_t count = static_cast<size_t>(std::max(frames, 0)) * static_cast<size_t>(std::max(channels, 0));
        for (size_t i = 0; i < count; ++i) samples[i] *= target;
        return;
    }
    float current = start;
    for (int32_t frame = 0; frame < frames; ++frame) {
        current = ParamSmoother::kOneMinusA * target + ParamSmoother::kA * current;
        // A bypassed stage leaves the samples alone but still advances the smoothing, so the gain
        // is up to date when bypass ends.
        if (bypassed) continue;
        float* row = samples + static_cast<size_t>(frame) * channels;
        for (int32_t c = 0; c < channels; ++c) row[c] *= current;
    }
    // A gain written during the block wins over the value the block reached.
    float expected = start;
    m_gain.current.compare_exchange_strong(expected, current, std::memory_order_relaxed);
}
