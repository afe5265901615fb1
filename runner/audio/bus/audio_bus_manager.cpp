// The one bus manager while audio runs, and the device info effects are
// built for.
#include "runner/audio/bus/audio_mix_bus.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_device.h"

namespace {

// Read by the mixing thread, which checks it again under the bus lock.
std::atomic<AudioBusManager*> s_manager{nullptr};
uint32_t s_generation = 0;

}  // namespace

AudioBusManager* AudioBus_Manager() { return s_manager.load(std::memory_order_acquire); }

AudioBusManager* AudioBus_CreateManager()
{
    if (AudioBusManager* existing = AudioBus_Manager()) return existing;
    auto* manager = new AudioBusManager;
    ++s_generation;
    s_manager.store(manager, std::memory_order_release);
    return manager;
}

void AudioBus_DestroyManager()
{
    if (AudioBus_Manager() == nullptr) return;
    // No source may keep a bus of the manager about to go.
    alRerouteBus(nullptr, nullptr);
    AudioBusManager* manager = nullptr;
    {
        std::lock_guard lock(AudioBus_Lock());
        manager = s_manager.exchange(nullptr);
    }
    delete manager;
}

uint32_t AudioBus_ManagerGeneration() { return s_generation; }

AudioDeviceInfo AudioBus_CurrentDeviceInfo()
{
    AudioDeviceInfo info;
    if (ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext())) {
        info.sampleRate = device->frequency;
        info.channelCount = device->channelCount;
    }
    return info;
}
