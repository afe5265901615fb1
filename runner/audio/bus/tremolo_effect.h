// Amplitude modulation by a low-frequency oscillator per channel. The
// oscillators read five shared wavetables of 512 entries (falling ramp,
// rising ramp, sine, square, triangle); odd channels may run at an offset.
#pragma once

#include <atomic>
#include <cstdint>

#include "runner/audio/bus/audio_effect.h"

// Its fields are written on the main thread while the mixing thread runs
// it, hence relaxed atomics.
class LFO {
public:
    static constexpr int32_t kTableSize = 512;

    LFO();
    float Next();
    void SetFreq(float freq);
    void SetRate(uint32_t rate);
    void SetPhase(float phase, bool addOffset);
    void SetOffset(float offset);
    void SetShape(int32_t shape);
    float GetPhase() const { return m_phase.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> m_rate{48000};
    std::atomic<int32_t> m_shape{0};
    std::atomic<float> m_freq{1.0f};
    std::atomic<float> m_phase{0.0f};
    std::atomic<float> m_increment{0.0f};
    std::atomic<float> m_offset{0.0f};
};

// Entry i of a shape's table (shape 0..4, i 0..511).
float LFO_TableValue(int32_t shape, int32_t index);

class TremoloEffect final : public AudioEffect {
public:
    // From {bypass, rate, intensity, offset, shape}.
    TremoloEffect(const double* values, const AudioDeviceInfo* info);

    // New rate for every oscillator, phases realigned to oscillator 0.
    void DeviceUpdate(const AudioDeviceInfo& info) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, float value) override;

    const LFO& Oscillator(int32_t channel) const { return m_oscillators[channel]; }

private:
    ParamSmoother m_intensity;
    LFO m_oscillators[8];
};
