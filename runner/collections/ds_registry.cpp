/*
 * Holds one slot table per kind of structure and the settings the structures share. An id is an
 * index into its kind's table: reserving finds or appends a null slot, the creator stores its
 * pointer there, and a null slot marks the id as free again. Functions that take a kind number go
 * through DsSlotTable_ForKind. The map wrappers take the mutex themselves, while the other kinds'
 * wrappers do not.
 */
#include "runner/collections/ds_registry.h"

#include <cmath>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"
#include "runner/lang/ref_validity_hooks.h"

DsSlotTable g_DsMaps;
DsSlotTable g_DsLists;
DsSlotTable g_DsStacks;
DsSlotTable g_DsQueues;
DsSlotTable g_DsGrids;
DsSlotTable g_DsPriorities;

double g_DsPrecision = 1e-08;
int32_t g_DsSortDirection = 1;
int32_t g_AsyncEventCurrentMap = -1;

int32_t DsSlotTable_Reserve(DsSlotTable* table)
{
    // Scanning from 0 keeps ids small and hands a destroyed id out again first.
    for (int32_t i = 0; i < table->count; ++i)
        if (table->slots[i] == nullptr) return i;
    // From an empty table the first call allocates 16 slots and returns 0; the next growth comes
    // when all 16 are in use, to 32.
    if (table->count >= table->capacity) {
        const int32_t capacity = table->count + 16;
        // The reallocation zero-fills what it adds: the new slots are free.
        table->slots = static_cast<void**>(MM_ReAlloc(table->slots, sizeof(void*) * static_cast<uint64_t>(capacity)));
        table->capacity = capacity;
    }
    // Nothing marks the slot as taken, so a second call made before the caller stores its pointer
    // returns the same index.
    return table->count++;
}

// For slots holding A, null, B, null this returns 2, with highest 2 and slotCount 4.
int32_t DsSlotTable_CountUsed(const DsSlotTable* table, int32_t* highest, int32_t* slotCount)
{
    int32_t used = 0;
    int32_t last = -1;
    for (int32_t i = 0; i < table->count; ++i) {
        if (table->slots[i] == nullptr) continue;
        ++used;
        last = i;
    }
    if (highest != nullptr) *highest = last;
    if (slotCount != nullptr) *slotCount = table->count;
    return used;
}

DsSlotTable* DsSlotTable_ForKind(int32_t kind)
{
    switch (kind) {
    case DS_KIND_MAP: return &g_DsMaps;
    case DS_KIND_LIST: return &g_DsLists;
    case DS_KIND_STACK: return &g_DsStacks;
    case DS_KIND_QUEUE: return &g_DsQueues;
    case DS_KIND_GRID: return &g_DsGrids;
    case DS_KIND_PRIORITY: return &g_DsPriorities;
    default: return nullptr;
    }
}

uint32_t DsKind_RefType(int32_t kind)
{
    switch (kind) {
    case DS_KIND_MAP: return REFTYPE_DS_MAP;
    case DS_KIND_LIST: return REFTYPE_DS_LIST;
    case DS_KIND_STACK: return REFTYPE_DS_STACK;
    case DS_KIND_QUEUE: return REFTYPE_DS_QUEUE;
    case DS_KIND_GRID: return REFTYPE_DS_GRID;
    case DS_KIND_PRIORITY: return REFTYPE_DS_PRIORITY;
    default: return 0;
    }
}

Mutex& DS_Mutex()
{
    // Built on the first call, so code that runs during static initialisation can already lock it.
    static Mutex mutex("DsMutex");
    return mutex;
}

void DS_Lock() { DS_Mutex().Lock(); }
void DS_Unlock() { DS_Mutex().Unlock(); }

void DS_SetPrecision(double precision) { g_DsPrecision = std::fabs(precision); }

bool DS_IdExists(const RValue* id, int32_t kind)
{
    // Taken whatever the kind, so that another thread creating a map cannot move the table between
    // the read of its count and of the slot.
    DsLockScope lock;
    const DsSlotTable* table = DsSlotTable_ForKind(kind);
    if (table == nullptr) return false;
    // Kept at 64 bits so that a large VALUE_INT64 is compared whole: cut to 32 bits, 4294967296
    // would pass for id 0.
    int64_t index = 0;
    switch (RValue_Kind(id)) {
    case VALUE_REF:
        if (RValue_RefType(id) != DsKind_RefType(kind)) return false;
        index = RValue_RefIndex(id);
        break;
    case VALUE_REAL:
    case VALUE_BOOL:
        // Written as a negated range so that NaN fails as well; converting it, or a value beyond
        // the integer's range, would be undefined. The cast drops the fraction: 2.9 checks id 2,
        // and -0.5 checks id 0.
        if (!(id->real > -2147483649.0 && id->real < 2147483648.0)) return false;
        index = static_cast<int64_t>(id->real);
        break;
    case VALUE_INT32: index = id->v32; break;
    case VALUE_INT64: index = id->v64; break;
    default: return false;
    }
    return index >= 0 && index < table->count && table->slots[index] != nullptr;
}

int32_t DsList_AllocSlot() { return DsSlotTable_Reserve(&g_DsLists); }

int32_t DsMap_AllocSlot()
{
    DsLockScope lock;
    return DsSlotTable_Reserve(&g_DsMaps);
}

// Hands out the table's own array, not a copy. A later reservation may reallocate it, so fetch the
// pointer and count again after creating a structure. The same goes for the three getters below.
void** DsGrid_GetSlots(int32_t* count)
{
    *count = g_DsGrids.count;
    return g_DsGrids.slots;
}

void** DsPriority_GetSlots(int32_t* count)
{
    *count = g_DsPriorities.count;
    return g_DsPriorities.slots;
}

void** DsQueue_GetSlots(int32_t* count)
{
    *count = g_DsQueues.count;
    return g_DsQueues.slots;
}

void** DsStack_GetSlots(int32_t* count)
{
    *count = g_DsStacks.count;
    return g_DsStacks.slots;
}

int32_t DsGrid_CountUsed(int32_t* highest, int32_t* slotCount)
{
    return DsSlotTable_CountUsed(&g_DsGrids, highest, slotCount);
}

int32_t DsList_CountUsed(int32_t* highest, int32_t* slotCount)
{
    return DsSlotTable_CountUsed(&g_DsLists, highest, slotCount);
}

int32_t DsMap_CountUsed(int32_t* highest, int32_t* slotCount)
{
    DsLockScope lock;
    return DsSlotTable_CountUsed(&g_DsMaps, highest, slotCount);
}

int32_t DsPriority_CountUsed(int32_t* highest, int32_t* slotCount)
{
    return DsSlotTable_CountUsed(&g_DsPriorities, highest, slotCount);
}

int32_t DsQueue_CountUsed(int32_t* highest, int32_t* slotCount)
{
    return DsSlotTable_CountUsed(&g_DsQueues, highest, slotCount);
}

int32_t DsStack_CountUsed(int32_t* highest, int32_t* slotCount)
{
    return DsSlotTable_CountUsed(&g_DsStacks, highest, slotCount);
}

// Reference checks learn of data structures once the registry is linked.
[[maybe_unused]] static const bool s_dsRefsHooked = (g_RefValidityHooks.dataStructureExists = DS_IdExists, true);
