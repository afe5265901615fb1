// The parameter rows of every effect type, shared by the effects and by the
// script-side effect structs. Row 0 is always bypass.
#pragma once

#include <cstdint>
#include <span>

struct AudioParamDescriptor {
    const char* name;
    float minimum;
    float maximum;
    float defaultValue;
    uint32_t integer;
};

enum AudioEffectType : int32_t {
    AUDIO_EFFECT_BITCRUSHER = 0,
    AUDIO_EFFECT_DELAY = 1,
    AUDIO_EFFECT_GAIN = 2,
    AUDIO_EFFECT_HPF2 = 3,
    AUDIO_EFFECT_LPF2 = 4,
    AUDIO_EFFECT_REVERB1 = 5,
    AUDIO_EFFECT_TREMOLO = 6,
    AUDIO_EFFECT_PEAKEQ = 7,
    AUDIO_EFFECT_HISHELF = 8,
    AUDIO_EFFECT_LOSHELF = 9,
    AUDIO_EFFECT_EQ = 10,
    AUDIO_EFFECT_COMPRESSOR = 11,
    AUDIO_EFFECT_TYPE_COUNT = 12,
};

// Empty for a type outside 0..11.
std::span<const AudioParamDescriptor> AudioEffect_ParamTable(int32_t type);
// A row's clamping on the mixing side: above the maximum gives the maximum,
// not above the minimum (NaN too) the minimum; integer rows truncate.
float AudioParam_Clamp(const AudioParamDescriptor& row, float value);
// The row of a type by index, clamped as above.
float AudioEffect_ClampParam(int32_t type, int32_t index, float value);
// Clamped to 0..1, NaN to 0.
inline float AudioParam_Unit(float value) { return value > 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f); }
