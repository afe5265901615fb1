// Curves, colours and message texts of keys. A number or colour written to a
// key drops its curve; a curve written keeps the value, which evaluation then
// no longer takes.
#include "runner/sequence/sequence_key_value_properties.h"

#include <cstdint>
#include <vector>

#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/sequence_keys.h"
#include "runner/sequence/sequence_property_support.h"

namespace {

void KvSetReal(RValue& result, double value)
{
    RValue_Release(&result);
    RValue_InitReal(&result, value);
}

void KvDropCurve(CCurveKeyBase* key)
{
    key->m_curveIndex = -1;
    key->m_embeddedFlag = 0;
    key->m_pEmbeddedCurve = nullptr;
}

// The elements of an array value, or null (count 0) when the value has none.
const RValue* KvArrayItems(const RValue* value, int32_t* count)
{
    const RefArray* array = value->arr;
    *count = array->m_length;
    return array->m_pItems;
}

// A colour channel of 0..1 as its byte: scaled, truncated toward zero and cut
// to its low 8 bits, so values outside 0..1 wrap rather than clamp.
uint32_t KvChannelByte(const RValue* value)
{
    return static_cast<uint32_t>(Real_TruncateToInt32(RValue_ToReal(value) * 255.0)) & 0xFFu;
}

const char* KvMessageText(const CMessageEventKey* key, int32_t i)
{
    return key->m_messages[i] != nullptr ? key->m_messages[i] : "";
}

}  // namespace

// The key's own embedded curve first, then the one its index names; -1 for none.
void TrackKey_GetCurve(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    const auto* key = reinterpret_cast<const CCurveKeyBase*>(self);
    CAnimCurve* curve = key->m_embeddedFlag != 0 ? key->m_pEmbeddedCurve : nullptr;
    if (curve == nullptr) curve = key->NamedCurve();
    if (curve == nullptr) {
        KvSetReal(result, -1.0);
        return;
    }
    RValue_Release(&result);
    RValue_InitObject(&result, curve);
}

// A curve object in the curve table is named by its index; one outside the
// table becomes the key's own. A number must name a curve of the table.
void TrackKey_SetCurve(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    auto* key = reinterpret_cast<CCurveKeyBase*>(self);
    CAnimCurve* curve = SequenceProperty_ObjectOfKind<CAnimCurve>(&args[0], OBJECT_KIND_ANIMCURVE);
    if (curve != nullptr) {
        const int32_t index = AnimCurveTable_Contains(curve) ? curve->m_index : -1;
        key->m_curveIndex = index;
        key->m_embeddedFlag = index == -1 ? 1 : 0;
        key->m_pEmbeddedCurve = index == -1 ? curve : nullptr;
        GC_WriteBarrier(key, curve);
        return;
    }
    curve = AnimCurve_Get(&g_AnimCurveTable, RValue_ToInt32(&args[0]));
    if (curve == nullptr) {
        Error_Show("Invalid curve passed to curve property of keyframe channel");
        return;
    }
    key->m_curveIndex = curve->m_index;
    key->m_embeddedFlag = 0;
    key->m_pEmbeddedCurve = nullptr;
    GC_WriteBarrier(key, curve);
}

void TrackKey_GetColour(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const uint32_t colour = reinterpret_cast<const CColorTrackKey*>(self)->m_colour;
    const double channels[4] = {
        static_cast<double>(colour >> 24) / 255.0,
        static_cast<double>(colour & 0xFFu) / 255.0,
        static_cast<double>((colour >> 8) & 0xFFu) / 255.0,
        static_cast<double>((colour >> 16) & 0xFFu) / 255.0,
    };
    const int64_t index = SequenceProperty_Index(argc, args, 0);
    if (index == ARRAY_INDEX_NO_INDEX) {
        RValue* items = SequenceProperty_NewArray(&result, 4);
        for (int32_t i = 0; i < 4; ++i) RValue_InitReal(&items[i], channels[i]);
        return;
    }
    const auto at = static_cast<uint32_t>(index);
    if (at >= 4) {
        Error_Show("trying to access index %d from an array with 4 elements", static_cast<int32_t>(at));
        return;
    }
    KvSetReal(result, channels[at]);
}

// A number is taken as the word 0xAABBGGRR itself; an array must hold
// exactly [alpha, red, green, blue].
void TrackKey_SetColour(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    auto* key = reinterpret_cast<CColorTrackKey*>(self);
    if (RValue_Kind(&args[0]) != VALUE_ARRAY) {
        key->m_colour = static_cast<uint32_t>(RValue_ToInt32(&args[0]));
        KvDropCurve(key);
        return;
    }
    int32_t count = 0;
    const RValue* items = args[0].arr != nullptr ? KvArrayItems(&args[0], &count) : nullptr;
    if (items == nullptr || count != 4) {
        Error_Show("Invalid array passed to color property");
        return;
    }
    key->m_colour = KvChannelByte(&items[1]) | KvChannelByte(&items[2]) << 8 | KvChannelByte(&items[3]) << 16 |
                    KvChannelByte(&items[0]) << 24;
    KvDropCurve(key);
}

void TrackKey_GetEvents(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const auto* key = reinterpret_cast<const CMessageEventKey*>(self);
    const int64_t index = SequenceProperty_Index(argc, args, 0);
    if (index == ARRAY_INDEX_NO_INDEX) {
        RValue* items = SequenceProperty_NewArray(&result, key->m_messageCount);
        for (int32_t i = 0; i < key->m_messageCount; ++i) RValue_InitString(&items[i], KvMessageText(key, i));
        return;
    }
    const int32_t at = static_cast<int32_t>(index);
    if (at < 0 || at >= key->m_messageCount) {
        Error_Show("Trying to access entry %d in an array with %d elements", at, key->m_messageCount);
        return;
    }
    RValue_Release(&result);
    RValue_InitString(&result, KvMessageText(key, at));
}

// Only the whole list is replaced, and only when every entry is a string.
void TrackKey_SetEvents(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    if (SequenceProperty_Index(argc, args, 1) != ARRAY_INDEX_NO_INDEX) {
        Error_Show("Can't currently set an individual element of the events property");
        return;
    }
    if (RValue_Kind(&args[0]) != VALUE_ARRAY || args[0].arr == nullptr) return;
    int32_t count = 0;
    const RValue* items = KvArrayItems(&args[0], &count);
    if (count > 0 && items == nullptr) {
        Error_Show("Invalid array passed to events property");
        return;
    }
    std::vector<const char*> texts;
    texts.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) {
        if (RValue_Kind(&items[i]) != VALUE_STRING || items[i].str == nullptr) {
            Error_Show("Entry %d in array passed to events property is not a string", i);
            return;
        }
        const char* text = items[i].str->Text();
        texts.push_back(text != nullptr ? text : "");
    }
    reinterpret_cast<CMessageEventKey*>(self)->SetMessages(texts.data(), static_cast<int32_t>(texts.size()));
}
