/*
 * Produces echoes by reading a circular line at a fractional distance behind the write position
 * and feeding part of the result back in. The constructor and DeviceUpdate size the line for the
 * device's channels and rate; SetParam sets clamped targets that Process steps through once per
 * frame. For each sample, Process reads the line first, then advances the position, writes and
 * mixes.
 */
#include "runner/audio/bus/delay_effect.h"

#include <cstddef>

#include "runner/audio/bus/audio_effect_params.h"

namespace {

// Five seconds and one frame at the rate.
int32_t LineFrames(uint32_t sampleRate) { return static_cast<int32_t>(static_cast<float>(sampleRate) * 5.0f + 1.0f); }

}  // namespace

// At least one channel and one frame are kept even without a device, so the modulo by the line
// length in Process never divides by zero.
void DelayLine::Resize(int32_t channels, int32_t frames)
{
    if (channels < 1) channels = 1;
    if (frames < 1) frames = 1;
    if (m_positions == nullptr || channels > m_positionCount) {
        // make_unique zero-fills the array, so new positions start at 0.
        m_positions = std::make_unique<int32_t[]>(static_cast<size_t>(channels));
        m_positionCount = channels;
    }
    AudioBuffer::Resize(channels, frames);
}

DelayEffect::DelayEffect(const double* values, const AudioDeviceInfo* info)
{
    SetBypass(static_cast<float>(values[0]));
    m_time.Reset(AudioEffect_ClampParam(AUDIO_EFFECT_DELAY, 1, static_cast<float>(values[1])));
    m_feedback.Reset(AudioEffect_ClampParam(AUDIO_EFFECT_DELAY, 2, static_cast<float>(values[2])));
    m_mix.Reset(AudioEffect_ClampParam(AUDIO_EFFECT_DELAY, 3, static_cast<float>(values[3])));
    const AudioDeviceInfo device = info != nullptr ? *info : AudioDeviceInfo{};
    m_line.Resize(static_cast<int32_t>(device.channelCount), LineFrames(device.sampleRate));
    m_sampleRate = device.sampleRate;
}

void DelayEffect::DeviceUpdate(const AudioDeviceInfo& info)
{
    m_line.Resize(static_cast<int32_t>(info.channelCount), LineFrames(info.sampleRate));
    // Changes together with the line, because Process converts seconds to frames with this rate
    // and wraps at the line's length.
    m_sampleRate = info.sampleRate;
}

void DelayEffect::SetParam(int32_t index, float value)
{
    switch (index) {
    case 0: SetBypass(value); break;
    case 1: m_time.Set(AudioEffect_ClampParam(AUDIO_EFFECT_DELAY, 1, value)); break;
    case 2: m_feedback.Set(AudioEffect_ClampParam(AUDIO_EFFECT_DELAY, 2, value)); break;
    case 3: m_mix.Set(AudioEffect_ClampParam(AUDIO_EFFECT_DELAY, 3, value)); break;
    default: break;
    }
}

void DelayEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    const int32_t length = m_line.Frames();
    const int32_t lineChannels = m_line.Channels();
    // The line has a position per channel it was sized for; a wider block
    // leaves its extra channels dry.
    const int32_t used = channels < lineChannels ? channels : lineChannels;
    const auto rate = static_cast<float>(m_sampleRate);
    for (int32_t frame = 0; frame < frames; ++frame) {
        const float t = m_time.Next();
        const float fb = m_feedback.Next();
        float m = m_mix.Next();
        // A mix of 0 outputs the input unchanged, while the line is still fed, so the echoes are
        // current when bypass ends.
        if (Bypassed()) m = 0.0f;
        const float d = rate * t;
        // Splits the delay into whole frames and a remainder: 44100 at 0.0001 s is 4.41, so di is
        // 4 and the fraction 0.41.
        const auto di = static_cast<int32_t>(d);
        const float fraction = d - static_cast<float>(di);
        float* row = samples + static_cast<size_t>(frame) * static_cast<size_t>(channels);
        for (int32_t c = 0; c < used; ++c) {
            const float x = row[c];
            int32_t& position = m_line.Position(c);
            const int32_t p = position;
            // Position p holds the sample written in the frame before. In a line of 10 frames, p =
            // 2 and di = 5 give -3, which wraps to 7.
            int32_t r1 = p - di;
            while (r1 < 0) r1 += length;
            // The next older frame, the other end of the interpolation.
            int32_t r2 = r1 - 1;
            while (r2 < 0) r2 += length;
            const float s1 = m_line.GetSample(c, r1);
            const float s2 = m_line.GetSample(c, r2);
            // With a fraction of 0.41, s1 = 1 and s2 = 0 this gives 0.59.
            const float delayed = (s2 - s1) * fraction + s1;
            position = (p + 1) % length;
            // The delayed sample goes back in scaled by the feedback, so at 0.5 a single pulse
            // returns as 1, 0.5, 0.25 and so on.
            m_line.SetSample(c, position, fb * delayed + x);
            row[c] = (1.0f - m) * x + m * delayed;
        }
    }
}
