// What the collector thread leaves for the main thread: value cells to recycle,
// string and array values to release, and array owners to delete later.
#pragma once

#include <cstdint>

struct RValue;
class GCArrayThing;

struct GCDecRefList {
    RValue* cellHead = nullptr;  // freed cells, linked through their payloads
    RValue* cellTail = nullptr;
    int32_t cellCount = 0;
    RValue** values = nullptr;       // deferred releases
    uint8_t* valueIsCell = nullptr;  // 1: the value is a cell to recycle after its release
    int32_t valueCapacity = 0;
    int32_t valueCount = 0;
    GCArrayThing** arrays = nullptr;  // owners whose element storage the deferred values point into
    int32_t arrayCapacity = 0;
    int32_t arrayCount = 0;
};

// Appends a deferred release; returns the new count.
int32_t DecRefList_Add(GCDecRefList* list, RValue* value, uint8_t isCell);
void DecRefList_AddArray(GCDecRefList* list, GCArrayThing* owner);
void DecRefList_AddCell(GCDecRefList* list, RValue* cell);
