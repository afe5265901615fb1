// Effect descriptions of layers: owned names, parameters and value arrays.
#include <cstring>

#include "runner/room/layer.h"

namespace {

char* LayerEffect_CopyText(const char* text)
{
    // Null stays null, so a copy keeps the difference between no text and an empty one.
    if (text == nullptr) return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

void* LayerEffect_CopyValues(const EffectParam& param)
{
    if (param.values == nullptr || param.count <= 0) return nullptr;
    const auto count = static_cast<size_t>(param.count);
    switch (param.type) {
    case EFFECT_PARAM_STRING: {
        auto* texts = new char*[count];
        // Each text is copied as well as the pointer array, so the source and the copy can be
        // freed independently.
        for (size_t i = 0; i < count; ++i) texts[i] = LayerEffect_CopyText(static_cast<char**>(param.values)[i]);
        return texts;
    }
    case EFFECT_PARAM_BOOL: {
        auto* bytes = new uint8_t[count];
        // Bools are held as one byte each, unlike the four-byte words of the default case.
        std::memcpy(bytes, param.values, count);
        return bytes;
    }
    default: {
        auto* words = new uint32_t[count];
        // The bits are copied without conversion, so floats and integers can both go through the
        // word array.
        std::memcpy(words, param.values, count * 4);
        return words;
    }
    }
}

}  // namespace

// The type decides how the array is deleted and must match the one it was allocated under, so type
// and count may not change while values are held.
void EffectParam_FreeValues(EffectParam* param)
{
    if (param->values == nullptr) return;
    switch (param->type) {
    case EFFECT_PARAM_STRING:
        for (int32_t i = 0; i < param->count; ++i) delete[] static_cast<char**>(param->values)[i];
        delete[] static_cast<char**>(param->values);
        break;
    case EFFECT_PARAM_BOOL: delete[] static_cast<uint8_t*>(param->values); break;
    default: delete[] static_cast<uint32_t*>(param->values); break;
    }
    // Clearing both fields makes a second call harmless: it returns at the null test.
    param->values = nullptr;
    param->count = 0;
}

// Makes a deep copy that shares no memory with the source. It must be released with
// LayerEffectInfo_Free, and a null source gives null.
CLayerEffectInfo* LayerEffectInfo_Copy(const CLayerEffectInfo* source)
{
    if (source == nullptr) return nullptr;
    auto* copy = new CLayerEffectInfo();
    copy->name = LayerEffect_CopyText(source->name);
    copy->singleLayerOnly = source->singleLayerOnly;
    copy->paramCount = source->paramCount;
    if (source->paramCount > 0) {
        copy->params = new EffectParam[static_cast<size_t>(source->paramCount)];
        for (int32_t i = 0; i < source->paramCount; ++i) {
            const EffectParam& from = source->params[i];
            EffectParam& to = copy->params[i];
            to.name = LayerEffect_CopyText(from.name);
            to.type = from.type;
            to.count = from.count;
            to.values = LayerEffect_CopyValues(from);
        }
    }
    return copy;
}

void LayerEffectInfo_Free(CLayerEffectInfo* info)
{
    if (info == nullptr) return;
    // Names and values are reached through the params array, so they have to be freed before it.
    for (int32_t i = 0; i < info->paramCount; ++i) {
        delete[] info->params[i].name;
        EffectParam_FreeValues(&info->params[i]);
    }
    delete[] info->params;
    delete[] info->name;
    delete info;
}
