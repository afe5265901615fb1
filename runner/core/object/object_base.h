// OVObjectBase: every object game code can hold by reference.
//
// Structs, instances, methods, weak references, array owners, containers and
// the script-visible engine objects of other subsystems all derive from it. An
// object keeps its members by variable id, either in a fixed slot array
// (instances, argument and locals objects) or in a variable map whose values
// are cells of the value-cell pool (structs). Lookups continue along the
// prototype chain. Objects belong to the collector.
#pragma once

#include <cstdint>

#include "runner/core/hash_map.h"
#include "runner/core/value/value.h"

class CWeakRef;
struct GCDecRefList;

enum ObjectKind : int32_t {
    OBJECT_KIND_STRUCT = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2,
    OBJECT_KIND_METHOD = 3,
    OBJECT_KIND_PROPERTY = 4,
    OBJECT_KIND_ARRAY = 5,
    OBJECT_KIND_WEAKREF = 6,
    OBJECT_KIND_CONTAINER = 7,
    OBJECT_KIND_SEQUENCE = 8,
    OBJECT_KIND_SEQUENCE_INSTANCE = 9,
    OBJECT_KIND_SEQUENCE_TRACK = 10,
    OBJECT_KIND_ANIMCURVE = 11,
    OBJECT_KIND_ANIMCURVE_CHANNEL = 12,
    OBJECT_KIND_CURVE_POINT = 13,
    OBJECT_KIND_KEYFRAME_STORE = 14,
    OBJECT_KIND_KEYFRAME = 15,
    OBJECT_KIND_TRACK_KEY = 16,
    OBJECT_KIND_TRACK_EVAL_NODE = 18,
    OBJECT_KIND_NINESLICE = 20,
    OBJECT_KIND_FILTER_HOST = 21,
    OBJECT_KIND_EFFECT_INSTANCE = 22,
    OBJECT_KIND_SKELETON_SKIN = 23,
    OBJECT_KIND_AUDIO_BUS = 26,
    OBJECT_KIND_AUDIO_EFFECT = 27,
    OBJECT_KIND_ZIP_ARCHIVE = 28,
    OBJECT_KIND_NATIVE_PROTOTYPE = 29,
};
constexpr int32_t OBJECT_KIND_COUNT = 30;

// Structs, accessor pairs and property objects are recycled instead of deleted.
inline bool OVObjectBase_IsPooledKind(int32_t kind) { return kind == 0 || kind == 2 || kind == 4; }

enum ObjectFlags : uint32_t {
    OBJECT_FLAG_EXTENSIBLE = 0x1,
    OBJECT_FLAG_DISPOSED = 0x2,
    OBJECT_FLAG_CONSTRUCTOR = 0x4,
    OBJECT_FLAG_GREY = 0x10,
    OBJECT_FLAG_REMEMBERED = 0x20,
};

class OVObjectBase;
// The property hooks of the object runtime.
using ObjectGetHook = void (*)(OVObjectBase* object, RValue* out, const char* name);
using ObjectDeleteHook = void (*)(OVObjectBase* object, RValue* out, const char* name, bool strict);
using ObjectDefineHook = int32_t (*)(OVObjectBase* object, const char* name, RValue* value, bool throwFlag);

class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
    virtual RValue* FindOrCreateVar(int32_t id) = 0;
    virtual RValue* GetOrCreateOwnVar(int32_t id) = 0;
};

class OVObjectBase : public CInstanceBase {
public:
    OVObjectBase(int32_t slotCount, uint32_t defaultKind);
    ~OVObjectBase() override;
    OVObjectBase(const OVObjectBase&) = delete;
    OVObjectBase& operator=(const OVObjectBase&) = delete;

    // Own variable, else along the prototype chain, else a new own variable.
    RValue* FindOrCreateVar(int32_t id) override;
    RValue* GetOrCreateOwnVar(int32_t id) override;
    // Marks the object and greys what it refers to; false when it was skipped.
    virtual bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize);
    virtual bool MarkOnlyThis(uint32_t* liveBitmap, int32_t bitmapSize);
    virtual void MarkChildren(uint32_t* liveBitmap, int32_t bitmapSize);
    virtual void Free(bool keepMap);
    // The collector thread's free: string and array values go to the release list.
    virtual void ThreadFree(bool keepMap, GCDecRefList* releaseList);
    // Clears every weak reference to the object.
    virtual void PreFree();
    // The object's disposer member, or null.
    virtual RValue* GetSpecialMember();
    // An instance's id (object kind 1); other objects have none and answer -1.
    virtual int32_t InstanceId() const { return -1; }
    // The object leaves the permanent roots on its way out: an instance gives
    // up its physics body now rather than when the collector frees it.
    virtual void LeavingRoots() {}

    bool IsExtensible() const { return (m_flags & OBJECT_FLAG_EXTENSIBLE) != 0; }
    VariableMap* Variables();  // created on first use

    // What the collector reads to grey and to mark an object comes first, in
    // the object's first cache line with the virtual table pointer (objects
    // are allocated aligned to their size): greying a child and marking it
    // later then touch one line, not two.
    RValue* m_pSlots = nullptr;
    OVObjectBase* m_pPrototype = nullptr;
    VariableMap* m_pVariables = nullptr;
    uint32_t m_flags = OBJECT_FLAG_EXTENSIBLE;
    uint32_t m_markCycle = 0;
    int32_t m_generation = 0;
    int32_t m_registryIndex = -1;
    int32_t m_objectKind = OBJECT_KIND_STRUCT;
    int32_t m_slotCount = 0;
    int32_t m_weakRefCount = 0;
    uint32_t m_createCycle = 0;

    OVObjectBase* m_pPoolNext = nullptr;
    OVObjectBase* m_pPoolPrevious = nullptr;  // a bytecode locals object keeps its enclosing scope here
    const char* m_pClassName = nullptr;
    ObjectGetHook m_getHook = nullptr;
    ObjectDeleteHook m_deleteHook = nullptr;
    ObjectDefineHook m_defineHook = nullptr;
    CWeakRef** m_pWeakRefs = nullptr;
    int32_t m_slotCapacity = 0;
    uint32_t m_defaultKind = VALUE_UNSET;
};

// The number of instance-variable ids of the game: the slot count objects are made with.
extern int32_t g_DefaultSlotCount;

// --- members by variable id --------------------------------------------------------

RValue* OVObjectBase_GetOrCreateSlotValue(OVObjectBase* object, int32_t id);
RValue* OVObjectBase_GetOrCreateVar(OVObjectBase* object, int32_t id);
RValue* OVObjectBase_FindOwnVar(const OVObjectBase* object, int32_t id);
inline bool OVObjectBase_IsExtensible(const OVObjectBase* object) { return object->IsExtensible(); }

// --- members by name ---------------------------------------------------------------

RValue* OVObjectBase_FindMember(OVObjectBase* object, const char* name);
RValue* OVObjectBase_GetOrCreateMember(OVObjectBase* object, const char* name);
bool OVObjectBase_HasVar(const OVObjectBase* object, const char* name);

// --- lifecycle ---------------------------------------------------------------------

// A plain object of the given kind, reused from that kind's pool when it has one,
// registered and placed in the generation new objects start in.
OVObjectBase* OVObjectBase_Alloc(int32_t slotCount, uint32_t defaultKind, int32_t objectKind, bool allocateSlots);
// The collector's way of destroying an object on the main thread.
void OVObjectBase_Free(OVObjectBase* object, bool keepMap);
void OVObjectBase_DrainPools();
void OVObjectBase_ReleaseVariables(OVObjectBase* object, bool keepMap, GCDecRefList* releaseList);
void OVObjectBase_AddWeakRef(OVObjectBase* object, CWeakRef* weakRef);
// Drops the weak reference from the object's array (the last entry takes its place).
void OVObjectBase_RemoveWeakRef(OVObjectBase* object, CWeakRef* weakRef);
void OVObjectBase_CallSpecialMember(OVObjectBase* object);
// Registers a newly constructed object and gives it its generation and create cycle.
void OVObjectBase_Register(OVObjectBase* object);

// A plain struct's "dispose" method, found along its prototype chain, called
// with the struct as self; nothing for other objects.
void OVObjectBase_CallDisposeMember(OVObjectBase* object);
// As OVObjectBase_Free on the main thread, but releases of strings and arrays
// wait in the list, as they do for the collector thread: the sweep applies
// them once every dead object is freed. The object's PreFree has run, and so
// has its "dispose" member (the sweep calls them all first).
void OVObjectBase_FreeDeferringReleases(OVObjectBase* object, GCDecRefList* releaseList);
// Objects of the pooled kinds freed by the collector thread, in the order it
// reset them, waiting for the main thread to merge them into the pools.
void OVObjectBase_ThreadFreePooled(OVObjectBase* object, bool keepMap, GCDecRefList* releaseList);
// Moves a list of reset objects (linked through m_pPoolNext) to the front of a kind's pool.
void OVObjectBase_MergeIntoPool(int32_t objectKind, OVObjectBase* head, OVObjectBase* tail);
// The collector thread's side of the pools: a reset object waits on its
// kind's list until the main thread, after the thread has caught up, merges
// every list into the pools.
void OVObjectBase_PushThreadPooled(OVObjectBase* object);
void OVObjectBase_MergeThreadPools();
int32_t OVObjectBase_PooledCount(int32_t objectKind);
// Deletes the object at the head of a kind's pool; false when that pool is empty.
bool OVObjectBase_DeletePoolHead(int32_t objectKind);

// --- the value-cell pool -----------------------------------------------------------

RValue* RValue_AllocCell();
// A cell from the pool proper, past the main thread's free list: safe on any thread.
RValue* RValue_AllocPoolCell();
void RValue_FreeCell(RValue* cell, GCDecRefList* list);
uint64_t RValue_CellPoolFreeBytes();
// Links a list of freed cells (through their payloads) to the front of the free list.
void RValue_MergeFreeCells(RValue* head, RValue* tail, int32_t count);

// --- a growable list of unique pointers --------------------------------------------

struct PtrList {
    void** data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
};
void PtrList_AddUnique(PtrList* list, void* pointer);
