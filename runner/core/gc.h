// The collector's state and the bookkeeping that objects and values take part in.
//
// Collectable objects live in five generations (0 youngest, 4 oldest). Each
// generation keeps a window of registry indexes holding its objects and a
// remembered set of objects that count as roots when it is collected. Every
// store of an object reference into another object goes through
// GC_WriteBarrier, with the object being written on top of the context stack.
#pragma once

#include <cstdint>

#include "runner/core/hash_map.h"

class OVObjectBase;
class GCObjectContainer;
struct RValue;

constexpr int GC_NUM_GENERATIONS = 5;
// The generation of no collection: every object lies at or below it.
constexpr int GC_NO_GENERATION = 5;

enum GCStateValue : int32_t {
    GC_STATE_IDLE = 0,
    GC_STATE_MARKING = 1,
    GC_STATE_RESTART = 2,  // dispose methods ran; start afresh
};

struct GCGeneration {
    GCGeneration();
    ~GCGeneration();
    GCGeneration(const GCGeneration&) = delete;
    GCGeneration& operator=(const GCGeneration&) = delete;

    ObjectPointerSet* m_pRemembered;
    OVObjectBase** m_pRoots = nullptr;
    int32_t m_rootCount = 0;
    int32_t m_rootCapacity = 0;
    int32_t m_generation = 0;
    int32_t m_lowestIndex = 0x7fffffff;  // window of registry indexes, both ends included
    int32_t m_highestIndex = -1;
    int32_t m_lastCycle = -1;
    int32_t m_baselineMarked = 0;
    int32_t m_baselineCollected = 0;
    int32_t m_marked = 0;
    int32_t m_collected = 0;
    float m_ratio = 4096.0f;
    int32_t m_savedAge = 0;
    int32_t m_age = 0;
    int32_t m_baselineGeneration = 0;
    int64_t m_time = 0;
};

extern GCGeneration g_GCGenerations[GC_NUM_GENERATIONS];

// Collector state (main thread).
extern bool g_GCOn;  // never cleared
extern int32_t GCState;
extern int32_t g_GCCollectedGeneration;
extern int32_t g_GCWindowLow;  // the window under scan, [low, high)
extern int32_t g_GCWindowHigh;
extern uint32_t g_GCMarkCycle;
extern int32_t g_GCCurrentGeneration;
extern int32_t g_GCMarkedCount;
extern bool g_GCForced;

struct GCGreyEntry {
    OVObjectBase* object;
    bool forced;
};
extern GCGreyEntry* g_GCGreyList;
extern int32_t g_GCGreyCount;
extern int32_t g_GCGreyCapacity;
extern int32_t g_GCGreyCursor;

// The global object (kept in generation 4's remembered set) and the container
// that keeps every object added with GC_AddRoot alive.
extern OVObjectBase* g_pGlobalObject;
extern GCObjectContainer* g_pPermanentRoots;
// The variable id of "@@Dispose@@" once the collector has looked it up; -1 before.
extern int32_t g_GCDisposeVariableId;

// The generation new objects start in: 4 while the game data is read, 0 after.
int32_t GC_GetNewObjectGeneration();
void GC_SetNewObjectGeneration(int32_t generation);

void GC_GreyObject(OVObjectBase* object, bool forced, OVObjectBase* container);
void GC_MarkValue(const RValue* value, OVObjectBase* container);
void GC_MarkValueNoContainer(const RValue* value);

void GCGeneration_Remember(GCGeneration* generation, OVObjectBase* object);
void GCGeneration_Forget(GCGeneration* generation, OVObjectBase* object);
void GCGeneration_IncludeIndex(GCGeneration* generation, int32_t index);
void GCGeneration_AddRoot(GCGeneration* generation, OVObjectBase* object, bool forced);
void GCGeneration_ClearRoots(GCGeneration* generation);
void GCGeneration_Reset(GCGeneration* generation);

// The context stack: the object whose members are being written.
void GCContext_Push(OVObjectBase* object);
int32_t GCContext_Pop(int32_t count);
OVObjectBase* GCContext_Top();

// Pushes an object for the life of a scope.
class GCContextScope {
public:
    explicit GCContextScope(OVObjectBase* object) { GCContext_Push(object); }
    ~GCContextScope() { GCContext_Pop(1); }
    GCContextScope(const GCContextScope&) = delete;
    GCContextScope& operator=(const GCContextScope&) = delete;
};

void GC_WriteBarrier(OVObjectBase* container, OVObjectBase* referenced);
void GC_AddRoot(OVObjectBase* object);
void GC_RemoveRoot(OVObjectBase* object);
// Removes the object from the remembered sets of generations 0 to its own.
void GC_ForgetObject(OVObjectBase* object);

// The collected object that keeps an array record alive, or null.
struct RefArray;
OVObjectBase* RefArray_OwnerObject(const RefArray* array);
