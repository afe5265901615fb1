#include "runner/json/json_ds.h"

#include <cmath>
#include <cstdint>
#include <json-c/json.h>
#include <string>

#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value_text.h"
#include "runner/json/json_convert.h"
#include "runner/json/json_visit.h"

namespace {

// A real that names a structure, carrying the nested mark.
RValue MarkedIndex(int32_t index, uint32_t mark)
{
    RValue value;
    RValue_InitReal(&value, index);
    value.kind |= mark;
    return value;
}

// A member or element as a data-structure value; nested objects and arrays
// become new maps and lists.
void ToStoredValue(RValue* result, json_object* object)
{
    switch (json_object_get_type(object)) {
    case json_type_object: *result = MarkedIndex(DsMap_FromJsonObject(object), DS_MARK_MAP); break;
    case json_type_array: *result = MarkedIndex(DsList_FromJsonArray(object), DS_MARK_LIST); break;
    default: JSON_ToDsValue(result, object); break;
    }
}

// The member name of a map key: a string's text, else the key's text form.
std::string KeyText(const RValue* key)
{
    if (RValue_Kind(key) == VALUE_STRING) return RValue_GetStringOrEmpty(key);
    char* base = nullptr;
    char* cursor = nullptr;
    int32_t capacity = 0;
    RValue_AppendString(&cursor, &base, &capacity, key);
    std::string text(base);
    MM_Free(base);
    return text;
}

}  // namespace

json_object* DsMap_ToJsonObject(const CDS_Map* map)
{
    DsLockScope lock;
    // Marked while it is converted: met again inside itself, it is null there.
    JsonVisitScope visit(map);
    JsonTreeHolder json(json_object_new_object());
    map->ForEach([&](const DsMapEntry& entry) {
        const std::string name = KeyText(&entry.key);
        json_object_object_add(json.get(), name.c_str(), JSON_FromRValue(name.c_str(), &entry.value));
    });
    return json.release();
}

void DsMap_FillFromJson(CDS_Map* map, json_object* object)
{
    json_object_object_foreach(object, name, member)
    {
        RValue key;
        RValue_InitString(&key, name);
        RValue value;
        RValue_InitUndefined(&value);
        if (member != nullptr) ToStoredValue(&value, member);
        // Add keeps an existing key's value; a value it refuses names a
        // structure that nothing else holds.
        if (!map->Add(&key, &value)) DsValue_DestroyNested(&value);
        RValue_Release(&key);
        RValue_Release(&value);
    }
}

int32_t DsMap_FromJsonObject(json_object* object)
{
    DsLockScope lock;
    auto* map = new CDS_Map();
    DsMap_FillFromJson(map, object);
    const int32_t index = DsSlotTable_Reserve(&g_DsMaps);
    g_DsMaps.slots[index] = map;
    return index;
}

int32_t DsList_FromJsonArray(json_object* array)
{
    DsLockScope lock;
    auto* list = new CDS_List();
    const auto length = static_cast<int32_t>(json_object_array_length(array));
    for (int32_t i = 0; i < length; ++i) {
        json_object* element = json_object_array_get_idx(array, i);
        RValue value;
        RValue_InitUndefined(&value);
        if (element != nullptr) ToStoredValue(&value, element);
        list->Add(&value);
        RValue_Release(&value);
    }
    // The slot is taken once filled, as for maps: nested structures number first.
    const int32_t index = DsList_AllocSlot();
    g_DsLists.slots[index] = list;
    return index;
}

void JSON_ToDsValue(RValue* result, json_object* object)
{
    switch (json_object_get_type(object)) {
    case json_type_boolean: RValue_InitReal(result, json_object_get_boolean(object) != 0 ? 1.0 : 0.0); break;
    case json_type_double: RValue_InitReal(result, json_object_get_double(object)); break;
    // Every integer up to 2^53 is exact as a real; larger ones become the nearest real.
    case json_type_int: RValue_InitReal(result, static_cast<double>(json_object_get_int64(object))); break;
    case json_type_string:
        JSON_StringToRValue(result, json_object_get_string(object), json_object_get_string_len(object), false);
        break;
    default: RValue_InitUndefined(result); break;
    }
}

std::string DsMap_ToJsonText(int32_t map)
{
    DsLockScope lock;
    const CDS_Map* source = DsMap_Slot(map);
    if (source == nullptr) return {};
    json_object* json = DsMap_ToJsonObject(source);
    std::string text = json_object_to_json_string(json);
    json_object_put(json);
    return text;
}

int32_t DsMap_FromJsonText(const char* text, int32_t map)
{
    json_object* parsed = json_tokener_parse(text);
    if (parsed == nullptr || !json_object_is_type(parsed, json_type_object)) {
        json_object_put(parsed);
        return -1;
    }
    DsLockScope lock;
    // A new map gives its index; filling one the caller names gives -1.
    int32_t index = -1;
    if (map < 0) {
        index = DsMap_FromJsonObject(parsed);
    } else if (CDS_Map* target = DsMap_Slot(map)) {
        DsMap_FillFromJson(target, parsed);
    }
    json_object_put(parsed);
    return index;
}
