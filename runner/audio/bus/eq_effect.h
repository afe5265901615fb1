// The eight-band equaliser: it owns no filter, it runs the band effects it
// refers to (weakly: a band ends when its table entry and slots are gone).
#pragma once

#include <cstdint>
#include <memory>

#include "runner/audio/bus/audio_buffer.h"
#include "runner/audio/bus/audio_effect.h"

class EQEffect final : public AudioEffect {
public:
    static constexpr int32_t kBands = 8;
    // Channels the bands see of each frame; the others pass as they are.
    static constexpr int32_t kMaxChannels = 8;

    // From {bypass}.
    explicit EQEffect(const double* values);

    void DeviceUpdate(const AudioDeviceInfo&) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, float value) override;
    // Main thread; bands 0..7, others ignored. Taken under the bus lock, as
    // the mixing thread reads the bands under it.
    void SetBand(int32_t band, std::shared_ptr<AudioEffect> effect);

private:
    std::weak_ptr<AudioEffect> m_bands[kBands];
    AudioBuffer m_dry;
    AudioBuffer m_narrow;
};
