/*
 * Builds, for each event type and subtype, the ascending list of objects that have that event, so
 * that readers need not search every object's map. A rebuild sorts the records by index, zeroes
 * the type's counts and refills its cells from each object's own event map; inherited events must
 * therefore be in those maps beforehand. Events without code are left out, except alarms.
 * Collision events are not listed by this pass but left to CreateColPairs. Readers get a pointer
 * straight into a cell, valid only until the next rebuild or free.
 */
#include "runner/instance/object/object_event_lists.h"

#include <algorithm>

#include "runner/core/memory/memory_manager.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists_internal.h"
#include "runner/instance/object/object_table.h"

namespace {

// A cell keeps its storage across rebuilds; the counts live apart so that a
// type's cells can be emptied in one sweep.
struct EventListCell {
    int32_t* objects;
    // Entries allocated, not entries in use; 0 goes with a null pointer, the state static storage
    // starts in.
    int32_t capacity;
};
constexpr int32_t kGrowth = 5;

EventListCell s_cells[EVENT_LIST_TYPE_COUNT][EVENT_LIST_SUBTYPE_COUNT];
int32_t s_counts[EVENT_LIST_TYPE_COUNT][EVENT_LIST_SUBTYPE_COUNT];

struct TypeRange {
    int32_t type;
    int32_t highestSubtype;
};
// The highest subtype is inclusive: 12 for alarms lists subtypes 0 to 12.
constexpr TypeRange kBuiltTypes[] = {
    {EVENT_CREATE, 0},      {EVENT_DESTROY, 0},       {EVENT_ALARM, 12},    {EVENT_STEP, 16},
    {EVENT_KEYBOARD, 128},  {EVENT_MOUSE, 128},       {EVENT_OTHER, 128},   {EVENT_DRAW, 77},
    {EVENT_KEY_PRESS, 128}, {EVENT_KEY_RELEASE, 128}, {EVENT_GESTURE, 128}, {EVENT_PRE_CREATE, 0},
};

bool IsListedType(int32_t type) { return type >= 0 && type < EVENT_LIST_TYPE_COUNT; }

void ClearCounts(int32_t type) { std::fill(std::begin(s_counts[type]), std::end(s_counts[type]), 0); }

void Append(int32_t type, int32_t subtype, int32_t objectIndex)
{
    EventListCell& cell = s_cells[type][subtype];
    int32_t& count = s_counts[type][subtype];
    if (count >= cell.capacity) {
        // Grows by a fixed step: the first entry makes room for 5, the sixth raises that to 10.
        cell.capacity = count + kGrowth;
        cell.objects =
            static_cast<int32_t*>(MM_ReAlloc(cell.objects, sizeof(int32_t) * static_cast<uint64_t>(cell.capacity)));
    }
    cell.objects[count++] = objectIndex;
}

void BuildType(const std::vector<CObjectDef*>& objects, int32_t type, int32_t highestSubtype)
{
    ClearCounts(type);
    // Keeps the subtype within the second dimension of the cell arrays, whatever the caller asks
    // for.
    const int32_t highest = std::min(highestSubtype, EVENT_LIST_SUBTYPE_COUNT - 1);
    // Objects in ascending order, so every cell comes out ascending.
    for (const CObjectDef* object : objects) {
        object->m_pEvents->ForEach([&](int64_t key, CEvent* event) {
            const EventKeyParts parts = Event_SplitKey(key);
            // Negative subtypes must go, as they would index before the row.
            if (parts.type != type || parts.subtype < 0 || parts.subtype > highest) return;
            // Alarms count down whether or not they have code to run.
            if (event->m_pCode == nullptr && type != EVENT_ALARM) return;
            Append(type, parts.subtype, object->m_index);
        });
    }
}

}  // namespace

// The sort makes the order independent of how Object_Visit walks the table; BuildType relies on
// it.
std::vector<CObjectDef*> Object_RecordsInIndexOrder()
{
    std::vector<CObjectDef*> objects;
    Object_Visit([&objects](CObjectDef* object) { objects.push_back(object); });
    std::sort(objects.begin(), objects.end(),
              [](const CObjectDef* a, const CObjectDef* b) { return a->m_index < b->m_index; });
    return objects;
}

// Empties the whole type first, so a lower highestSubtype also drops the lists above it: with 3,
// subtypes 4 and up end empty.
void Object_BuildEventListsForType(int32_t type, int32_t highestSubtype)
{
    if (!IsListedType(type)) return;
    BuildType(Object_RecordsInIndexOrder(), type, highestSubtype);
}

void Object_BuildEventLists()
{
    const std::vector<CObjectDef*> objects = Object_RecordsInIndexOrder();
    for (const TypeRange& range : kBuiltTypes) BuildType(objects, range.type, range.highestSubtype);
    // Must precede CreateColPairs, or it would wipe whatever that call had listed.
    ClearCounts(EVENT_COLLISION);
    CreateColPairs();
}

const int32_t* Object_GetEventList(int32_t type, int32_t subtype, int32_t* count)
{
    // An empty cell answers null even if it still has storage from an earlier build.
    if (!IsListedType(type) || subtype < 0 || subtype >= EVENT_LIST_SUBTYPE_COUNT || s_counts[type][subtype] == 0) {
        *count = 0;
        return nullptr;
    }
    *count = s_counts[type][subtype];
    return s_cells[type][subtype].objects;
}

void Object_FreeEventLists()
{
    for (int32_t type = 0; type < EVENT_LIST_TYPE_COUNT; ++type) {
        for (EventListCell& cell : s_cells[type]) {
            if (cell.capacity >= 1) MM_Free(cell.objects);
            cell = EventListCell{nullptr, 0};
        }
        // Object_GetEventList tests the count alone, so a count left over would hand out a null
        // pointer as a filled list.
        ClearCounts(type);
    }
    CollisionPair_Clear();
}
