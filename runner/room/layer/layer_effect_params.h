// Effect parameters as a room's layer data stores them: one record per value,
// written as text; consecutive records of one name are one parameter's components.
#pragma once

#include <cstdint>

struct CLayerEffectInfo;

enum LayerEffectRecordType : uint32_t {
    LAYER_EFFECT_RECORD_NUMBER = 0,
    LAYER_EFFECT_RECORD_COLOUR = 1,
    LAYER_EFFECT_RECORD_TEXT = 2,
};

struct LayerEffectParamRecord {
    uint32_t type = LAYER_EFFECT_RECORD_NUMBER;
    const char* name = nullptr;
    const char* value = nullptr;  // null: no value
};

// A new effect description (singleLayerOnly set) from the records; records
// without a value and image file names are left out.
CLayerEffectInfo* LayerEffectInfo_FromRecords(const char* effectName, const LayerEffectParamRecord* records,
                                              uint32_t count);
// "#" and up to 8 hexadecimal digits as four components, lowest byte first,
// each / 255; missing digits and texts without "#" give zeros.
void LayerEffect_ParseColour(const char* text, float components[4]);
