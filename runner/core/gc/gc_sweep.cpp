// The end of a collection: dispose calls, the sweep of dead objects, and the
// bookkeeping the scheduler reads.
#include <algorithm>

#include "runner/core/console.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_dec_ref_list.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_registry.h"
#include "runner/core/timing.h"
#include "runner/core/variable_names.h"

namespace {

// The sweep's own releases when no collector thread takes the dead objects.
GCDecRefList s_sweepReleases;

constexpr uint32_t kAllMarked = 0xffffffffu;
constexpr float kUnmeasuredRatio = 4096.0f;

// An unmarked object of generations 0 to g in the window, or null.
OVObjectBase* DeadObjectAt(int32_t slot, int32_t g)
{
    if (GCBitmap_IsMarked(slot)) return nullptr;
    OVObjectBase* object = g_ObjectRegistry.slots[slot];
    return object != nullptr && object->m_generation <= g ? object : nullptr;
}

// Visits the unmarked objects of generations 0 to g in the window in slot
// order, a bitmap word at a time: a word of marked objects is passed over
// whole. What the visit makes lies outside the window.
template <typename Visit>
void ForEachDeadObject(int32_t g, Visit visit)
{
    for (int32_t first = g_GCWindowLow & ~31; first < g_GCWindowHigh; first += 32) {
        uint32_t unmarked = ~g_GCMarkBitmap[first >> 5];
        while (unmarked != 0) {
            const int32_t slot = first + __builtin_ctz(unmarked);
            unmarked &= unmarked - 1;
            if (slot < g_GCWindowLow || slot >= g_GCWindowHigh) continue;
            if (OVObjectBase* object = DeadObjectAt(slot, g)) visit(object);
        }
    }
}

// Calls the disposer of every dead object that has one and was not offered it
// yet; true when any ran. A disposer may bring objects back to life, so the
// collection then starts again before anything is freed.
bool CallDisposers(int32_t g)
{
    if (g_GCDisposeVariableId < 0) g_GCDisposeVariableId = Variable_LookupInstanceId("@@Dispose@@");
    if (g_GCDisposeVariableId < 0) return false;

    bool called = false;
    ForEachDeadObject(g, [&called](OVObjectBase* object) {
        if ((object->m_flags & OBJECT_FLAG_DISPOSED) != 0) return;
        const RValue* member = object->GetSpecialMember();
        if (member == nullptr) return;
        // Flagged first: a disposer that throws is not called again.
        object->m_flags |= OBJECT_FLAG_DISPOSED;
        GCState = GC_STATE_RESTART;
        called = true;
        const RValue method = *member;
        RValue result;
        RValue_InitUndefined(&result);
        Method_CallValue(object, &result, &method, 0, nullptr);
        RValue_Release(&result);
    });
    return called;
}

// Freed on the main thread, a dead plain struct has its "dispose" member
// called, as OVObjectBase_Free does. All are called before anything is
// freed: the method, the prototype it is found on and whatever it reads may
// be dead too, anywhere in the window. Objects they make lie outside it.
void CallDisposeMembers(int32_t g)
{
    ForEachDeadObject(g, [](OVObjectBase* object) { OVObjectBase_CallDisposeMember(object); });
}

void FreeDeadObject(OVObjectBase* object, int32_t slot, int32_t g)
{
    if (object->m_registryIndex != slot) {
        g_DebugConsole->Output("Entry in wrong slot - entry = %d, actual = %d\n", object->m_registryIndex, slot);
        object->m_registryIndex = slot;  // so that freeing clears this slot, not another object's
    }
    if ((object->m_flags & OBJECT_FLAG_REMEMBERED) != 0)
        for (int32_t j = 0; j <= g; ++j) GCGeneration_Forget(&g_GCGenerations[j], object);

    // Not every class's Free runs PreFree itself (instances leave their lists
    // and weak references there), so the collector does, on this thread.
    object->PreFree();
    if (!GCThread_TakesObjects()) {
        OVObjectBase_FreeDeferringReleases(object, &s_sweepReleases);
        return;
    }
    ObjectRegistry_Remove(&g_ObjectRegistry, slot);
    object->m_registryIndex = -1;
    GCThread_AddToFreeList(object);
}

// Walks the window a bitmap word at a time; a word of marked objects is
// skipped whole. Stops once every registered object has been seen.
int32_t Sweep(int32_t g)
{
    const int32_t registered = g_ObjectRegistry.count;
    int32_t seen = 0;
    int32_t collected = 0;
    for (int32_t first = g_GCWindowLow & ~31; first < g_GCWindowHigh && seen < registered; first += 32) {
        if (g_GCMarkBitmap[first >> 5] == kAllMarked) {
            seen += 32;
            continue;
        }
        const int32_t end = std::min(first + 32, g_GCWindowHigh);
        for (int32_t slot = std::max(first, g_GCWindowLow); slot < end; ++slot) {
            if (g_ObjectRegistry.slots[slot] == nullptr) continue;
            ++seen;
            OVObjectBase* object = DeadObjectAt(slot, g);
            if (object == nullptr) continue;
            FreeDeadObject(object, slot, g);
            ++collected;
        }
    }
    return collected;
}

// Baselines of the generations older than g are taken again once they have
// been collected since g was: the scheduler compares against them.
void UpdateBaselines(int32_t g, int32_t cycle)
{
    GCGeneration& collected = g_GCGenerations[g];
    if (collected.m_lastCycle == -1) {
        collected.m_baselineCollected = collected.m_collected;
        collected.m_baselineMarked = g_GCMarkedCount;
        collected.m_baselineGeneration = g;
    }
    if (cycle - collected.m_lastCycle >= 1) {
        collected.m_baselineGeneration = g;
        for (int32_t j = g + 1; j < GC_NUM_GENERATIONS; ++j) {
            GCGeneration& older = g_GCGenerations[j];
            if (older.m_lastCycle < 0 || older.m_lastCycle <= collected.m_lastCycle) continue;
            older.m_baselineMarked = older.m_marked;
            older.m_ratio = older.m_marked == 0
                                ? kUnmeasuredRatio
                                : static_cast<float>(older.m_collected) / static_cast<float>(older.m_marked);
            older.m_savedAge = older.m_age;
            older.m_baselineGeneration = j;
        }
    }
    collected.m_age = g_GCLargestAge;
    collected.m_lastCycle = cycle;
    collected.m_marked = g_GCMarkedCount;
    collected.m_time += Timing_GetTimeUS() - g_GCStepStart;
}

}  // namespace

void GC_FinishCollection(int32_t g, int32_t cycle)
{
    if (CallDisposers(g)) {
        g_GCWindowLow = 0;
        g_GCWindowHigh = 0;
        return;
    }

    // Freeing a struct may run its "dispose" member; stores it makes must not
    // grey objects the sweep is about to free.
    GCState = GC_STATE_IDLE;
    g_GCGreyCount = 0;
    g_GCGreyCursor = 0;
    if (!GCThread_TakesObjects()) CallDisposeMembers(g);
    g_GCGenerations[g].m_collected = Sweep(g);
    if (!GCThread_TakesObjects()) GC_ApplyReleaseList(&s_sweepReleases);
    GCThread_HandOver();
    GC_AgeRememberedSets(g);
    GC_CompactIfDue(g);
    UpdateBaselines(g, cycle);

    g_GCWindowLow = 0;
    g_GCWindowHigh = 0;
    g_GCStatsValid = true;
}
