// Audio effects: the base every effect type derives from, the smoothing
// record, the gain effect (which every bus also uses as its gain stage) and
// the factory by type number. Effects process a bus's interleaved samples in
// place on the mixing thread; parameters are written on the main thread
// without a lock, so every parameter field is a relaxed atomic.
#pragma once

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <memory>

// The output device's rate and channel count; both 0 without a device.
struct AudioDeviceInfo {
    uint32_t sampleRate = 0;
    uint32_t channelCount = 0;
};

class AudioEffect {
public:
    AudioEffect();
    virtual ~AudioEffect() = default;
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    virtual void DeviceUpdate(const AudioDeviceInfo& info) = 0;
    virtual void Process(float* samples, int32_t channels, int32_t frames) = 0;
    // Index 0 is bypass for every type; an index the type lacks is ignored.
    virtual void SetParam(int32_t index, float value) = 0;

    uint32_t Id() const { return m_id; }
    bool Bypassed() const { return m_bypass.load(std::memory_order_relaxed) != 0; }
    // The bypass rule: clamped to 0..1 (NaN gives 0), on when not 0.
    void SetBypass(float value);

private:
    uint32_t m_id;
    std::atomic<uint32_t> m_bypass{0};
};

// A one-pole smoother; the coefficient is that of 200 Hz at 48 kHz whatever
// the device rate.
struct ParamSmoother {
    static constexpr float kA = 0.97415978f;
    static constexpr float kOneMinusA = 0.025840223f;
    std::atomic<float> target{0.0f};
    std::atomic<float> current{0.0f};

    void Reset(float value);
    // Mixing thread: one frame's step towards the target.
    float Next();
};

// A linear ramp: a new value arrives over 720 frames from wherever the ramp
// stands, and holds exactly from the frame after.
struct ParamRamp {
    static constexpr int32_t kLength = 720;
    std::atomic<float> target{0.0f};
    std::atomic<float> current{0.0f};
    std::atomic<float> step{0.0f};
    std::atomic<int32_t> remaining{0};

    // Target and current at once, no ramp.
    void Reset(float value);
    void Set(float value);
    // Mixing thread: the value for this frame.
    float Next();
};

class GainEffect final : public AudioEffect {
public:
    // A bus gain stage: gain 1.0, bypass off.
    GainEffect();
    // From the parameter values {bypass, gain}.
    explicit GainEffect(const double* values);

    void DeviceUpdate(const AudioDeviceInfo&) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, float value) override;

    // Sets target and current at once, clamped to 0..FLT_MAX.
    void SetGain(float value);
    float GetGain() const { return m_gain.target.load(std::memory_order_relaxed); }

private:
    ParamSmoother m_gain;
};

// Clamped as every parameter is: above the maximum gives the maximum, not
// above the minimum (NaN too) gives the minimum.
float AudioEffect_Clamp(float value, float minimum, float maximum);

// Builds an effect of type 0..11 from one value per row of its parameter
// table (the defaults when values is null); an empty reference for a type
// outside that range.
std::shared_ptr<AudioEffect> AudioEffect_Create(int32_t type, const double* values, const AudioDeviceInfo* info);

// Starts effect numbering again from 0 (tests).
void AudioEffect_ResetIds();
