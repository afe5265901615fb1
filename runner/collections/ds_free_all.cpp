#include "runner/collections/ds_map_pool.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"

void DS_FreeAll()
{
    DsLockScope lock;
    // Maps first: lists that a map's nested marks destroy are gone (their
    // slots null) by the time the lists' turn comes.
    for (int32_t i = 0; i < g_DsMaps.count; ++i) DsMap_DestroyAt(i);
    for (int32_t i = 0; i < g_DsLists.count; ++i) DsList_DestroyAt(i);
    DsStack_FreeAll();
    DsQueue_FreeAll();
    DsGrid_FreeAll();
    DsPriority_FreeAll();
    DsMapPool_Drain();
    g_AsyncEventCurrentMap = -1;
}
