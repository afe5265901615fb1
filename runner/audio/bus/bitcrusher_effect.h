// Sample-and-hold by a factor of frames, then signed quantisation with
// 2^(resolution - 1) steps per polarity (one fewer for positive values, as a
// signed integer of that many bits has), mixed with the dry signal.
#pragma once

#include <atomic>
#include <cstdint>

#include "runner/audio/bus/audio_effect.h"

class BitcrusherEffect final : public AudioEffect {
public:
    // From {bypass, gain, factor, resolution, mix}.
    explicit BitcrusherEffect(const double* values);

    void DeviceUpdate(const AudioDeviceInfo&) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, float value) override;

    int32_t Factor() const { return m_factor.load(std::memory_order_relaxed); }
    int32_t Resolution() const { return m_resolution.load(std::memory_order_relaxed); }
    int32_t HoldCounter() const { return m_holdCounter; }
    float MixTarget() const { return m_mix.target.load(std::memory_order_relaxed); }

private:
    ParamSmoother m_gain;
    std::atomic<int32_t> m_factor{20};
    std::atomic<int32_t> m_resolution{8};
    ParamRamp m_mix;
    float m_held[8] = {};
    int32_t m_holdCounter = 0;
};
