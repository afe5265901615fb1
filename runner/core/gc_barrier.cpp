// Until the collector exists nothing is marked incrementally, so the barrier
// has nothing to record and there is no context stack.
#include "runner/core/gc_barrier.h"

OVObjectBase* GCContext_Top() { return nullptr; }
void GC_WriteBarrier(OVObjectBase* /*container*/, OVObjectBase* /*referenced*/) {}
OVObjectBase* RefArray_OwnerObject(const RefArray* /*array*/) { return nullptr; }
