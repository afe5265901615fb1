/*
 * Keeps the set of mix buses and turns one block of mixed sources into output. For a block,
 * PrepareBuffers sizes the buffers, then ProcessBuses runs each extra bus's chain, sums it into
 * the main bus and adds the main result to the caller's output. Effects are shared references,
 * held by the manager's id map and by the bus slots. AudioBus_Lock guards what the mixer walks, so
 * changes to slots, emitter lists and the bus list are made under it.
 */
#include "runner/audio/bus/audio_mix_bus.h"

#include <algorithm>
#include <utility>

#include "runner/audio/audio_emitter.h"
#include "runner/audio/lib/al.h"

namespace {

// Bus ids count from 0 for each manager, so that its main bus is always 0.
std::atomic<uint32_t> s_nextBusId{0};

}  // namespace

std::mutex& AudioBus_Lock()
{
    // Built on the first call, which the language makes thread-safe, so static initialisation
    // order does not matter.
    static std::mutex lock;
    return lock;
}

AudioMixBus::AudioMixBus() : m_id(s_nextBusId.fetch_add(1)) {}

void AudioMixBus::SetEffect(int32_t slot, std::shared_ptr<AudioEffect> effect)
{
    if (slot < 0 || slot >= kSlots) return;
    // Declared outside the locked scope so that the replaced effect is released after unlocking.
    // If this was its last reference, its destructor runs without holding up the mixer.
    std::shared_ptr<AudioEffect> old;
    {
        std::lock_guard lock(AudioBus_Lock());
        old = std::exchange(m_slots[slot], std::move(effect));
    }
}

std::shared_ptr<AudioEffect> AudioMixBus::GetEffect(int32_t slot) const
{
    if (slot < 0 || slot >= kSlots) return {};
    return m_slots[slot];
}

void AudioMixBus::RunChain(bool isMain, int32_t channels, int32_t frames)
{
    // Skipping the chain also skips the gain stage, but ProcessBuses still sums the buffer, so a
    // bypassed bus passes its sound on unprocessed.
    if (Bypassed() || (!isMain && m_emitters.empty())) return;
    float* samples = m_buffer.Data();
    for (const std::shared_ptr<AudioEffect>& effect : m_slots) {
        if (effect) effect->Process(samples, channels, frames);
    }
    m_gainStage.Process(samples, channels, frames);
}

AudioBusManager::AudioBusManager()
{
    // Must come before the main bus is built, since its constructor takes the next id: main gets
    // 0, later buses 1, 2 and so on.
    s_nextBusId.store(0);
    m_main = std::make_unique<AudioMixBus>();
}

AudioBusManager::~AudioBusManager()
{
    // The extra buses are owned through raw pointers; the main bus is freed by its unique_ptr.
    for (AudioMixBus* bus : m_buses) delete bus;
    s_nextBusId.store(0);
}

uint32_t AudioBusManager::CreateBus()
{
    auto* bus = new AudioMixBus;
    std::lock_guard lock(AudioBus_Lock());
    m_buses.push_back(bus);
    return bus->Id();
}

void AudioBusManager::DeleteBus(AudioMixBus* bus)
{
    // The pointer is only compared here, so null or an already deleted bus is ignored without
    // being read. The main bus is not in this list and so cannot be deleted this way.
    if (std::find(m_buses.begin(), m_buses.end(), bus) == m_buses.end()) return;
    AudioMixBus* main = MainBus();
    // Sources still playing into the bus move to the main bus first, while
    // the bus is still listed and sized by the mixer.
    alRerouteBus(bus, main);
    // A unique_lock, because it has to be released before the delete below.
    std::unique_lock lock(AudioBus_Lock());
    auto found = std::find(m_buses.begin(), m_buses.end(), bus);
    for (AudioEmitter* emitter : bus->Emitters()) {
        AudioEmitter_SetBus(emitter, main);
        if (std::find(main->Emitters().begin(), main->Emitters().end(), emitter) == main->Emitters().end())
            main->Emitters().push_back(emitter);
    }
    // Once unlisted, the bus can no longer be reached by ProcessBuses or FindBus.
    m_buses.erase(found);
    lock.unlock();
    // Its effects may end here; they never run again, so no lock is needed.
    delete bus;
}

AudioMixBus* AudioBusManager::FindBus(uint32_t id)
{
    if (m_main->Id() == id) return m_main.get();
    for (AudioMixBus* bus : m_buses) {
        if (bus->Id() == id) return bus;
    }
    return nullptr;
}

int32_t AudioBusManager::CreateEffect(int32_t type, const double* values)
{
    const AudioDeviceInfo info = AudioBus_CurrentDeviceInfo();
    std::shared_ptr<AudioEffect> effect = AudioEffect_Create(type, values, &info);
    if (!effect) return -1;
    const auto id = static_cast<int32_t>(effect->Id());
    m_effects[id] = std::move(effect);
    return id;
}

// Drops only the manager's reference; a bus slot that still holds the effect keeps it alive and
// running.
void AudioBusManager::DeleteEffect(int32_t id) { m_effects.erase(id); }

std::shared_ptr<AudioEffect> AudioBusManager::FindEffect(int32_t id) const
{
    auto found = m_effects.find(id);
    return found != m_effects.end() ? found->second : std::shared_ptr<AudioEffect>();
}

void AudioBusManager::UpdateEffectsForDevice(const AudioDeviceInfo& info)
{
    // An update may reallocate memory that Process reads, as the delay line does, so the mixer
    // must be kept out.
    std::lock_guard lock(AudioBus_Lock());
    for (auto& [id, effect] : m_effects) effect->DeviceUpdate(info);
}

void AudioBusManager::AssignEmitter(AudioEmitter* emitter, AudioMixBus* bus)
{
    if (emitter == nullptr || bus == nullptr || emitter->bus == bus) return;
    {
        std::lock_guard lock(AudioBus_Lock());
        // Leaving the old list and joining the new one happen under one lock, so the mixer never
        // finds the emitter in both or in neither. The old bus is read from the emitter, which is
        // why AudioEmitter_SetBus comes last.
        if (emitter->bus != nullptr) std::erase(emitter->bus->Emitters(), emitter);
        std::vector<AudioEmitter*>& list = bus->Emitters();
        if (std::find(list.begin(), list.end(), emitter) == list.end()) list.push_back(emitter);
    }
    AudioEmitter_SetBus(emitter, bus);
}

void AudioBusManager::PrepareBuffers(int32_t sourceChannels, int32_t outputChannels, int32_t frames)
{
    m_output.Resize(sourceChannels, frames);
    m_main->Buffer().Resize(outputChannels, frames);
    for (AudioMixBus* bus : m_buses) bus->Buffer().Resize(outputChannels, frames);
}

void AudioBusManager::ProcessBuses(float* output, int32_t outputChannels, int32_t frames)
{
    const size_t count = static_cast<size_t>(outputChannels) * static_cast<size_t>(frames);
    float* main = m_main->Buffer().Data();
    for (AudioMixBus* bus : m_buses) {
        bus->RunChain(false, outputChannels, frames);
        const float* samples = bus->Buffer().Data();
        for (size_t i = 0; i < count; ++i) main[i] += samples[i];
    }
    // Runs after every extra bus has been summed in, so the main effects act on the whole mix.
    m_main->RunChain(true, outputChannels, frames);
    // Adds to what the caller already has in output rather than overwriting it.
    for (size_t i = 0; i < count; ++i) output[i] += main[i];
}
