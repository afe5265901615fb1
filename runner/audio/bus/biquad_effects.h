// Second-order filters in direct form I, single precision: high-pass,
// low-pass, peaking band and the two shelves, with the published
// cookbook coefficients (gain is linear amplitude, A = sqrt(gain)).
// Coefficients are worked out on the main thread when a parameter or the
// rate changes; the mixing thread reads them once per block.
#pragma once

#include <atomic>
#include <cstdint>

#include "runner/audio/bus/audio_effect.h"

struct BiquadCoefficients {
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

class BiquadEffect : public AudioEffect {
public:
    void DeviceUpdate(const AudioDeviceInfo& info) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, float value) override;

    float Frequency() const { return m_freq; }
    float Q() const { return m_q; }
    float Gain() const { return m_gain; }
    uint32_t SampleRate() const { return m_sampleRate; }
    BiquadCoefficients Coefficients() const;

protected:
    // values: {bypass, frequency, q} and, for the gain filters, gain.
    BiquadEffect(int32_t type, const double* values, const AudioDeviceInfo* info);

private:
    // min(rate / 2, the row's maximum), then at least the row's minimum.
    float ClampFrequency(float value) const;
    void Recompute();

    int32_t m_type;
    uint32_t m_sampleRate = 0;
    float m_freq = 0.0f;
    float m_q = 1.0f;
    float m_gain = 1.0f;
    std::atomic<float> m_b0{1.0f}, m_b1{0.0f}, m_b2{0.0f}, m_a1{0.0f}, m_a2{0.0f};
    float m_x1[8] = {}, m_x2[8] = {}, m_y1[8] = {}, m_y2[8] = {};
};

class HPF2Effect final : public BiquadEffect {
public:
    HPF2Effect(const double* values, const AudioDeviceInfo* info);
};

class LPF2Effect final : public BiquadEffect {
public:
    LPF2Effect(const double* values, const AudioDeviceInfo* info);
};

class PeakEQEffect final : public BiquadEffect {
public:
    PeakEQEffect(const double* values, const AudioDeviceInfo* info);
};

class HiShelfEffect final : public BiquadEffect {
public:
    HiShelfEffect(const double* values, const AudioDeviceInfo* info);
};

class LoShelfEffect final : public BiquadEffect {
public:
    LoShelfEffect(const double* values, const AudioDeviceInfo* info);
};
