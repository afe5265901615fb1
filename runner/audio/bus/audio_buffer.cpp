/*
 * Keeps one 16-byte aligned allocation and lays a channel-by-frame shape over it. Resize has to
 * run before the data pointer is used, as there is no allocation until then. Sample access is
 * checked against the current shape, not the larger capacity.
 */
#include "runner/audio/bus/audio_buffer.h"

#include <cstring>

#include "runner/audio/lib/al.h"

AudioBuffer::~AudioBuffer() { AlignedFree(m_data); }

void AudioBuffer::Resize(int32_t channels, int32_t frames)
{
    if (channels < 1) channels = 1;
    if (frames < 1) frames = 1;
    const size_t wanted = static_cast<size_t>(channels) * static_cast<size_t>(frames);
    if (m_data == nullptr || channels > m_capacityChannels || frames > m_capacityFrames) {
        // The allocation covers the larger of the old and new shape, so that
        // alternating shapes do not allocate every block.
        const int32_t newChannels = channels > m_capacityChannels ? channels : m_capacityChannels;
        // For example, a capacity of 2 by 512 asked for 1 by 1024 grows to 2 by 1024.
        const int32_t newFrames = frames > m_capacityFrames ? frames : m_capacityFrames;
        // Freed before the new block is taken: old samples are not carried over, and pointers from
        // Data() become invalid.
        AlignedFree(m_data);
        m_data = static_cast<float*>(
            AlignedAlloc(static_cast<size_t>(newChannels) * static_cast<size_t>(newFrames) * sizeof(float), 16));
        m_capacityChannels = newChannels;
        m_capacityFrames = newFrames;
    }
    m_channels = channels;
    m_frames = frames;
    std::memset(m_data, 0, wanted * sizeof(float));
}

float AudioBuffer::GetSample(int32_t channel, int32_t frame) const
{
    if (channel < 0 || frame < 0 || channel >= m_channels || frame >= m_frames) return 0.0f;
    // Frames lie one after another, so in stereo, channel 1 of frame 3 is at index 7.
    return m_data[static_cast<size_t>(frame) * m_channels + channel];
}

void AudioBuffer::SetSample(int32_t channel, int32_t frame, float value)
{
    if (channel < 0 || frame < 0 || channel >= m_channels || frame >= m_frames) return;
    m_data[static_cast<size_t>(frame) * m_channels + channel] = value;
}
