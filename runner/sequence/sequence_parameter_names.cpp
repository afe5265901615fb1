// The names that make a track drive a parameter. Several numbers have two
// spellings; image_angle and image_blend drive rotation and the multiplied
// colour as "rotation" and "blend_multiply" do.
#include "runner/sequence/sequence_parameter_names.h"

#include "runner/sequence/sequence_track.h"

namespace {

struct ParameterName {
    const char* name;
    int32_t number;
};

// Searched in order; the first equal name decides.
constexpr ParameterName kParameterNames[] = {
    {"position", 14},
    {"scale", 15},
    {"gain", 5},
    {"pitch", 6},
    {"falloff", 7},
    {"rotation", 8},
    {"blend_add", 9},
    {"blend_multiply", 10},
    {"mask", 12},
    {"subject", 13},
    {"origin", 16},
    {"image_speed", 17},
    {"image_index", 18},
    {"image_angle", 8},
    {"image_blend", 10},
    {"frameSize", 20},
    {"characterSpacing", 21},
    {"lineSpacing", 22},
    {"paragraphSpacing", 23},
    {"frame_size", 20},
    {"character_spacing", 21},
    {"line_spacing", 22},
    {"paragraph_spacing", 23},
    {"texteffect_thickness", 24},
    {"texteffect_coreColour", 25},
    {"texteffect_glowStart", 26},
    {"texteffect_glowEnd", 27},
    {"texteffect_glowColour", 28},
    {"texteffect_outlineDist", 29},
    {"texteffect_outlineColour", 30},
    {"textEffect_shadowSoftness", 31},
    {"textEffect_shadowOffset", 32},
    {"textEffect_shadowColour", 33},
    {"audioEffect_bus", 34},
    {"audioEffect_bitcrusher", 35},
    {"audioEffect_compressor", 36},
    {"audioEffect_delay", 37},
    {"audioEffect_gain", 38},
    {"audioEffect_hishelf", 39},
    {"audioEffect_hpf2", 40},
    {"audioEffect_loshelf", 41},
    {"audioEffect_lpf2", 42},
    {"audioEffect_peakeq", 43},
    {"audioEffect_reverb1", 44},
    {"audioEffect_tremolo", 45},
};

// Only ASCII letters fold, whatever the locale.
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (FoldCase(*a) != FoldCase(*b)) return false;
    return *a == *b;
}

}  // namespace

int32_t SequenceTrack_ParameterNumber(const char* name)
{
    if (name == nullptr) return 0;
    for (const ParameterName& entry : kParameterNames)
        if (EqualIgnoringCase(name, entry.name)) return entry.number;
    return 0;
}

void SequenceTrack_ParameterFromName(CSequenceBaseTrack* track)
{
    track->m_subType = SequenceTrack_ParameterNumber(track->m_pName);
}
