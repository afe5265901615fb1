// ds_maps and ds_lists to JSON and back. Nested maps and lists travel
// through the nested marks of their containers.
#pragma once

#include <cstdint>
#include <string>

class CDS_Map;
struct json_object;
struct RValue;

// A JSON object of the map's entries in iteration order; a later key whose
// text equals an earlier one's replaces it.
json_object* DsMap_ToJsonObject(const CDS_Map* map);
// A new map of the JSON object's members (nested objects and arrays become
// marked maps and lists); its index.
int32_t DsMap_FromJsonObject(json_object* object);
// Adds the members to a map; keys already present keep their values.
void DsMap_FillFromJson(CDS_Map* map, json_object* object);
// A new list of the JSON array's elements; its index.
int32_t DsList_FromJsonArray(json_object* array);
// A JSON scalar as a data-structure value (raw storage): booleans become
// reals, integers the nearest real, strings decoded.
void JSON_ToDsValue(RValue* result, json_object* object);

// The map's JSON text in the spaced form; empty for no map.
std::string DsMap_ToJsonText(int32_t map);
// Fills the map of that index, or a new one when the index is negative:
// the new map's index, else -1 (also when the text holds no JSON object,
// and then nothing changes).
int32_t DsMap_FromJsonText(const char* text, int32_t map);
