// What the collector's own files share: the mark bitmap, the step clock and
// the main thread's end of the hand-over to the collector thread.
#pragma once

#include <cstdint>

struct GCDecRefList;
struct RValue;

class OVObjectBase;

// One bit per registry slot, set when the slot's object is marked.
extern uint32_t* g_GCMarkBitmap;
extern int32_t g_GCMarkBitmapWords;

inline bool GCBitmap_IsMarked(int32_t slot) { return (g_GCMarkBitmap[slot >> 5] & (1u << (slot & 31))) != 0; }

// When the running step started, microseconds.
extern int64_t g_GCStepStart;
// Largest age (mark cycle - create cycle) among the collected generation's
// remembered objects, noted when the collection started.
extern int32_t g_GCLargestAge;

// Ungreys what a collection left on the grey list and the wide-object stack
// and empties both.
void GC_DropGreyEntries();

// Dispose calls, sweep, ageing, compaction and bookkeeping of generation g
// once its marking is done. When dispose methods ran, nothing is freed and
// GCState says the collection must start again.
void GC_FinishCollection(int32_t g, int32_t cycle);

// Moves the remembered objects of generations g - 2 to 0 one generation up.
void GC_AgeRememberedSets(int32_t g);
// After a collection of g: when due, packs the registry slots of generations
// 0 to g together, promoting objects below g - 1 one generation.
void GC_CompactIfDue(int32_t g);

// The collector thread, when it runs and takes dead objects.
bool GCThread_TakesObjects();
// Appends a dead object (unregistered, PreFree done) to the free list.
void GCThread_AddToFreeList(OVObjectBase* object);
// Without the collector thread the sweep frees dead objects on the main
// thread through a release list of its own, applied here once the sweep is
// over: a dead array may hold another dead array, whose storage must
// outlive every release that points into it.
void GC_ApplyReleaseList(GCDecRefList* list);
// Hands the free list over; an empty one only sets the collection time to 0.
void GCThread_HandOver();
// The number of hand-overs made, for tests.
int32_t GCThread_RequestCount();
// Microseconds the thread was busy with its last hand-over; 0 after a
// collection that freed nothing.
int64_t GCThread_CollectionTime();

// GC_MarkValue for a value no object holds.
void GC_MarkValueNoContainer(const RValue* value);

// Greys, as forced roots, the objects of the statics noted by GC_AddStaticRoot.
void GC_GreyStaticRoots();
// Clears every static noted by GC_AddStaticRoot and forgets them.
void GC_ForgetStaticRoots();
