// Buses as game code holds them: a collectable struct per mixing bus, with
// "bypass", "gain" and an "effects" array of eight effect structs. The main
// bus's struct lives for the whole run; freeing another deletes its bus.
#pragma once

#include <cstdint>
#include <span>

#include "runner/audio/bus/audio_effect_params.h"
#include "runner/core/object/object_base.h"

class AudioEffectStruct;

class AudioBusStruct final : public OVObjectBase {
public:
    static constexpr int32_t kSlots = 8;

    explicit AudioBusStruct(uint32_t busId);

    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;
    // Deletes the mixing bus and leaves the registry (main thread).
    void PreFree() override;

    AudioEffectStruct* GetEffect(int32_t slot) const;
    // The slot's old instance goes; e (or null) takes the slot with a fresh
    // instance of its own. Slots 8 and above are ignored.
    void SetEffect(int32_t slot, AudioEffectStruct* e);
    // Clamped to the row, stored (bypass floored) and given to the bus.
    void SetParam(int32_t index, float value);
    const double* GetParams() const { return params; }

    uint32_t busId;
    double params[2] = {0.0, 1.0};
    AudioEffectStruct* effects[kSlots] = {};

private:
    bool m_released = false;
    // The bus manager the id belongs to.
    uint32_t m_generation;
};

// Bypass, then gain.
std::span<const AudioParamDescriptor> AudioBus_GetParamTable();
// A struct for a new mixing bus, entered in the registry; null without audio.
AudioBusStruct* AudioBusStruct_Create();
// The main bus's struct, or null while there is no audio.
AudioBusStruct* AudioBusStruct_Main();
AudioBusStruct* AudioBusStruct_Find(uint32_t busId);
// Forgets the prototype, the main struct and the registry (the collector
// has freed them).
void AudioBusStructs_Reset();
