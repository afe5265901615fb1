// The collector's state and the bookkeeping that objects and values take part in.
//
// Collectable objects live in five generations (0 youngest, 4 oldest). Each
// generation keeps a window of registry indexes holding its objects and a
// remembered set of objects that count as roots when it is collected. Every
// store of an object reference into another object goes through
// GC_WriteBarrier, with the object being written on top of the context stack.
//
// A collection marks from the collected generation's remembered set, the
// room's roots, the objects on the context stack and whatever the barrier
// greys; it is spread over frames under a time budget. Dead objects are
// offered their dispose method, then freed at once or handed to the collector
// thread, which deletes them while the main thread goes on.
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
    GCGeneration(int32_t generation = 0);  // implicit: the records are numbered in a braced list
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
// GC_MarkValue for each of count values in a row (an array's elements, an object's slots).
void GC_MarkValues(const RValue* values, int32_t count, OVObjectBase* container);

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
// The objects on the stack, bottom first; the collector marks them as roots.
int32_t GCContext_Depth();
OVObjectBase* GCContext_At(int32_t position);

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
// Notes a process static that holds an object for the run (a prototype, a
// cache's keeper): the object it holds is a root of every collection, also
// before the global object and the permanent roots exist, until GC_Shutdown
// clears the static, so that the next start-up in the process makes its own.
void GC_AddStaticRoot(OVObjectBase** holder);
// Removes the object from the remembered sets of generations 0 to its own.
void GC_ForgetObject(OVObjectBase* object);

// The collected object that keeps an array record alive, or null.
struct RefArray;
OVObjectBase* RefArray_OwnerObject(const RefArray* array);

// --- switches ----------------------------------------------------------------------

// Clear: GC_Collect runs only on request (gc_enable, -headless).
extern bool g_GCAutomatic;
// Set by gc_collect: the next GC_Collect starts a complete collection.
extern bool g_GCRequested;
// Dead objects go to the collector thread instead of being freed at once.
extern bool g_GCMultithreaded;
// What g_GCMultithreaded becomes when the next marking completes.
extern bool g_GCMultithreadedRequested;
// Marking budget of one step in microseconds; never negative.
extern int64_t GC_TargetFrameTime;

// --- collection --------------------------------------------------------------------

// The generation the next collection takes, and the one the last took.
extern int32_t g_GCNextGeneration;
extern int32_t g_GCLastGeneration;
// Collections completed or restarted after dispose calls ("gc_frame").
extern int32_t g_GCCycle;
// Set when a collection completes; cleared at the start of every GC_Collect.
extern bool g_GCStatsValid;

// One collector step, then the choice of the next generation. -1 continues
// the collection in progress (the frame step); a generation of 0 or more
// starts a complete collection of generations 0 to it.
void GC_Collect(int32_t generation);
inline void GC_FrameStep() { GC_Collect(-1); }
// One step of the collection of generations 0 to g; complete runs it to the end.
void GC_CollectGeneration(int32_t g, int32_t cycle, bool complete);

// The instances that run layer scripts and camera scripts, and the one the
// debugger evaluates watches with: roots of every step while a room exists.
// The rooms subsystem and the debugger set them; null while they do not exist.
extern OVObjectBase* g_LayerScriptInstance;
extern OVObjectBase* g_CameraScriptInstance;
extern OVObjectBase* g_DebugWatchInstance;

struct GCStats {
    int32_t objectsTouched;  // of the last collection, when the statistics are valid
    int32_t objectsCollected;
    int64_t traversalTime;   // microseconds
    int64_t collectionTime;  // the collector thread's last busy time, microseconds
    int32_t frame;
    int32_t generationCollected;
    int32_t numGenerations;
    int32_t objectsInGeneration[GC_NUM_GENERATIONS];
};
void GC_GetStats(GCStats* stats);

// --- the collector thread and the ends of a game -----------------------------------

struct Thread;
// Starts the "GC Thread" once. When it cannot be made, objects are freed on
// the main thread from then on.
void GC_StartThread();
// Cleared, GC_StartThread makes no thread and objects are freed on the main
// thread, as when it cannot be made: for a process whose every run of the
// same input must do the same (the fuzz targets), which a thread woken by
// the clock would not.
extern bool g_GCThreadWanted;
void GC_ThreadProc(Thread* thread);
// True when the thread has processed every hand-over (also when there is no thread).
bool GC_ThreadCaughtUp();
// Spins until the thread has caught up.
void GC_WaitForThread();
// Applies on the main thread what the thread deferred: string and array
// releases, value cells and the objects it reset for the pools.
void GC_DecRefPass();
// A whole collection, waiting for the thread (nothing with -headless).
void GC_CollectAll();
// The same whatever the mode: for the end of a game whose process goes on
// to another, which must not start with this one's objects.
void GC_CollectWhole();
// Lets the thread finish and stops it, and forgets the global object, the
// permanent-root container and the statics of GC_AddStaticRoot so that a
// following GC_CollectAll frees everything.
void GC_Shutdown();
// Empties the generations and starts the scheduling again. Objects still
// alive lose their windows and remembered sets: for after GC_CollectAll.
void GC_Reset();
