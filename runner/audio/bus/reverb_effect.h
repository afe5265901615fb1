// A comb-and-allpass reverberator: each of up to eight channels has eight
// damped combs summed into four allpasses in series, with fixed lengths in
// frames (odd channels 23 frames longer). No cross-feed between channels.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "runner/audio/bus/audio_effect.h"

class Reverb1Effect final : public AudioEffect {
public:
    static constexpr int32_t kCombsPerChannel = 8;
    static constexpr int32_t kAllpassesPerChannel = 4;

    // From {bypass, size, damp, mix}.
    explicit Reverb1Effect(const double* values);

    void DeviceUpdate(const AudioDeviceInfo&) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, float value) override;

    float CombFeedback() const { return m_combFeedback.load(std::memory_order_relaxed); }
    float CombDamp1() const { return m_damp1.load(std::memory_order_relaxed); }
    float CombDamp2() const { return m_damp2.load(std::memory_order_relaxed); }

private:
    struct Comb {
        float filterStore = 0.0f;
        float* buffer = nullptr;
        int32_t index = 0;
        int32_t size = 0;
    };
    struct Allpass {
        float* buffer = nullptr;
        int32_t index = 0;
        int32_t size = 0;
    };

    void SetSize(float value);
    void SetDamp(float value);

    // Every comb shares these, and every allpass a feedback of 0.5.
    std::atomic<float> m_combFeedback{0.0f};
    std::atomic<float> m_damp1{0.0f};
    std::atomic<float> m_damp2{1.0f};
    ParamRamp m_mix;
    Comb m_combs[8 * kCombsPerChannel];
    Allpass m_allpasses[8 * kAllpassesPerChannel];
    // One zero-filled allocation for all the comb and allpass memories.
    std::unique_ptr<float[]> m_memory;
};
