/*
 * Doubles the two pointer lists when they are full, and chains freed cells through their own
 * payloads, so that queueing a cell allocates nothing.
 */
#include "runner/core/gc/gc_dec_ref_list.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"

int32_t DecRefList_Add(GCDecRefList* list, RValue* value, uint8_t isCell)
{
    if (list->valueCount >= list->valueCapacity) {
        // One capacity covers both arrays, which share an index, so they grow together: to 1, 2,
        // 4, then 8 entries.
        const int32_t grown = list->valueCount == 0 ? 1 : list->valueCount * 2;
        list->values = static_cast<RValue**>(MM_ReAlloc(list->values, sizeof(RValue*) * static_cast<uint64_t>(grown)));
        list->valueIsCell = static_cast<uint8_t*>(MM_ReAlloc(list->valueIsCell, static_cast<uint64_t>(grown)));
        list->valueCapacity = grown;
    }
    list->values[list->valueCount] = value;
    list->valueIsCell[list->valueCount] = isCell;
    return ++list->valueCount;
}

void DecRefList_AddArray(GCDecRefList* list, GCArrayThing* owner)
{
    if (list->arrayCount == list->arrayCapacity) {
        const int32_t grown = list->arrayCapacity == 0 ? 1 : list->arrayCapacity * 2;
        list->arrays =
            static_cast<GCArrayThing**>(MM_ReAlloc(list->arrays, sizeof(GCArrayThing*) * static_cast<uint64_t>(grown)));
        list->arrayCapacity = grown;
    }
    list->arrays[list->arrayCount++] = owner;
}

void DecRefList_AddCell(GCDecRefList* list, RValue* cell)
{
    // The payload becomes the link, so its old contents are lost here; null ends the chain until
    // another cell is added.
    cell->ptr = nullptr;
    if (list->cellTail == nullptr)
        list->cellHead = cell;
    else
        list->cellTail->ptr = cell;
    list->cellTail = cell;
    ++list->cellCount;
}
