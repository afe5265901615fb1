// The data-structure registry: what maps, lists, stacks, queues, grids and
// priority queues share.
//
// Each kind keeps its structures in one slot table; a structure's id is its
// slot index, and ids of different kinds are independent. Game code holds
// references (type code in the high word, index in the low word); runner code
// passes plain indexes.
//
// "DsMutex" guards the map table and every map operation, list creation and
// every clear or destroy of a list or map. Lists, grids, queues, stacks and
// priority queues are otherwise the main thread's alone and take no lock.
#pragma once

#include <cstdint>

#include "runner/core/mutex.h"

class CDS_Map;
class CDS_List;
struct RValue;

// The kind numbers: the type argument of ds_exists and the kind of a proxy.
enum DsKind : int32_t {
    DS_KIND_MAP = 1,
    DS_KIND_LIST = 2,
    DS_KIND_STACK = 3,
    DS_KIND_QUEUE = 4,
    DS_KIND_GRID = 5,
    DS_KIND_PRIORITY = 6,
};

// Nested marks in the kind word of a list element or map value: the value
// names a list or a map, which is destroyed together with its container.
constexpr uint32_t DS_MARK_LIST = 0x40000000u;
constexpr uint32_t DS_MARK_MAP = 0x80000000u;

// One kind's structures. Entries at and beyond count are always null; count
// is a high-water mark that nothing lowers.
struct DsSlotTable {
    void** slots = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    void* Live(int32_t index) const { return index >= 0 && index < count ? slots[index] : nullptr; }
};

extern DsSlotTable g_DsMaps;
extern DsSlotTable g_DsLists;
extern DsSlotTable g_DsStacks;
extern DsSlotTable g_DsQueues;
extern DsSlotTable g_DsGrids;
extern DsSlotTable g_DsPriorities;

// The first free slot, or a new one at the end (the table growing by 16).
// The slot stays null until the caller stores its structure there.
int32_t DsSlotTable_Reserve(DsSlotTable* table);
// Live structures; highest is -1 when none is live, slotCount the table's count.
int32_t DsSlotTable_CountUsed(const DsSlotTable* table, int32_t* highest, int32_t* slotCount);
// The table of a kind number, null for any other number.
DsSlotTable* DsSlotTable_ForKind(int32_t kind);
// The reference type code of a kind number, 0 for any other number.
uint32_t DsKind_RefType(int32_t kind);

inline CDS_Map* DsMap_Slot(int32_t index) { return static_cast<CDS_Map*>(g_DsMaps.Live(index)); }
inline CDS_List* DsList_Slot(int32_t index) { return static_cast<CDS_List*>(g_DsLists.Live(index)); }

// "DsMutex", made on first use. Re-entrant: a thread that holds it may take it again.
Mutex& DS_Mutex();
void DS_Lock();
void DS_Unlock();

// Holds "DsMutex" for the life of a scope.
class DsLockScope {
public:
    DsLockScope() { DS_Lock(); }
    ~DsLockScope() { DS_Unlock(); }
    DsLockScope(const DsLockScope&) = delete;
    DsLockScope& operator=(const DsLockScope&) = delete;
};

// The epsilon of every comparison a data structure makes; 1e-08 at start.
extern double g_DsPrecision;
void DS_SetPrecision(double precision);
// +1 ascending, -1 descending: set by a sort just before it runs.
extern int32_t g_DsSortDirection;

// Whether the value (a number or a reference) names a live structure of the
// kind. A reference must carry that kind's type code; other values and kind
// numbers outside 1 to 6 give false. Never reports.
bool DS_IdExists(const RValue* id, int32_t kind);

// Destroys every structure of every kind (shut-down and game change). The
// tables keep their counts; the current asynchronous-event map becomes -1.
void DS_FreeAll();
// The map of the asynchronous event being dispatched (async_load); -1 outside
// one. The asynchronous events set it; freeing every structure clears it.
extern int32_t g_AsyncEventCurrentMap;
// Each kind's part of it: every live structure destroyed, its slot freed.
void DsStack_FreeAll();
void DsQueue_FreeAll();
void DsGrid_FreeAll();
void DsPriority_FreeAll();

// Slot access for other subsystems.
int32_t DsList_AllocSlot();  // takes no lock
int32_t DsMap_AllocSlot();   // takes "DsMutex"
void** DsGrid_GetSlots(int32_t* count);
void** DsPriority_GetSlots(int32_t* count);
void** DsQueue_GetSlots(int32_t* count);
void** DsStack_GetSlots(int32_t* count);
int32_t DsGrid_CountUsed(int32_t* highest, int32_t* slotCount);
int32_t DsList_CountUsed(int32_t* highest, int32_t* slotCount);
int32_t DsMap_CountUsed(int32_t* highest, int32_t* slotCount);
int32_t DsPriority_CountUsed(int32_t* highest, int32_t* slotCount);
int32_t DsQueue_CountUsed(int32_t* highest, int32_t* slotCount);
int32_t DsStack_CountUsed(int32_t* highest, int32_t* slotCount);

// Switches the grid accessors between checked and fast forms.
void DS_SetGridAccessors(bool checked);
