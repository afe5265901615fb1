/*
 * Lowers the level of a block when its peak rises above a threshold. For each frame, Process
 * applies the input gain, measures the loudest channel in decibels over the threshold, smooths
 * that with the EnvelopeFollower and converts it into one gain for all channels. SetParam only
 * stores clamped atomics and smoother targets; Process reads them every frame, so a change acts
 * within a block.
 */
#include "runner/audio/bus/compressor_effect.h"

#include <cmath>
#include <cstddef>

#include "runner/audio/bus/audio_effect_params.h"

namespace {

// The share of the distance that remains after one frame. After the given time about 37% is left:
// 48000 and 0.05 s make 2400 frames and a coefficient of about 0.99958. A zero rate gives 0, so
// the follower jumps straight to its input.
float Coefficient(uint32_t rate, float time) { return std::exp(-1.0f / (static_cast<float>(rate) * time)); }

}  // namespace

void EnvelopeFollower::Init(uint32_t rate, float attack, float release)
{
    attackRate = rate;
    releaseRate = rate;
    attackTime = attack;
    releaseTime = release;
    attackCoefficient = Coefficient(rate, attack);
    releaseCoefficient = Coefficient(rate, release);
}

void EnvelopeFollower::SetAttack(float time)
{
    // Process calls this for every frame, so the exponential is worked out only when the time has
    // changed.
    if (time == attackTime) return;
    attackTime = time;
    attackCoefficient = Coefficient(attackRate, time);
}

void EnvelopeFollower::SetRelease(float time)
{
    if (time == releaseTime) return;
    releaseTime = time;
    releaseCoefficient = Coefficient(releaseRate, time);
}

float EnvelopeFollower::Step(float input, float previous) const
{
    // A rising input uses the attack time, a falling one the release time.
    const float coefficient = input > previous ? attackCoefficient : releaseCoefficient;
    // With input 6, previous 0 and coefficient 0.75 the result is 1.5, a quarter of the way.
    return input + (previous - input) * coefficient;
}

CompressorEffect::CompressorEffect(const double* values, const AudioDeviceInfo* info)
{
    // These times match the member defaults and serve only until the first processed frame, when
    // Process passes in the configured ones.
    m_follower.Init(info != nullptr ? info->sampleRate : 0, 0.05f, 0.25f);
    SetBypass(static_cast<float>(values[0]));
    m_threshold.store(AudioEffect_ClampParam(AUDIO_EFFECT_COMPRESSOR, 2, static_cast<float>(values[2])),
                      std::memory_order_relaxed);
    m_ratio.store(AudioEffect_ClampParam(AUDIO_EFFECT_COMPRESSOR, 3, static_cast<float>(values[3])),
                  std::memory_order_relaxed);
    m_attack.store(AudioEffect_ClampParam(AUDIO_EFFECT_COMPRESSOR, 4, static_cast<float>(values[4])),
                   std::memory_order_relaxed);
    m_release.store(AudioEffect_ClampParam(AUDIO_EFFECT_COMPRESSOR, 5, static_cast<float>(values[5])),
                    std::memory_order_relaxed);
    m_ingain.Reset(AudioEffect_ClampParam(AUDIO_EFFECT_COMPRESSOR, 1, static_cast<float>(values[1])));
    m_outgain.Reset(AudioEffect_ClampParam(AUDIO_EFFECT_COMPRESSOR, 6, static_cast<float>(values[6])));
}

void CompressorEffect::SetParam(int32_t index, float value)
{
    switch (index) {
    case 0: SetBypass(value); break;
    case 1:
        // Only the target is set; Process moves towards it through Next.
        m_ingain.target.store(AudioEffect_ClampParam(AUDIO_EFFECT_COMPRESSOR, 1, value), std::memory_order_relaxed);
        break;
    case 2:
        m_threshold.store(AudioEffect_ClampParam(AUDIO_EFFECT_COMPRESSOR, 2, value), std::memory_order_relaxed);
        break;
    case 3: m_ratio.store(AudioEffect_ClampParam(AUDIO_EFFECT_COMPRESSOR, 3, value), std::memory_order_relaxed); break;
    case 4: m_attack.store(AudioEffect_ClampParam(AUDIO_EFFECT_COMPRESSOR, 4, value), std::memory_order_relaxed); break;
    case 5:
        m_release.store(AudioEffect_ClampParam(AUDIO_EFFECT_COMPRESSOR, 5, value), std::memory_order_relaxed);
        break;
    case 6:
        m_outgain.target.store(AudioEffect_ClampParam(AUDIO_EFFECT_COMPRESSOR, 6, value), std::memory_order_relaxed);
        break;
    default: break;
    }
}

void CompressorEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    const int32_t used = channels < 8 ? channels : 8;
    for (int32_t frame = 0; frame < frames; ++frame) {
        const float gi = m_ingain.Next();
        float* row = samples + static_cast<size_t>(frame) * static_cast<size_t>(channels);
        // The gained samples are kept apart from the block, so that bypass can leave the block
        // untouched. The array limits processing to eight channels.
        float scaled[8];
        float peak = 0.0f;
        for (int32_t c = 0; c < used; ++c) {
            scaled[c] = row[c] * gi;
            const float level = std::fabs(scaled[c]);
            // One peak for all channels means one shared gain, which keeps the balance between
            // them.
            if (level > peak) peak = level;
        }
        const float threshold = m_threshold.load(std::memory_order_relaxed);
        // A peak of 0.5 against a threshold of 0.125 is about 12 dB over. Silence gives minus
        // infinity, which the step below turns into 0.
        const float over = static_cast<float>(20.0 * std::log10(static_cast<double>(peak))) -
                           static_cast<float>(20.0 * std::log10(static_cast<double>(threshold)));
        m_follower.SetAttack(m_attack.load(std::memory_order_relaxed));
        m_follower.SetRelease(m_release.load(std::memory_order_relaxed));
        // Runs before the bypass check, so the envelope is up to date when bypass ends.
        m_envelope = m_follower.Step(over > 0.0f ? over : 0.0f, m_envelope);
        if (Bypassed()) continue;
        const float ratio = m_ratio.load(std::memory_order_relaxed);
        // With 12 dB over and a ratio of 4 this is 3 - 12 = -9 dB, a factor of about 0.35. A ratio
        // of 1 gives 0 dB and no reduction.
        const float gainDb = m_envelope / ratio - m_envelope;
        const auto g = static_cast<float>(std::pow(10.0, static_cast<double>(gainDb) / 20.0));
        const float go = m_outgain.Next();
        for (int32_t c = 0; c < used; ++c) row[c] = g * scaled[c] * go;
    }
}
