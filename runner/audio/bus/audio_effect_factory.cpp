// The effect factory by type number: the object and its reference count in
// one allocation.
#include <cstddef>
#include <memory>

#include "runner/audio/bus/audio_effect.h"
#include "runner/audio/bus/audio_effect_params.h"
#include "runner/audio/bus/biquad_effects.h"
#include "runner/audio/bus/bitcrusher_effect.h"
#include "runner/audio/bus/compressor_effect.h"
#include "runner/audio/bus/delay_effect.h"
#include "runner/audio/bus/eq_effect.h"
#include "runner/audio/bus/reverb_effect.h"
#include "runner/audio/bus/tremolo_effect.h"

// The values must hold one entry per row of the type's table, in row order. An unknown type is
// caught by its empty table, before the values are touched.
std::shared_ptr<AudioEffect> AudioEffect_Create(int32_t type, const double* values, const AudioDeviceInfo* info)
{
    const auto rows = AudioEffect_ParamTable(type);
    if (rows.empty()) return {};
    // Without values every row takes its default.
    double defaults[8] = {};
    if (values == nullptr) {
        // The array has eight places and the longest table, the compressor's, has seven rows; a
        // table of more than eight would write past its end.
        for (size_t i = 0; i < rows.size(); ++i) defaults[i] = rows[i].defaultValue;
        // From here the values point into this call's stack, so a constructor has to copy what it
        // needs, as GainEffect does.
        values = defaults;
    }
    switch (type) {
    case AUDIO_EFFECT_BITCRUSHER: return std::make_shared<BitcrusherEffect>(values);
    case AUDIO_EFFECT_DELAY: return std::make_shared<DelayEffect>(values, info);
    // Without values this gives gain 0.5 from the table, unlike the default constructor of the bus
    // gain stage, which starts at 1.0.
    case AUDIO_EFFECT_GAIN: return std::make_shared<GainEffect>(values);
    case AUDIO_EFFECT_HPF2: return std::make_shared<HPF2Effect>(values, info);
    case AUDIO_EFFECT_LPF2: return std::make_shared<LPF2Effect>(values, info);
    case AUDIO_EFFECT_REVERB1: return std::make_shared<Reverb1Effect>(values);
    case AUDIO_EFFECT_TREMOLO: return std::make_shared<TremoloEffect>(values, info);
    case AUDIO_EFFECT_PEAKEQ: return std::make_shared<PeakEQEffect>(values, info);
    case AUDIO_EFFECT_HISHELF: return std::make_shared<HiShelfEffect>(values, info);
    case AUDIO_EFFECT_LOSHELF: return std::make_shared<LoShelfEffect>(values, info);
    case AUDIO_EFFECT_EQ: return std::make_shared<EQEffect>(values);
    case AUDIO_EFFECT_COMPRESSOR: return std::make_shared<CompressorEffect>(values, info);
    default: return {};
    }
}
