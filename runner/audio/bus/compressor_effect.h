// A feed-forward peak compressor with a hard knee, in decibels: one peak
// detector links all channels, and an attack/release follower smooths the
// decibels over the threshold.
#pragma once

#include <atomic>
#include <cstdint>

#include "runner/audio/bus/audio_effect.h"

struct EnvelopeFollower {
    float attackCoefficient = 0.0f;
    uint32_t attackRate = 0;
    float releaseCoefficient = 0.0f;
    uint32_t releaseRate = 0;
    float attackTime = 0.0f;
    float releaseTime = 0.0f;

    void Init(uint32_t rate, float attack, float release);
    void SetAttack(float time);
    void SetRelease(float time);
    float Step(float input, float previous) const;
};

class CompressorEffect final : public AudioEffect {
public:
    // From {bypass, ingain, threshold, ratio, attack, release, outgain}.
    CompressorEffect(const double* values, const AudioDeviceInfo* info);

    // Keeps the rate it was built with.
    void DeviceUpdate(const AudioDeviceInfo&) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, float value) override;

    float Envelope() const { return m_envelope; }

private:
    ParamSmoother m_ingain;
    std::atomic<float> m_threshold{0.125f};
    std::atomic<float> m_ratio{4.0f};
    std::atomic<float> m_attack{0.05f};
    std::atomic<float> m_release{0.25f};
    ParamSmoother m_outgain;
    float m_envelope = 0.0f;
    EnvelopeFollower m_follower;
};
