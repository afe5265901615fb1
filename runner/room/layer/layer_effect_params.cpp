/*
 * Turns a flat run of text records into an owned effect description. Records that pass the filter
 * are gathered into build entries first, because the size of a parameter is known only when its
 * run ends; the entries are then written out as exact arrays. Colours are unpacked to four floats
 * and join plain numbers in one float parameter, while texts keep a parameter of their own. The
 * result owns all its names and values, and its arrays are allocated in the forms
 * EffectParam_FreeValues deletes.
 */
#include "runner/room/layer/layer_effect_params.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/room/layer.h"

namespace {

// The extension is looked for anywhere in the value, not just at its end, and in lower case only.
bool LayerEffect_Kept(const LayerEffectParamRecord& record)
{
    return record.value != nullptr && std::strstr(record.value, ".png") == nullptr &&
           std::strstr(record.value, ".jpg") == nullptr;
}

// Null becomes an empty string here, so names and values made from records are never null.
char* LayerEffect_Duplicate(const char* text)
{
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    char* copy = new char[length + 1];
    if (length != 0) std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

int LayerEffect_HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One parameter gathered from a run of records.
struct LayerEffectParamBuild {
    const LayerEffectParamRecord* first = nullptr;
    std::vector<float> floats;
    std::vector<char*> texts;
};

}  // namespace

void LayerEffect_ParseColour(const char* text, float components[4])
{
    for (int i = 0; i < 4; ++i) components[i] = 0.0f;
    // The components are zeroed before this test, so a text that is not a colour still leaves
    // defined values.
    if (text == nullptr || text[0] != '#') return;
    uint32_t value = 0;
    // At most the 8 digits of a 32-bit colour; anything after them is ignored.
    for (int i = 1; i <= 8; ++i) {
        const int digit = LayerEffect_HexDigit(text[i]);
        if (digit < 0) break;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    // For "#FF8000" the value is 0xFF8000, and its bytes from the lowest up are 00, 80, FF and 00,
    // giving 0, about 0.502, 1 and 0. Digits left out count as leading zeros, so the last
    // component is 0 unless more than six are given.
    for (int i = 0; i < 4; ++i) components[i] = static_cast<float>((value >> (8 * i)) & 0xFF) / 255.0f;
}

CLayerEffectInfo* LayerEffectInfo_FromRecords(const char* effectName, const LayerEffectParamRecord* records,
                                              uint32_t count)
{
    auto* info = new CLayerEffectInfo();
    info->name = LayerEffect_Duplicate(effectName);
    info->singleLayerOnly = true;
    std::vector<LayerEffectParamBuild> params;
    for (uint32_t i = 0; i < count; ++i) {
        const LayerEffectParamRecord& record = records[i];
        // A record left out does not end a run: the next one kept is still compared with the last
        // parameter.
        if (!LayerEffect_Kept(record)) continue;
        // A name of its own starts the next parameter, and so does another
        // kind of value: a parameter never mixes texts and numbers.
        const bool text = record.type == LAYER_EFFECT_RECORD_TEXT;
        if (params.empty() || params.back().first->name != record.name ||
            (params.back().first->type == LAYER_EFFECT_RECORD_TEXT) != text)
            params.push_back(LayerEffectParamBuild{&record, {}, {}});
        LayerEffectParamBuild& param = params.back();
        if (text) {
            // This copy is the final one. Its pointer is moved into the parameter's array below,
            // so the vector must not free it.
            param.texts.push_back(LayerEffect_Duplicate(record.value));
        } else if (record.type == LAYER_EFFECT_RECORD_COLOUR) {
            float components[4];
            LayerEffect_ParseColour(record.value, components);
            // A colour adds four floats, so two colour records in one run make a count of 8.
            param.floats.insert(param.floats.end(), components, components + 4);
        } else {
            // Text that does not begin with a number gives 0, and anything after the number is
            // ignored.
            param.floats.push_back(static_cast<float>(std::strtod(record.value, nullptr)));
        }
    }
    info->paramCount = static_cast<int32_t>(params.size());
    info->params = params.empty() ? nullptr : new EffectParam[params.size()];
    for (size_t i = 0; i < params.size(); ++i) {
        EffectParam& param = info->params[i];
        param.name = LayerEffect_Duplicate(params[i].first->name);
        if (params[i].first->type == LAYER_EFFECT_RECORD_TEXT) {
            param.type = EFFECT_PARAM_STRING;
            param.count = static_cast<int32_t>(params[i].texts.size());
            auto* texts = new char*[params[i].texts.size()];
            for (size_t t = 0; t < params[i].texts.size(); ++t) texts[t] = params[i].texts[t];
            param.values = texts;
        } else {
            param.type = EFFECT_PARAM_FLOAT;
            param.count = static_cast<int32_t>(params[i].floats.size());
            // Held as 32-bit words, the way every numeric value array is freed.
            auto* words = new uint32_t[params[i].floats.size()];
            // The float bits are kept as they are, so 1.0 is stored as 0x3F800000 and not as the
            // integer 1.
            std::memcpy(words, params[i].floats.data(), params[i].floats.size() * 4);
            param.values = words;
        }
    }
    return info;
}
