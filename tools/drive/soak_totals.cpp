/*
 * Gathers one SoakTotals from the C library, the memory manager and the runner's own tables, for
 * Soak_Frame to store as a checkpoint and Soak_Finish to print and compare.
 */
#include "tools/drive/soak_totals.h"

#include <malloc.h>

#include "runner/buffers/buffer_table.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_registry.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/instance/instance.h"
#include "runner/room/room.h"

SoakTotals SoakTotals::Measure()
{
    GC_CollectAll();
    SoakTotals totals;
    const struct mallinfo2 info = mallinfo2();
    totals.heap = static_cast<int64_t>(info.uordblks + info.hblkhd);
    int64_t free = 0, peak = 0;
    MemoryManager::GetTotals(&totals.pools, &free, &peak);
    totals.large = static_cast<int64_t>(MemoryManager::LargeBlockBytes());
    // Between rooms, with no running room, the count is 0.
    totals.instances = g_RunRoom != nullptr ? g_RunRoom->m_Active.count : 0;
    int32_t highest = 0, slots = 0;
    // Only the returned counts are summed; highest and slots are overwritten by each call. Two
    // lists and one map give 3, so a kind that grows can be masked by another that shrinks.
    for (auto count : {DsGrid_CountUsed, DsList_CountUsed, DsMap_CountUsed, DsPriority_CountUsed, DsQueue_CountUsed,
                       DsStack_CountUsed})
        totals.ds += count(&highest, &slots);
    totals.surfaces = GR_Surface_Count();
    int32_t capacity = 0;
    totals.buffers = Buffer_CountLive(&highest, &capacity);
    totals.objects = g_ObjectRegistry.count;
    return totals;
}

void SoakTotals::Print(std::FILE* out) const
{
    // No newline here: Soak_Finish prints the frame number before and ends the line after.
    std::fprintf(out, "heap %lld pools %lld large %lld instances %d ds %d surfaces %d buffers %d objects %d",
                 static_cast<long long>(heap), static_cast<long long>(pools), static_cast<long long>(large), instances,
                 ds, surfaces, buffers, objects);
}
