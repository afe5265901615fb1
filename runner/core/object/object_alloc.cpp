// Allocation, reuse and freeing of objects, and the pool of value cells.
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_dec_ref_list.h"
#include "runner/core/memory/bucket.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_registry.h"
#include "runner/core/object/script_ref.h"

namespace {

// --- value cells -------------------------------------------------------------------

CBucket<16, 1048576, 0>& CellBucket()
{
    // Both statics are initialised on the first call, so the bucket is set up and registered once,
    // before any cell is taken from it.
    static CBucket<16, 1048576, 0> bucket;
    static const bool registered = [] {
        bucket.Init();
        MemoryManager::RegisterValueCellPool(&bucket);
        return true;
    }();
    (void)registered;
    return bucket;
}

// Released cells waiting for reuse, linked through their payloads; main thread only.
RValue* s_freeCells = nullptr;
// Kept in step with the list so that the free bytes can be told without walking it.
int32_t s_freeCellCount = 0;

// --- per-kind object pools ---------------------------------------------------------

struct ObjectPool {
    OVObjectBase* head = nullptr;
    int32_t count = 0;
};
ObjectPool s_pools[OBJECT_KIND_COUNT];

// Written by the collector thread; read by the main thread only after the
// thread has caught up with its hand-over.
struct ThreadPoolList {
    OVObjectBase* head = nullptr;
    OVObjectBase* tail = nullptr;
};
ThreadPoolList s_threadPools[OBJECT_KIND_COUNT];

// Puts the object at the head of its kind's list, so the object freed last is reused first. The
// kind is used as an index unchecked and must be below OBJECT_KIND_COUNT.
void PushPooled(OVObjectBase* object)
{
    ObjectPool& pool = s_pools[object->m_objectKind];
    object->m_pPoolPrevious = nullptr;
    object->m_pPoolNext = pool.head;
    if (pool.head != nullptr) pool.head->m_pPoolPrevious = object;
    pool.head = object;
    ++pool.count;
}

OVObjectBase* TakePooled(int32_t kind)
{
    ObjectPool& pool = s_pools[kind];
    OVObjectBase* object = pool.head;
    if (object == nullptr) return nullptr;
    pool.head = object->m_pPoolNext;
    if (pool.head != nullptr) pool.head->m_pPoolPrevious = nullptr;
    --pool.count;
    // Both links are cleared so that an object in use does not point into the pool.
    object->m_pPoolNext = nullptr;
    object->m_pPoolPrevious = nullptr;
    return object;
}

// Sets the slots from the given index up to the slot count to a zero payload of the default kind.
// With undefined as the default kind they are left as they are.
void FillSlots(OVObjectBase* object, int32_t from)
{
    if (object->m_defaultKind == VALUE_UNDEFINED) return;
    for (int32_t i = from; i < object->m_slotCount; ++i) {
        object->m_pSlots[i].v64 = 0;
        object->m_pSlots[i].kind = object->m_defaultKind;
    }
}

}  // namespace

void OVObjectBase_CallDisposeMember(OVObjectBase* object)
{
    // Only structs that keep their members in the variable map are asked; with a slot array the id
    // would not be found in the map.
    if (object->m_objectKind != OBJECT_KIND_STRUCT || object->m_pSlots != nullptr) return;
    // No members of its own and no prototype (a frame's locals, an empty
    // struct): there is no method to look for by name.
    if (object->m_pPrototype == nullptr && (object->m_pVariables == nullptr || object->m_pVariables->Count() == 0))
        return;
    RValue method;
    if (!Object_FindMethodMember(object, "dispose", &method)) return;
    RValue result;
    RValue_InitUndefined(&result);
    // The method value is a borrowed copy, so only the result is released afterwards.
    Method_CallValue(object, &result, &method, 0, nullptr);
    RValue_Release(&result);
}

// A reused cell still has the free-list link in its payload, so the caller must set every field
// before reading it.
RValue* RValue_AllocCell()
{
    if (s_freeCells != nullptr) {
        RValue* cell = s_freeCells;
        s_freeCells = static_cast<RValue*>(cell->ptr);
        --s_freeCellCount;
        return cell;
    }
    return static_cast<RValue*>(CellBucket().Alloc(false));
}

// Passes over the free list, which belongs to the main thread. OVObjectBase_ReleaseVariables takes
// its cells here when it works with a release list.
RValue* RValue_AllocPoolCell() { return static_cast<RValue*>(CellBucket().Alloc(false)); }

// The value must have been released already: linking the cell into the free list overwrites its
// payload. With a list given, the free list is not touched and the cell is handed over instead.
void RValue_FreeCell(RValue* cell, GCDecRefList* list)
{
    if (list != nullptr) {
        DecRefList_AddCell(list, cell);
        return;
    }
    cell->ptr = s_freeCells;
    s_freeCells = cell;
    ++s_freeCellCount;
}

// Splices a whole chain in front of the free list without walking it. The tail must be reachable
// from the head, and the count must match the chain, or the byte total goes wrong.
void RValue_MergeFreeCells(RValue* head, RValue* tail, int32_t count)
{
    if (head == nullptr) return;
    tail->ptr = s_freeCells;
    s_freeCells = head;
    s_freeCellCount += count;
}

uint64_t RValue_CellPoolFreeBytes()
{
    // Waiting cells count as free although the bucket has handed them out: with 16-byte cells, 3
    // of them add 48 bytes.
    return CellBucket().FreeBytes() + static_cast<uint64_t>(s_freeCellCount) * sizeof(RValue);
}

// --- allocation and freeing ----------------------------------------------------------

OVObjectBase* OVObjectBase_Alloc(int32_t slotCount, uint32_t defaultKind, int32_t objectKind, bool allocateSlots)
{
    // A pooled object comes back with its old fields, so each one that matters is set again below;
    // a new one gets them from its constructor.
    OVObjectBase* object = TakePooled(objectKind);
    if (object != nullptr) {
        if (object->m_slotCapacity < slotCount) {
            if (allocateSlots) {
                object->m_pSlots = static_cast<RValue*>(
                    MM_ReAlloc(object->m_pSlots, sizeof(RValue) * static_cast<uint64_t>(slotCount)));
            }
            // The capacity is raised even when no array is made. While m_pSlots is null it is only
            // a number, so code that walks the slots must test the pointer first.
            object->m_slotCapacity = slotCount;
        }
        object->m_slotCount = slotCount;
        object->m_defaultKind = defaultKind;
        object->m_objectKind = objectKind;
        object->m_pPrototype = nullptr;
        if (object->m_pSlots != nullptr) FillSlots(object, 0);
    } else {
        object = new OVObjectBase(slotCount, defaultKind);
        object->m_objectKind = objectKind;
    }

    // Reached by new objects, and by pooled ones whose recorded capacity was large enough but
    // whose array was freed.
    if (allocateSlots && object->m_pSlots == nullptr) {
        object->m_pSlots = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(slotCount)));
        object->m_slotCapacity = slotCount;
        FillSlots(object, 0);
    }

    // A pooled object was taken out of the registry when it was freed, so it needs a new index
    // just as a new object does.
    OVObjectBase_Register(object);
    object->m_flags = OBJECT_FLAG_EXTENSIBLE;
    return object;
}

void OVObjectBase_Free(OVObjectBase* object, bool keepMap)
{
    // Methods are never pooled and no dispose member is looked up for them.
    if (object->m_objectKind == OBJECT_KIND_METHOD) {
        if (object->m_registryIndex >= 0) ObjectRegistry_Remove(&g_ObjectRegistry, object->m_registryIndex);
        // The destructor removes any object whose index is still set, so the index is cleared to
        // keep it from being removed twice.
        object->m_registryIndex = -1;
        object->PreFree();
        delete object;
        return;
    }

    if (object->m_registryIndex >= 0) {
        ObjectRegistry_Remove(&g_ObjectRegistry, object->m_registryIndex);
        object->m_registryIndex = -1;
        object->m_generation = 0;
    }
    // This must come before the prototype and variables are dropped, as the dispose method is
    // found through them.
    OVObjectBase_CallDisposeMember(object);

    object->m_pClassName = nullptr;
    object->m_pPrototype = nullptr;
    object->m_flags = OBJECT_FLAG_EXTENSIBLE;

    // Read beforehand, because Free may delete the object and its fields are then gone.
    const int32_t kind = object->m_objectKind;
    object->Free(keepMap);  // every kind that is not pooled deletes itself here
    if (OVObjectBase_IsPooledKind(kind)) PushPooled(object);
}

// Takes the object out of the registry and frees it without running a dispose member. Strings and
// arrays it held go to the release list, and a small variable map is kept for reuse.
void OVObjectBase_FreeDeferringReleases(OVObjectBase* object, GCDecRefList* releaseList)
{
    if (object->m_registryIndex >= 0) {
        ObjectRegistry_Remove(&g_ObjectRegistry, object->m_registryIndex);
        object->m_registryIndex = -1;
    }
    object->ThreadFree(true, releaseList);
}

void OVObjectBase_ThreadFreePooled(OVObjectBase* object, bool keepMap, GCDecRefList* releaseList)
{
    object->ThreadFree(keepMap, releaseList);
}

void OVObjectBase_MergeIntoPool(int32_t objectKind, OVObjectBase* head, OVObjectBase* tail)
{
    if (head == nullptr) return;
    ObjectPool& pool = s_pools[objectKind];
    int32_t added = 0;
    // The walk serves only the count. It stops at the tail, whose own next link is replaced below;
    // a chain of 2 merged into a pool of 3 gives 5.
    for (OVObjectBase* object = head; object != nullptr; object = object->m_pPoolNext) {
        ++added;
        if (object == tail) break;
    }
    tail->m_pPoolNext = pool.head;
    if (pool.head != nullptr) pool.head->m_pPoolPrevious = tail;
    pool.head = head;
    pool.count += added;
}

void OVObjectBase_PushThreadPooled(OVObjectBase* object)
{
    ThreadPoolList& list = s_threadPools[object->m_objectKind];
    object->m_pPoolPrevious = nullptr;
    object->m_pPoolNext = list.head;
    if (list.head != nullptr) list.head->m_pPoolPrevious = object;
    list.head = object;
    // The tail is set by the first push alone, since later objects go in front of it.
    if (list.tail == nullptr) list.tail = object;
}

void OVObjectBase_MergeThreadPools()
{
    for (int32_t kind = 0; kind < OBJECT_KIND_COUNT; ++kind) {
        ThreadPoolList& list = s_threadPools[kind];
        if (list.head == nullptr) continue;
        OVObjectBase_MergeIntoPool(kind, list.head, list.tail);
        // Emptied after the merge, or the next one would link the same objects into the pool
        // again.
        list = ThreadPoolList{};
    }
}

int32_t OVObjectBase_PooledCount(int32_t objectKind) { return s_pools[objectKind].count; }

// Deletes one pooled object of the kind. False means a kind out of range or an empty pool, so a
// caller can trim a pool step by step until it fails.
bool OVObjectBase_DeletePoolHead(int32_t objectKind)
{
    if (objectKind < 0 || objectKind >= OBJECT_KIND_COUNT) return false;
    OVObjectBase* object = TakePooled(objectKind);
    if (object == nullptr) return false;
    delete object;
    return true;
}

void OVObjectBase_DrainPools()
{
    for (int32_t kind = 0; kind < OBJECT_KIND_COUNT; ++kind) {
        while (OVObjectBase* object = TakePooled(kind)) delete object;
    }
}
