/*
 * Turns built-in arguments into structure pointers in two steps: Arg_GetRefInRange checks the
 * argument and yields an index, then the slot lookup yields the pointer. The index-only forms
 * leave out the slots array, so they accept an index whose structure is already gone.
 */
#include "runner/collections/ds_builtins_internal.h"
#include "runner/collections/ds_grid.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/script/argument_getters.h"

CDS_Map* DsMap_FromArg(const RValue* args, int32_t index, int32_t* id)
{
    const int32_t map = Arg_GetRefInRange(args, index, REFTYPE_DS_MAP, g_DsMaps.count, g_DsMaps.slots);
    // Written before the lookup, so the caller gets the index even when the pointer comes back
    // null.
    if (id != nullptr) *id = map;
    return DsMap_Slot(map);
}

CDS_List* DsList_FromArg(const RValue* args, int32_t index, int32_t* id)
{
    const int32_t list = Arg_GetRefInRange(args, index, REFTYPE_DS_LIST, g_DsLists.count, g_DsLists.slots);
    if (id != nullptr) *id = list;
    return DsList_Slot(list);
}

int32_t DsMap_IndexArg(const RValue* args, int32_t index)
{
    return Arg_GetRefInRange(args, index, REFTYPE_DS_MAP, g_DsMaps.count);
}

int32_t DsList_IndexArg(const RValue* args, int32_t index)
{
    return Arg_GetRefInRange(args, index, REFTYPE_DS_LIST, g_DsLists.count);
}

CDS_Grid* DsGrid_FromArg(const RValue* args, int32_t index, int32_t* id)
{
    const int32_t grid = Arg_GetRefInRange(args, index, REFTYPE_DS_GRID, g_DsGrids.count, g_DsGrids.slots);
    if (id != nullptr) *id = grid;
    return DsGrid_Slot(grid);
}

void DsResult_Text(RValue& result, char* text)
{
    RValue_Release(&result);
    RValue_InitString(&result, text != nullptr ? text : "");
    // Freed last, because the result string is made from it.
    MM_Free(text);
}
