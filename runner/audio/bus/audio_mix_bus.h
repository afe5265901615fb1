// Mix buses and their owner. Every source mixes into one bus; each extra bus
// runs its effect chain and is summed into the main bus, whose chain then
// gives the output block. The bus manager also keeps every effect by id.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "runner/audio/bus/audio_buffer.h"
#include "runner/audio/bus/audio_effect.h"

struct AudioEmitter;

class AudioMixBus {
public:
    static constexpr int32_t kSlots = 8;

    AudioMixBus();
    AudioMixBus(const AudioMixBus&) = delete;
    AudioMixBus& operator=(const AudioMixBus&) = delete;

    uint32_t Id() const { return m_id; }
    // Slots 0..7 take the reference under the bus lock; any other slot
    // drops it.
    void SetEffect(int32_t slot, std::shared_ptr<AudioEffect> effect);
    std::shared_ptr<AudioEffect> GetEffect(int32_t slot) const;
    void SetBypass(bool bypass) { m_bypass.store(bypass ? 1 : 0, std::memory_order_relaxed); }
    bool Bypassed() const { return m_bypass.load(std::memory_order_relaxed) == 1; }
    // The gain stage, set at once and clamped to 0..FLT_MAX.
    void SetGain(float gain) { m_gainStage.SetGain(gain); }
    float GetGain() const { return m_gainStage.GetGain(); }

    std::vector<AudioEmitter*>& Emitters() { return m_emitters; }
    AudioBuffer& Buffer() { return m_buffer; }

    // The chain step on the mixing thread, under the bus lock: the effects in
    // slot order, then the gain stage; nothing when bypassed, or when an
    // extra bus has no emitters.
    void RunChain(bool isMain, int32_t channels, int32_t frames);

private:
    uint32_t m_id;
    std::atomic<uint8_t> m_bypass{0};
    GainEffect m_gainStage;
    std::shared_ptr<AudioEffect> m_slots[kSlots];
    AudioBuffer m_buffer;
    std::vector<AudioEmitter*> m_emitters;
};

class AudioBusManager {
public:
    AudioBusManager();
    // Deletes the main bus and every bus still listed.
    ~AudioBusManager();
    AudioBusManager(const AudioBusManager&) = delete;
    AudioBusManager& operator=(const AudioBusManager&) = delete;

    AudioMixBus* MainBus() { return m_main.get(); }
    uint32_t CreateBus();
    void DeleteBus(AudioMixBus* bus);
    AudioMixBus* FindBus(uint32_t id);
    const std::vector<AudioMixBus*>& Buses() const { return m_buses; }

    int32_t CreateEffect(int32_t type, const double* values);
    void DeleteEffect(int32_t id);
    std::shared_ptr<AudioEffect> FindEffect(int32_t id) const;
    void UpdateEffectsForDevice(const AudioDeviceInfo& info);

    void AssignEmitter(AudioEmitter* emitter, AudioMixBus* bus);
    void ResetEmitter(AudioEmitter* emitter) { AssignEmitter(emitter, MainBus()); }

    // Mixing thread, under the bus lock.
    void PrepareBuffers(int32_t sourceChannels, int32_t outputChannels, int32_t frames);
    void ProcessBuses(float* output, int32_t outputChannels, int32_t frames);
    AudioBuffer& OutputBuffer() { return m_output; }

private:
    std::unique_ptr<AudioMixBus> m_main;
    std::vector<AudioMixBus*> m_buses;
    AudioBuffer m_output;
    std::unordered_map<int32_t, std::shared_ptr<AudioEffect>> m_effects;
};

// The one bus lock, shared with the mixer (taken after the context mutex).
std::mutex& AudioBus_Lock();

// The manager while audio runs, else null. Create builds it (with its main
// bus, id 0) unless it exists; Destroy deletes it.
AudioBusManager* AudioBus_Manager();
AudioBusManager* AudioBus_CreateManager();
void AudioBus_DestroyManager();
// Grows with every manager built: bus and effect ids of an earlier manager
// name nothing in a later one.
uint32_t AudioBus_ManagerGeneration();
// The device info of the current output device; zeros without one.
AudioDeviceInfo AudioBus_CurrentDeviceInfo();
