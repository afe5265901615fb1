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
    const int32_t used = channels < 8 ? channels : 8;
    if (used <= 0 || frames <= 0) return;
    const bool bypassed = Bypassed();
    const size_t count = static_cast<size_t>(channels) * static_cast<size_t>(frames);
    // The bands run on the block with the channel count clipped to 8; a
    // bypassed EQ puts the whole block back afterwards.
    if (bypassed) {
        m_dry.Resize(channels, frames);
        std::memcpy(m_dry.Data(), samples, count * sizeof(float));
    }
    for (const std::weak_ptr<AudioEffect>& weak : m_bands) {
        if (std::shared_ptr<AudioEffect> band = weak.lock()) band->Process(samples, channels, frames);
    }
    if (bypassed) std::memcpy(samples, m_dry.Data(), count * sizeof(float));
}
