// Generations, greying, the context stack, the write barrier and the roots.
#include <algorithm>

#include "runner/core/array/array_thing.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_container.h"
#include "runner/core/value/value.h"

GCGeneration g_GCGenerations[GC_NUM_GENERATIONS] = {0, 1, 2, 3, 4};

bool g_GCOn = true;
int32_t GCState = GC_STATE_IDLE;
int32_t g_GCCollectedGeneration = 0;
int32_t g_GCWindowLow = 0;
int32_t g_GCWindowHigh = 0;
uint32_t g_GCMarkCycle = 1;
int32_t g_GCCurrentGeneration = GC_NO_GENERATION;
int32_t g_GCMarkedCount = 0;
bool g_GCForced = false;

GCGreyEntry* g_GCGreyList = nullptr;
int32_t g_GCGreyCount = 0;
int32_t g_GCGreyCapacity = 0;
int32_t g_GCGreyCursor = 0;

OVObjectBase* g_pGlobalObject = nullptr;
GCObjectContainer* g_pPermanentRoots = nullptr;
int32_t g_GCDisposeVariableId = -1;

namespace {

int32_t s_newObjectGeneration = 0;

// The statics of GC_AddStaticRoot: addresses of OVObjectBase pointers.
PtrList s_staticRoots;

struct ContextStack {
    OVObjectBase** objects = nullptr;
    int32_t depth = 0;
    int32_t capacity = 0;
} s_context;

// Grows a pointer-sized array by doubling from 1.
template <typename T>
void GrowDoubling(T** items, int32_t* capacity)
{
    const int32_t grown = *capacity == 0 ? 1 : *capacity * 2;
    *items = static_cast<T*>(MM_ReAlloc(*items, sizeof(T) * static_cast<uint64_t>(grown)));
    *capacity = grown;
}

bool InWindow(const OVObjectBase* object)
{
    return object->m_registryIndex >= g_GCWindowLow && object->m_registryIndex < g_GCWindowHigh;
}

bool MarkedThisCycle(const OVObjectBase* object) { return object->m_markCycle == g_GCMarkCycle; }

}  // namespace

GCGeneration::GCGeneration(int32_t generation) : m_pRemembered(new ObjectPointerSet(16)), m_generation(generation) {}

GCGeneration::~GCGeneration()
{
    delete m_pRemembered;
    MM_Free(m_pRoots);
}

int32_t GC_GetNewObjectGeneration() { return s_newObjectGeneration; }
void GC_SetNewObjectGeneration(int32_t generation) { s_newObjectGeneration = generation; }

void GC_GreyObject(OVObjectBase* object, bool forced, OVObjectBase* /*container*/)
{
    if (object == nullptr) return;
    if ((object->m_flags & OBJECT_FLAG_GREY) != 0 || MarkedThisCycle(object)) return;
    if (!forced && object->m_generation > g_GCCurrentGeneration) return;
    object->m_flags |= OBJECT_FLAG_GREY;
    if (g_GCGreyCount == g_GCGreyCapacity) GrowDoubling(&g_GCGreyList, &g_GCGreyCapacity);
    g_GCGreyList[g_GCGreyCount++] = GCGreyEntry{object, forced};
}

void GC_MarkValueNoContainer(const RValue* value) { GC_MarkValue(value, nullptr); }

void GC_MarkValue(const RValue* value, OVObjectBase* container)
{
    switch (RValue_Kind(value)) {
    case VALUE_OBJECT:
    case VALUE_ACCESSOR: GC_GreyObject(value->obj, false, container); break;
    case VALUE_ARRAY:
        if (value->arr != nullptr) GC_GreyObject(RefArray_OwnerObject(value->arr), false, container);
        break;
    default: break;
    }
}

void GC_MarkValues(const RValue* values, int32_t count, OVObjectBase* container)
{
    // Greying reads each held object's first line, a cache miss apiece in a
    // large array: the object a few values ahead is asked for meanwhile.
    constexpr int32_t kAhead = 16;
    for (int32_t i = 0; i < count; ++i) {
        if (i + kAhead < count) {
            const RValue* ahead = &values[i + kAhead];
            const uint32_t kind = RValue_Kind(ahead);
            if (kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) __builtin_prefetch(ahead->obj);
        }
        GC_MarkValue(&values[i], container);
    }
}

OVObjectBase* RefArray_OwnerObject(const RefArray* array) { return array->m_pOwner; }

// --- generations -------------------------------------------------------------------

void GCGeneration_Remember(GCGeneration* generation, OVObjectBase* object)
{
    object->m_flags |= OBJECT_FLAG_REMEMBERED;
    generation->m_pRemembered->Insert(object, object);
}

void GCGeneration_Forget(GCGeneration* generation, OVObjectBase* object) { generation->m_pRemembered->Delete(object); }

void GCGeneration_IncludeIndex(GCGeneration* generation, int32_t index)
{
    generation->m_lowestIndex = std::min(generation->m_lowestIndex, index);
    generation->m_highestIndex = std::max(generation->m_highestIndex, index);
}

void GCGeneration_AddRoot(GCGeneration* generation, OVObjectBase* object, bool forced)
{
    if (!forced && object->m_generation != generation->m_generation) return;
    if (generation->m_rootCount == generation->m_rootCapacity)
        GrowDoubling(&generation->m_pRoots, &generation->m_rootCapacity);
    generation->m_pRoots[generation->m_rootCount++] = object;
}

void GCGeneration_ClearRoots(GCGeneration* generation) { generation->m_rootCount = 0; }

void GCGeneration_Reset(GCGeneration* generation)
{
    // The members keep their remembered flag: an object may still be in
    // another generation's set, and the sweep only looks there when it is set.
    generation->m_pRemembered->Clear();
    generation->m_rootCount = 0;
    generation->m_lowestIndex = 0x7fffffff;
    generation->m_highestIndex = -1;
    // The cycle counter starts again at 0, so a last cycle kept from before
    // would make the scheduler's "cycles since" negative.
    generation->m_lastCycle = -1;
    generation->m_baselineMarked = 0;
    generation->m_baselineCollected = 0;
    generation->m_marked = 0;
    generation->m_collected = 0;
    generation->m_ratio = 4096.0f;
    generation->m_savedAge = 0;
    generation->m_age = 0;
    generation->m_baselineGeneration = 0;
    generation->m_time = 0;
}

// --- context stack -----------------------------------------------------------------

void GCContext_Push(OVObjectBase* object)
{
    if (!g_GCOn) return;
    if (s_context.depth == s_context.capacity) GrowDoubling(&s_context.objects, &s_context.capacity);
    s_context.objects[s_context.depth++] = object;
}

int32_t GCContext_Pop(int32_t count)
{
    s_context.depth = std::max(s_context.depth - count, 0);
    return s_context.depth;
}

OVObjectBase* GCContext_Top() { return s_context.depth > 0 ? s_context.objects[s_context.depth - 1] : nullptr; }

int32_t GCContext_Depth() { return s_context.depth; }

OVObjectBase* GCContext_At(int32_t position) { return s_context.objects[position]; }

// --- write barrier -----------------------------------------------------------------

void GC_WriteBarrier(OVObjectBase* container, OVObjectBase* referenced)
{
    if (!g_GCOn || container == nullptr || referenced == nullptr) return;

    // During marking, a reference stored into an object that will not be
    // scanned again (marked already, or outside the window) would be missed.
    const bool marking = GCState == GC_STATE_MARKING;
    const bool collectable = marking && InWindow(referenced) && !MarkedThisCycle(referenced) &&
                             referenced->m_generation <= g_GCCollectedGeneration;
    bool greyed = false;
    if (collectable && (MarkedThisCycle(container) || !InWindow(container))) {
        GC_GreyObject(referenced, false, container);
        greyed = true;
    }

    // An older object referring to a younger one: the younger must be a root of
    // its own generation's collections, and the older a root of the generations
    // in between.
    if (container->m_generation > referenced->m_generation) {
        GCGeneration_Remember(&g_GCGenerations[referenced->m_generation], referenced);
        // The remembered set was walked when the collection started; whatever
        // joins it now is greyed here, whoever the container is.
        if (collectable && !greyed) GC_GreyObject(referenced, false, container);
        for (int32_t g = referenced->m_generation + 1; g < container->m_generation; ++g)
            GCGeneration_Remember(&g_GCGenerations[g], container);
    }
}

// --- roots -------------------------------------------------------------------------

void GC_AddRoot(OVObjectBase* object)
{
    if (g_pPermanentRoots == nullptr || object == nullptr) return;
    g_pPermanentRoots->Add(object);
    GC_WriteBarrier(g_pPermanentRoots, object);
}

void GC_RemoveRoot(OVObjectBase* object)
{
    if (object == nullptr) return;
    // An instance leaving the roots is on its way out: its body goes now, not
    // whenever the collector gets to it.
    if (object->m_objectKind == OBJECT_KIND_INSTANCE) object->LeavingRoots();
    if (g_pPermanentRoots == nullptr) return;
    g_pPermanentRoots->Remove(object);
    g_pPermanentRoots->ShrinkIfSparse();
}

void GC_AddStaticRoot(OVObjectBase** holder) { PtrList_AddUnique(&s_staticRoots, holder); }

void GC_GreyStaticRoots()
{
    for (int32_t i = 0; i < s_staticRoots.count; ++i)
        GC_GreyObject(*static_cast<OVObjectBase**>(s_staticRoots.data[i]), true, nullptr);
}

void GC_ForgetStaticRoots()
{
    for (int32_t i = 0; i < s_staticRoots.count; ++i) *static_cast<OVObjectBase**>(s_staticRoots.data[i]) = nullptr;
    s_staticRoots.count = 0;
}

void GC_ForgetObject(OVObjectBase* object)
{
    for (int32_t g = 0; g <= object->m_generation && g < GC_NUM_GENERATIONS; ++g)
        GCGeneration_Forget(&g_GCGenerations[g], object);
}
