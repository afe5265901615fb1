/*
 * Describes the parameters of each effect type as rows of name, minimum, maximum, default and a
 * whole-number flag. A type number selects a table and a parameter index selects a row in it. The
 * effect factory takes its defaults from the same rows, so their order is also the order of the
 * values an effect is built from.
 */
#include "runner/audio/bus/audio_effect_params.h"

#include <cfloat>
#include <cmath>
#include <cstddef>

namespace {

// Put first in every table, which makes index 0 bypass for each type.
constexpr AudioParamDescriptor kBypass = {"bypass", 0.0f, 1.0f, 0.0f, 1};

// Rows may not be reordered on their own, because the position is the parameter index.
const AudioParamDescriptor kBitcrusher[] = {kBypass,
                                            {"gain", 0.0f, FLT_MAX, 1.0f, 0},
                                            {"factor", 1.0f, 100.0f, 20.0f, 1},
                                            {"resolution", 2.0f, 16.0f, 8.0f, 1},
                                            {"mix", 0.0f, 1.0f, 0.8f, 0}};
const AudioParamDescriptor kDelay[] = {
    kBypass, {"time", 0.0f, 5.0f, 0.2f, 0}, {"feedback", 0.0f, 1.0f, 0.5f, 0}, {"mix", 0.0f, 1.0f, 0.35f, 0}};
const AudioParamDescriptor kGain[] = {kBypass, {"gain", 0.0f, FLT_MAX, 0.5f, 0}};
const AudioParamDescriptor kHpf2[] = {kBypass, {"cutoff", 10.0f, 20000.0f, 1500.0f, 0}, {"q", 1.0f, 100.0f, 1.5f, 0}};
const AudioParamDescriptor kLpf2[] = {kBypass, {"cutoff", 10.0f, 20000.0f, 500.0f, 0}, {"q", 1.0f, 100.0f, 1.5f, 0}};
const AudioParamDescriptor kReverb1[] = {
    kBypass, {"size", 0.0f, 1.0f, 0.7f, 0}, {"damp", 0.0f, 1.0f, 0.1f, 0}, {"mix", 0.0f, 1.0f, 0.35f, 0}};
const AudioParamDescriptor kTremolo[] = {kBypass,
                                         {"rate", 0.0f, 20.0f, 5.0f, 0},
                                         {"intensity", 0.0f, 1.0f, 1.0f, 0},
                                         {"offset", 0.0f, 1.0f, 0.0f, 0},
                                         {"shape", 0.0f, 4.0f, 0.0f, 1}};
// The lowest gain is just above zero, so asking for 0 gives 0.000001; the plain gain effect does
// allow 0. The two shelf tables do the same.
const AudioParamDescriptor kPeakEq[] = {kBypass,
                                        {"freq", 10.0f, 20000.0f, 1500.0f, 0},
                                        {"q", 1.0f, 100.0f, 1.0f, 0},
                                        {"gain", 0.000001f, FLT_MAX, 0.01f, 0}};
const AudioParamDescriptor kHiShelf[] = {kBypass,
                                         {"freq", 10.0f, 20000.0f, 5000.0f, 0},
                                         {"q", 1.0f, 100.0f, 1.0f, 0},
                                         {"gain", 0.000001f, FLT_MAX, 0.01f, 0}};
const AudioParamDescriptor kLoShelf[] = {kBypass,
                                         {"freq", 10.0f, 20000.0f, 500.0f, 0},
                                         {"q", 1.0f, 100.0f, 1.0f, 0},
                                         {"gain", 0.000001f, FLT_MAX, 0.01f, 0}};
const AudioParamDescriptor kEq[] = {kBypass};
const AudioParamDescriptor kCompressor[] = {kBypass,
                                            {"ingain", 0.0f, FLT_MAX, 1.0f, 0},
                                            {"threshold", 0.001f, 1.0f, 0.125f, 0},
                                            {"ratio", 1.0f, FLT_MAX, 4.0f, 0},
                                            {"attack", 0.001f, 0.1f, 0.05f, 0},
                                            {"release", 0.01f, 1.0f, 0.25f, 0},
                                            {"outgain", 0.0f, FLT_MAX, 1.0f, 0}};

// Indexed by type number, so the order must follow the type constants. A table left out at the end
// would become an empty span and make its type look unknown. The spans point at static arrays and
// stay valid throughout.
const std::span<const AudioParamDescriptor> kTables[AUDIO_EFFECT_TYPE_COUNT] = {
    kBitcrusher, kDelay, kGain, kHpf2, kLpf2, kReverb1, kTremolo, kPeakEq, kHiShelf, kLoShelf, kEq, kCompressor};

}  // namespace

std::span<const AudioParamDescriptor> AudioEffect_ParamTable(int32_t type)
{
    if (type < 0 || type >= AUDIO_EFFECT_TYPE_COUNT) return {};
    return kTables[type];
}

// Infinity ends at the maximum, and NaN, which fails both comparisons, at the minimum.
float AudioParam_Clamp(const AudioParamDescriptor& row, float value)
{
    if (value > row.maximum)
        value = row.maximum;
    else if (!(value > row.minimum))
        value = row.minimum;
    // Truncated after clamping: a resolution of 12.7 becomes 12. The whole-number rows have whole
    // limits, so the result stays in range.
    return row.integer != 0 ? std::trunc(value) : value;
}

float AudioEffect_ClampParam(int32_t type, int32_t index, float value)
{
    // Nothing is checked here: the type must be known and the index must lie within its table, or
    // the access runs outside the span.
    return AudioParam_Clamp(AudioEffect_ParamTable(type)[static_cast<size_t>(index)], value);
}
