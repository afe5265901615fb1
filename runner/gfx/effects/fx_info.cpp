/*
 * Parses the JSON text of a filter or effect description into an FX_Info record. FX_ParseInfo
 * converts the JSON into a runtime object, reads the name and kind from it, and passes each entry
 * of "parameters" to ReadParam, which reads the type and sizes first because the conversion of
 * defaults and limits depends on them. The small member readers treat missing and unset members
 * alike, so incomplete descriptions still give a usable record.
 */
#include "runner/gfx/effects/fx_info.h"

#include <algorithm>
#include <cstring>
#include <json-c/json.h>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/held_value.h"
#include "runner/json/json_convert.h"

namespace {

const RValue* MemberOf(const RValue* object, const char* name)
{
    // The result points into the object and is valid only while that object lives; FX_ParseInfo
    // holds the whole description for that reason.
    if (RValue_Kind(object) != VALUE_OBJECT || object->obj == nullptr) return nullptr;
    const RValue* member = OVObjectBase_FindMember(object->obj, name);
    return member != nullptr && RValue_Kind(member) != VALUE_UNSET ? member : nullptr;
}

bool TextMember(const RValue* object, const char* name, std::string* out)
{
    const RValue* member = MemberOf(object, name);
    // On failure out is left alone, so the caller's earlier value acts as the default.
    if (member == nullptr || RValue_Kind(member) != VALUE_STRING) return false;
    *out = RValue_GetStringOrEmpty(member);
    return true;
}

int32_t IntMember(const RValue* object, const char* name, int32_t fallback)
{
    const RValue* member = MemberOf(object, name);
    // Strings are not parsed as numbers: "3" in quotes gives the fallback, a bare 3 gives 3.
    if (member == nullptr || RValue_Kind(member) == VALUE_STRING || RValue_Kind(member) == VALUE_UNDEFINED)
        return fallback;
    return RValue_ToInt32(member);
}

int32_t ParamTypeOf(const std::string& text)
{
    if (text == "float") return FX_PARAM_FLOAT;
    if (text == "int") return FX_PARAM_INT;
    if (text == "bool") return FX_PARAM_BOOL;
    if (text == "sampler") return FX_PARAM_SAMPLER;
    // The match is case-sensitive, and a missing type arrives as empty text and also ends here.
    return FX_PARAM_NONE;
}

// One value converted as the parameter's type stores it.
double StoredNumber(int32_t type, const RValue* value)
{
    switch (type) {
    // Rounded to float precision first, so 0.1 is kept as the nearest float, although the vector
    // holds doubles.
    case FX_PARAM_FLOAT: return static_cast<float>(RValue_ToReal(value));
    case FX_PARAM_INT: return RValue_ToInt32(value);
    case FX_PARAM_BOOL: return RValue_ToBool(value) ? 1.0 : 0.0;
    default: return 0.0;
    }
}

// The values of an array member (the first count of them, the rest zero) or
// of a scalar one, which counts only for a single, non-array value.
bool ReadNumbers(const FX_Param& param, const RValue* member, std::vector<double>* out)
{
    if (member == nullptr) return false;
    const int32_t count = param.ValueCount();
    if (RValue_Kind(member) == VALUE_ARRAY) {
        // The size comes from the description, not from the array given: with a count of 3, [1, 2]
        // becomes 1, 2, 0 and [1, 2, 3, 4] loses its last value.
        out->assign(std::max(count, 0), 0.0);
        const int32_t given = std::min(count, member->arr != nullptr ? member->arr->m_length : 0);
        for (int32_t i = 0; i < given; ++i) (*out)[i] = StoredNumber(param.type, &member->arr->m_pItems[i]);
        return true;
    }
    // A scalar needs "elements" to be exactly 1. When that field is missing it reads as 0, the
    // scalar is refused, and out stays empty.
    if (param.elements != 1 || param.arraySize != 0) return false;
    out->assign(1, StoredNumber(param.type, member));
    return true;
}

void ReadTexts(const FX_Param& param, const RValue* member, std::vector<std::string>* out)
{
    if (member == nullptr) return;
    const int32_t count = param.ValueCount();
    if (RValue_Kind(member) == VALUE_ARRAY) {
        out->assign(std::max(count, 0), std::string());
        const int32_t given = std::min(count, member->arr != nullptr ? member->arr->m_length : 0);
        for (int32_t i = 0; i < given; ++i) (*out)[i] = RValue_GetStringOrEmpty(&member->arr->m_pItems[i]);
    } else if (param.elements == 1 && param.arraySize == 0) {
        out->assign(1, RValue_GetStringOrEmpty(member));
    }
}

void ReadOptions(FX_Param* param, const std::string& options)
{
    size_t start = 0;
    while (start <= options.size()) {
        // A failed find returns the largest size_t, which the minimum cuts to the text's length.
        // For "repeat|filter" the tokens end at 6 and 13, and start then becomes 14, past the
        // size, which ends the loop. Tokens are not trimmed, so spaces around a bar prevent a
        // match.
        const size_t bar = std::min(options.find('|', start), options.size());
        const std::string token = options.substr(start, bar - start);
        if (token == "repeat") param->repeat = true;
        if (token == "filter") param->filter = true;
        start = bar + 1;
    }
}

bool ReadParam(const RValue* element, FX_Param* param)
{
    // Only an element that is not an object is refused; one with an unknown type is still kept,
    // with type FX_PARAM_NONE.
    if (RValue_Kind(element) != VALUE_OBJECT || element->obj == nullptr) return false;
    TextMember(element, "name", &param->name);
    TextMember(element, "displayname", &param->displayName);
    std::string type;
    TextMember(element, "type", &type);
    param->type = ParamTypeOf(type);
    if (const RValue* modulation = MemberOf(element, "convertValueToTimeModulated"))
        param->timeModulation = static_cast<float>(RValue_ToReal(modulation));
    param->elements = IntMember(element, "elements", 0);
    param->arraySize = IntMember(element, "arraysize", 0);
    const RValue* defaults = MemberOf(element, "defaults");
    // The plural key wins when both are present.
    if (defaults == nullptr) defaults = MemberOf(element, "default");
    if (param->type == FX_PARAM_SAMPLER) {
        ReadTexts(*param, defaults, &param->samplerDefaults);
        std::string options;
        if (TextMember(element, "options", &options)) ReadOptions(param, options);
    } else {
        ReadNumbers(*param, defaults, &param->defaults);
        if (param->type == FX_PARAM_FLOAT || param->type == FX_PARAM_INT) {
            ReadNumbers(*param, MemberOf(element, "min"), &param->minimums);
            ReadNumbers(*param, MemberOf(element, "max"), &param->maximums);
        }
    }
    return true;
}

}  // namespace

void FX_ParseInfo(FX_Info* record, const char* text, const char* storedName)
{
    *record = FX_Info{};
    json_object* tree = JSON_ParseText(text != nullptr ? text : "");
    if (tree == nullptr) {
        Error_Show("JSON parse error");
        // The record has already been reset, so a failed parse leaves it blank, not with old
        // contents.
        return;
    }
    HeldValue description;
    JSON_ToRValue(description.get(), "", tree);
    // The tree is released once converted; everything below reads the held value.
    json_object_put(tree);
    if (RValue_Kind(description.get()) != VALUE_OBJECT) return;
    // The name must be settled before the type is handled, as the asset name is built from it: a
    // filter called "blur" looks for the shader "blur_shader", an effect for a script called
    // "blur".
    record->hasName = TextMember(description.get(), "name", &record->name);
    if (!record->hasName && storedName != nullptr) record->name = storedName;
    TextMember(description.get(), "displayname", &record->displayName);
    std::string type;
    TextMember(description.get(), "type", &type);
    if (type == "filter") {
        record->kind = FX_KIND_FILTER;
        record->shaderOrScript = record->name + "_shader";
    } else if (type == "effect") {
        record->kind = FX_KIND_EFFECT;
        record->shaderOrScript = record->name;
    }
    const RValue* parameters = MemberOf(description.get(), "parameters");
    if (parameters == nullptr || RValue_Kind(parameters) != VALUE_ARRAY || parameters->arr == nullptr) return;
    for (int32_t i = 0; i < parameters->arr->m_length; ++i) {
        FX_Param param;
        // A malformed entry is reported and skipped, so later parameters move up one index.
        if (ReadParam(&parameters->arr->m_pItems[i], &param))
            record->parameters.push_back(std::move(param));
        else
            g_DebugConsole->Output("Malformed parameter in filter/effect %s\n", record->name.c_str());
    }
}
