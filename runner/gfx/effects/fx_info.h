// Effect descriptions: what an effect is called, whether a shader (a filter)
// or a script (an effect) drives it, and its parameters with their types and
// default, minimum and maximum values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum FXKind : int32_t {
    FX_KIND_NONE = 0,
    FX_KIND_FILTER = 1,  // shader-driven
    FX_KIND_EFFECT = 2,  // script-driven
};

enum FXParamType : int32_t {
    FX_PARAM_NONE = 0,
    FX_PARAM_FLOAT = 1,
    FX_PARAM_INT = 2,
    FX_PARAM_BOOL = 3,
    FX_PARAM_SAMPLER = 4,
};

struct FX_Param {
    std::string name;
    std::string displayName;
    float timeModulation = 0.0f;
    int32_t type = FX_PARAM_NONE;
    int32_t elements = 0;
    int32_t arraySize = 0;  // 0: not an array
    // ValueCount() values each: floats as floats, ints as int32s and bools as
    // 0 or 1 (all held as doubles); a sampler's defaults are texts.
    std::vector<double> defaults;
    std::vector<double> minimums;  // floats and ints only
    std::vector<double> maximums;
    std::vector<std::string> samplerDefaults;
    bool repeat = false;  // sampler options
    bool filter = false;

    int32_t ValueCount() const { return elements * (arraySize > 1 ? arraySize : 1); }
};

struct FX_Info {
    std::string name;
    bool hasName = false;
    std::string displayName;
    std::string shaderOrScript;  // the filter's shader or the effect's script
    int32_t kind = FX_KIND_NONE;
    std::vector<FX_Param> parameters;
};

// Fills the record from its JSON description. Text that does not parse is
// reported ("JSON parse error") and leaves the record empty, as does a
// description that is no object. storedName names the record where the text
// has no "name" of its own.
void FX_ParseInfo(FX_Info* record, const char* text, const char* storedName);
