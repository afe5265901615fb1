// Data-structure pages and element setters for the debugger.
#include <algorithm>

#include "runner/collections/ds_grid.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_priority.h"
#include "runner/collections/ds_proxy.h"
#include "runner/collections/ds_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_stack.h"
#include "runner/core/console.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/debugger/debugger_bytes.h"
#include "runner/debugger/debugger_records.h"

namespace {


// Maps a structure kind from a request to its slot table, or to null for a kind it does not know.
// Both callers turn null into a missing structure before their own switch, which is why the
// default branch there can take the structure to be a grid.
const DsSlotTable* TableOf(uint32_t kind)
{
    switch (kind) {
    case DEBUG_DS_LIST: return &g_DsLists;
    case DEBUG_DS_MAP: return &g_DsMaps;
    case DEBUG_DS_STACK: return &g_DsStacks;
    case DEBUG_DS_QUEUE: return &g_DsQueues;
    case DEBUG_DS_PRIORITY: return &g_DsPriorities;
    case DEBUG_DS_GRID: return &g_DsGrids;
    default: return nullptr;
    }
}

// Sends one page of a map as key and value pairs. The map is read through ForEach, so a page is
// found by counting entries: with start 2 and count 3, entries 0 and 1 are passed over and 2, 3
// and 4 are written.
void WriteMapPage(DebugWriter& out, const CDS_Map* map, int32_t start)
{
    int32_t count = 0;
    // The header call also rewrites start, turning a negative one into 0, so the walk below must
    // come after it.
    Debug_WritePageHeader(out, map->Size(), &start, &count);
    int32_t position = 0;
    int32_t written = 0;
    map->ForEach([&](const DsMapEntry& entry) {
        // The callback has no way to end the walk, so once the page is full the remaining entries
        // return at once.
        if (written >= count) return;
        if (position++ < start) return;
        Debug_WriteValue(out, &entry.key);
        Debug_WriteValue(out, &entry.value);
        ++written;
    });
    // The count is already in the reply at this point, so a walk that yields fewer entries can
    // only be reported on the console.
    if (written < count)
        g_DebugConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", map->Size(), start, count);
}

void WriteGridPage(DebugWriter& out, const CDS_Grid* grid, int32_t start)
{
    const int32_t width = grid->Width();
    const int32_t height = grid->Height();
    out.U32(static_cast<uint32_t>(width));
    out.U32(static_cast<uint32_t>(height));
    int32_t first = 0;
    int32_t columns = 0;
    if (start < 0) {
        // A negative start asks for the whole grid, which is sent only up to kDebugGridWholeCells
        // cells. Beyond that no columns go out, and the width and height already written let the
        // debugger ask column by column. The product is taken in 64 bits because 100000 by 100000
        // cells would overflow 32.
        columns = static_cast<int64_t>(width) * height <= kDebugGridWholeCells ? width : 0;
    } else if (start < width) {
        first = start;
        columns = 1;
    }
    out.U32(static_cast<uint32_t>(columns));
    // Cells go column by column, each from y = 0 down, so a single column is one unbroken stretch
    // of values. A start at or past the width leaves columns at 0 and writes none.
    for (int32_t x = first; x < first + columns; ++x)
        for (int32_t y = 0; y < height; ++y) Debug_WriteValue(out, grid->Cell(x, y));
}

// Replaces the element with a copy of the value inside the structure's collector context.
bool Store(DS_GCProxy* proxy, RValue* element, const RValue* value)
{
    DsStoreScope scope(proxy);
    RValue copy;
    // The copy is taken before the old element is freed, so a value that shares storage with that
    // element is still readable when it is copied.
    RValue_CopyConstruct(&copy, value);
    RValue_Free(element);
    *element = copy;
    return true;
}

}  // namespace

// Writes the total and the number of elements that follow, and settles start and count for the
// caller's loop. A negative start becomes 0 and covers everything if that fits in one page,
// otherwise count is 0 and only the total is told. A start past the end also gives 0: total 10 and
// start 12 make -2, which is clamped.
void Debug_WritePageHeader(DebugWriter& out, int32_t total, int32_t* start, int32_t* count)
{
    out.U32(static_cast<uint32_t>(total));
    if (*start < 0) {
        *start = 0;
        *count = total <= kDebugPageSize ? total : 0;
    } else {
        *count = std::clamp(total - *start, 0, kDebugPageSize);
    }
    out.U32(static_cast<uint32_t>(*count));
}

void Debug_SendDsPages(DebugWriter& out, uint32_t kind, int32_t id, int32_t start)
{
    const DsSlotTable* table = TableOf(kind);
    // Taken before the lookup and held until the function returns, so it covers the use of the
    // structure pointer as well as finding it.
    DsLockScope lock;
    void* structure = table != nullptr ? table->Live(id) : nullptr;
    if (structure == nullptr) {
        out.U32(kDebugMissing);
        return;
    }
    int32_t count = 0;
    switch (kind) {
    case DEBUG_DS_LIST: {
        const auto* list = static_cast<const CDS_List*>(structure);
        Debug_WritePageHeader(out, list->Size(), &start, &count);
        for (int32_t i = 0; i < count; ++i) Debug_WriteValue(out, &list->m_pItems[start + i]);
        break;
    }
    case DEBUG_DS_MAP: WriteMapPage(out, static_cast<const CDS_Map*>(structure), start); break;
    case DEBUG_DS_STACK: {
        const auto* stack = static_cast<const CDS_Stack*>(structure);
        Debug_WritePageHeader(out, stack->Size(), &start, &count);
        // Position 0 is the top of the stack, which is the last item stored. With 5 items and
        // start 2, the first value written is item 5 - 1 - 2 = 2, and the loop goes on downwards.
        for (int32_t i = 0; i < count; ++i) Debug_WriteValue(out, &stack->m_pItems[stack->m_count - 1 - start - i]);
        break;
    }
    case DEBUG_DS_QUEUE: {
        const auto* queue = static_cast<const CDS_Queue*>(structure);
        Debug_WritePageHeader(out, queue->Size(), &start, &count);
        // Positions count from the queue's head, not from the start of its storage: with the head
        // at 3, position 0 is item 3.
        for (int32_t i = 0; i < count; ++i) Debug_WriteValue(out, &queue->m_pItems[queue->m_head + start + i]);
        break;
    }
    case DEBUG_DS_PRIORITY: {
        const auto* priority = static_cast<const CDS_Priority*>(structure);
        Debug_WritePageHeader(out, priority->Size(), &start, &count);
        // Pairs go out in storage order, and the priority is converted to a real so that it has a
        // fixed width whatever kind it was stored as.
        for (int32_t i = start; i < start + count; ++i) {
            Debug_WriteValue(out, &priority->m_pValues[i]);
            out.F64(RValue_ToReal(&priority->m_pPriorities[i]));
        }
        break;
    }
    default: WriteGridPage(out, static_cast<const CDS_Grid*>(structure), start); break;
    }
}

// Replaces one element and tells whether it did. An index means the same position here as in the
// pages of Debug_SendDsPages, so the two must change together. An unknown kind, a missing
// structure or an index out of range gives false and changes nothing.
bool Debug_SetDsValue(uint32_t kind, int32_t id, int32_t index, int32_t y, const RValue* value)
{
    const DsSlotTable* table = TableOf(kind);
    DsLockScope lock;
    void* structure = table != nullptr ? table->Live(id) : nullptr;
    if (structure == nullptr) return false;
    switch (kind) {
    case DEBUG_DS_LIST: {
        auto* list = static_cast<CDS_List*>(structure);
        if (index < 0 || index >= list->Size()) return false;
        return Store(list->m_pProxy, &list->m_pItems[index], value);
    }
    case DEBUG_DS_MAP: {
        auto* map = static_cast<CDS_Map*>(structure);
        if (index < 0 || index >= map->Size()) return false;
        RValue* element = nullptr;
        int32_t position = 0;
        // The index is a position in ForEach order, as WriteMapPage counts it. Only the entry's
        // value is replaced; its key stays.
        map->ForEach([&](DsMapEntry& entry) {
            if (position++ == index) element = &entry.value;
        });
        return element != nullptr && Store(map->m_pProxy, element, value);
    }
    case DEBUG_DS_STACK: {
        auto* stack = static_cast<CDS_Stack*>(structure);
        if (index < 0 || index >= stack->Size()) return false;
        return Store(stack->m_pProxy, &stack->m_pItems[stack->m_count - 1 - index], value);
    }
    case DEBUG_DS_QUEUE: {
        auto* queue = static_cast<CDS_Queue*>(structure);
        if (index < 0 || index >= queue->Size()) return false;
        return Store(queue->m_pProxy, &queue->m_pItems[queue->m_head + index], value);
    }
    case DEBUG_DS_PRIORITY: {
        auto* priority = static_cast<CDS_Priority*>(structure);
        if (index < 0 || index >= priority->Size()) return false;
        // The value is replaced and the priority beside it stays as it was.
        return Store(priority->m_pProxy, &priority->m_pValues[index], value);
    }
    default: {
        auto* grid = static_cast<CDS_Grid*>(structure);
        // Here index is the column and y the row. Grids are the one kind that uses y.
        if (!grid->Inside(index, y)) return false;
        return grid->OpAt(id, DS_GRID_SET, index, y, value);
    }
    }
}
