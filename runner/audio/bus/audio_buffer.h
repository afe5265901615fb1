// A block of interleaved float samples that grows on demand and keeps its
// allocation between blocks.
#pragma once

#include <cstdint>

class AudioBuffer {
public:
    AudioBuffer() = default;
    virtual ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    // Sets the size (each at least 1) and clears the samples; allocates only
    // when the capacity does not cover it.
    virtual void Resize(int32_t channels, int32_t frames);
    // 0.0 outside the buffer; a write outside it is dropped.
    float GetSample(int32_t channel, int32_t frame) const;
    void SetSample(int32_t channel, int32_t frame, float value);

    float* Data() { return m_data; }
    const float* Data() const { return m_data; }
    int32_t Channels() const { return m_channels; }
    int32_t Frames() const { return m_frames; }

private:
    float* m_data = nullptr;
    int32_t m_capacityChannels = 0;
    int32_t m_capacityFrames = 0;
    int32_t m_channels = 0;
    int32_t m_frames = 0;
};
