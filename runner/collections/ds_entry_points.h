// Maps and lists by plain index, for runner code, the compiled game and
// extensions, which reach them without going through built-ins.
//
// Entry points that check their index wrap it in a real value and run the
// built-ins' argument check on it, so their reports name the built-in that is
// running (or "Unknown Function"). Those marked "no check" trust the caller.
#pragma once

#include <cstdint>

class CDS_List;
class CDS_Map;
struct RValue;

// Null for an index outside the table or a free slot, without a report.
CDS_Map* DsMap_Get(int32_t map);
// Reports "Data structure with index does not exist." for a missing list.
CDS_List* DsList_Get(int32_t list);

// 1 when added, 0 when an equal key exists; a missing map is reported.
int32_t DsMap_Add(int32_t map, const RValue* key, const RValue* value);
// No check: a string key with a string, real or int64 value.
bool DsMap_AddString(int32_t map, const char* key, const char* value);
bool DsMap_AddDouble(int32_t map, const char* key, double value);
bool DsMap_AddInt64(int32_t map, const char* key, int64_t value);
// False, without a report, for a null key or a missing map; otherwise true,
// also when the key existed (and kept its value).
bool DsMap_AddBoolChecked(int32_t map, const char* key, bool value);
bool DsMap_AddRealChecked(int32_t map, const char* key, double value);
// A copy of the value under a text key; nothing, without a report, for a
// null key or a missing map. Safe on any thread (it takes the ds lock).
void DsMap_AddValue(int32_t map, const char* key, const RValue* value);
// ds_map_add_list with the key as a string and the list index as a real.
void DsMap_AddList(int32_t map, const char* key, int32_t list);
void DsMap_Clear(int32_t map);
// ds_map_destroy; a missing map does nothing and reports nothing.
void DsMap_DestroyIndex(int32_t map);

// One key-value pair of an event map: the value is text when text is not
// null, else the number.
struct DsMapPair {
    const char* key;
    double number;
    const char* text;
};

// A new map with 256 buckets made of n pairs, given as n triples of (key
// text, double, text or null) after the count. The first pair of a key wins.
// The map is complete before its slot is taken, under "DsMutex"; answers its
// index. Every asynchronous event hands game code such a map.
int32_t DsMap_CreateFromPairs(int32_t n, ...);
int32_t DsMap_CreateFromPairArray(const DsMapPair* pairs, int32_t n);
// The same from n keys and n values, each stored as a counted copy: a
// producer that makes many maps of one shape keeps its keys and shares them.
// Counted copies are not thread-safe: keys shared this way belong to one thread.
int32_t DsMap_CreateFromValues(const RValue* keys, const RValue* values, int32_t n);

// ds_list_create: the new list's index.
int32_t DsList_Create();
void DsList_AddInt64(int32_t list, int64_t value);
// Appends the map index as a real, marked as naming a map.
void DsList_AddMap(int32_t list, int32_t map);
void DsList_Clear(int32_t list);
