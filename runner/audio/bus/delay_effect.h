// An echo with a fractional delay of up to five seconds, feedback and a
// dry/wet mix, over a delay line with a write position per channel.
#pragma once

#include <cstdint>
#include <memory>

#include "runner/audio/bus/audio_buffer.h"
#include "runner/audio/bus/audio_effect.h"

class DelayLine final : public AudioBuffer {
public:
    // Positions restart at 0 only when the channel count grows; the samples
    // are cleared as every resize does.
    void Resize(int32_t channels, int32_t frames) override;
    int32_t& Position(int32_t channel) { return m_positions[channel]; }

private:
    std::unique_ptr<int32_t[]> m_positions;
    int32_t m_positionCount = 0;
};

class DelayEffect final : public AudioEffect {
public:
    // From {bypass, time, feedback, mix}.
    DelayEffect(const double* values, const AudioDeviceInfo* info);

    void DeviceUpdate(const AudioDeviceInfo& info) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, float value) override;

    const DelayLine& Line() const { return m_line; }

private:
    ParamRamp m_time;
    ParamRamp m_feedback;
    ParamRamp m_mix;
    DelayLine m_line;
    uint32_t m_sampleRate = 0;
};
