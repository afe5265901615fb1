#include "runner/audio/bus/eq_effect.h"

#include <cstddef>
#include <cstring>
#include <mutex>
#include <utility>

#include "runner/audio/bus/audio_mix_bus.h"

EQEffect::EQEffect(const double* values) { SetBypass(static_cast<float>(values[0])); }

void EQEffect::SetParam(int32_t index, float value)
{
    if (index == 0) SetBypass(value);
}

void EQEffect::SetBand(int32_t band, std::shared_ptr<AudioEffect> effect)
{
    if (band < 0 || band >= kBands) return;
    std::lock_guard lock(AudioBus_Lock());
    m_bands[band] = effect;
}

void EQEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    if (channels <= 0 || frames <= 0) return;
    const int32_t used = channels < kMaxChannels ? channels : kMaxChannels;
    const bool bypassed = Bypassed();
    const size_t count = static_cast<size_t>(used) * static_cast<size_t>(frames);
    // The bands run on at most eight channels: of a wider block, the first
    // eight of each frame are gathered into a block of their own, whose
    // interleaving the bands then read right, and put back afterwards.
    float* block = samples;
    if (used < channels) {
        m_narrow.Resize(used, frames);
        block = m_narrow.Data();
        for (int32_t frame = 0; frame < frames; ++frame)
            std::memcpy(block + static_cast<size_t>(frame) * used, samples + static_cast<size_t>(frame) * channels,
                        static_cast<size_t>(used) * sizeof(float));
    }
    // A bypassed EQ still runs its bands, so their states move on, and then
    // puts its input back.
    if (bypassed) {
        m_dry.Resize(used, frames);
        std::memcpy(m_dry.Data(), block, count * sizeof(float));
    }
    for (const std::weak_ptr<AudioEffect>& weak : m_bands) {
        if (std::shared_ptr<AudioEffect> band = weak.lock()) band->Process(block, used, frames);
    }
    if (bypassed) {
        std::memcpy(block, m_dry.Data(), count * sizeof(float));
        return;
    }
    if (block == samples) return;
    for (int32_t frame = 0; frame < frames; ++frame)
        std::memcpy(samples + static_cast<size_t>(frame) * channels, block + static_cast<size_t>(frame) * used,
                    static_cast<size_t>(used) * sizeof(float));
}
