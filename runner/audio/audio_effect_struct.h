// Effects as game code holds them: a collectable struct per effect it made,
// keeping the parameter values as the script sees them. Every bus slot the
// struct is put in gets a mixing-side instance of its own, built from those
// values; a later property write is clamped, stored and forwarded to every
// instance the struct has built.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "runner/audio/bus/audio_effect_params.h"
#include "runner/core/object/object_base.h"

class AudioEffectStruct : public OVObjectBase {
public:
    explicit AudioEffectStruct(int32_t type);

    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;
    // Removes the struct's instances from the effect table (main thread).
    void PreFree() override;

    // A new mixing-side instance from the params; its effect id, or -1.
    virtual int32_t CreateDSPInstance();
    // Only an id the struct built is removed.
    void RemoveDSPInstance(int32_t id);
    // Clamps (integer rows floored), stores and forwards to every instance.
    virtual void SetParam(int32_t index, float value);
    std::span<const AudioParamDescriptor> GetParamTable() const { return AudioEffect_ParamTable(type); }

    int32_t type;
    std::vector<double> params;
    std::vector<int32_t> instances;

private:
    // The bus manager the instance ids belong to.
    uint32_t m_generation;
};

class EQEffectStruct final : public AudioEffectStruct {
public:
    static constexpr int32_t kBands = 8;

    EQEffectStruct();
    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    void PreFree() override;
    // The EQ instance, then an instance of each band handed to it.
    int32_t CreateDSPInstance() override;

    // locut, loshelf, eq1..eq4, hishelf, hicut.
    AudioEffectStruct* bands[kBands] = {};
};

// The struct of type 0..11, its parameters read from the struct p by row
// name (the row defaults for what p lacks, or when p is null); null for
// another type.
AudioEffectStruct* AudioEffectStruct_Create(int32_t type, OVObjectBase* p);
// Forgets the classes' shared prototypes (the collector has freed them).
void AudioEffectStructs_Reset();
