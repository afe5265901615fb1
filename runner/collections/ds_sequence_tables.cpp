// The slots of stacks, queues and priority queues: lookup, and freeing them
// all at shut-down.
#include "runner/collections/ds_priority.h"
#include "runner/collections/ds_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_stack.h"

namespace {

// The slots are untyped, so Structure must be the type that the table's creator stored; it selects
// the destructor that delete runs.
template <typename Structure>
void FreeAll(DsSlotTable* table)
{
    for (int32_t i = 0; i < table->count; ++i) {
        auto* structure = static_cast<Structure*>(table->slots[i]);
        // Cleared first, so that a lookup made during the destructor finds null. Free slots pass
        // through harmlessly, as deleting null does nothing. The count stays, and the ids can be
        // reserved again.
        table->slots[i] = nullptr;
        delete structure;
    }
}

}  // namespace

CDS_Stack* DsStack_Slot(int32_t index) { return static_cast<CDS_Stack*>(g_DsStacks.Live(index)); }
CDS_Queue* DsQueue_Slot(int32_t index) { return static_cast<CDS_Queue*>(g_DsQueues.Live(index)); }
CDS_Priority* DsPriority_Slot(int32_t index) { return static_cast<CDS_Priority*>(g_DsPriorities.Live(index)); }

void DsStack_FreeAll() { FreeAll<CDS_Stack>(&g_DsStacks); }
void DsQueue_FreeAll() { FreeAll<CDS_Queue>(&g_DsQueues); }
void DsPriority_FreeAll() { FreeAll<CDS_Priority>(&g_DsPriorities); }
