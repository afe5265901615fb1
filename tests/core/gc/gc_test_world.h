// A collector world for tests: the global object and the permanent-root
// container as the shell makes them, and weak references that watch whether
// an object is still alive.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_container.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/object/weak_ref.h"
#include "runner/core/run_flags.h"
#include "runner/core/timing.h"
#include "runner/instance/instance.h"
#include "runner/room/room.h"
#include "tests/support/runner_fixture.h"

namespace gc_test {

// Made once per process (again after a test shut the collector down), old
// from the start, as the shell's chunk pass makes them.
inline void MakeGlobalObject()
{
    if (g_pGlobalObject != nullptr) return;
    Timing_Init();
    GC_SetNewObjectGeneration(GC_NUM_GENERATIONS - 1);
    g_pGlobalObject = OVObjectBase_Alloc(g_DefaultSlotCount, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GCGeneration_Remember(&g_GCGenerations[GC_NUM_GENERATIONS - 1], g_pGlobalObject);
    g_pPermanentRoots = new GCObjectContainer();
    OVObjectBase_SetMemberObject(g_pGlobalObject, "@@ObjectContainer@@", g_pPermanentRoots, 0);
    GC_SetNewObjectGeneration(0);
}

inline OVObjectBase* NewStruct()
{
    RValue value;
    RValue_SetNewStruct(&value);
    Struct_InitObject(&value);
    return value.obj;
}

// Stores with the write barrier, as every member setter does.
inline void Link(OVObjectBase* container, const char* member, OVObjectBase* object)
{
    OVObjectBase_SetMemberObject(container, member, object, 0);
}

inline void Unlink(OVObjectBase* container, const char* member) { OVObjectBase_SetMemberReal(container, member, 0, 0); }

// A rooted weak reference: it lives through every collection and reads null
// once its target has been freed.
class Watch {
public:
    explicit Watch(OVObjectBase* target) : m_weakRef(new CWeakRef())
    {
        CWeakRef_SetTarget(m_weakRef, target);
        OVObjectBase_AddWeakRef(target, m_weakRef);
        GC_AddRoot(m_weakRef);
    }
    ~Watch() { GC_RemoveRoot(m_weakRef); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    bool Alive() const { return m_weakRef->m_pTarget != nullptr; }
    CWeakRef* WeakRef() const { return m_weakRef; }

private:
    CWeakRef* m_weakRef;
};

// Each test starts with no collection in progress, generation 0 next and the
// switches at their start values, and leaves the same way.
class World : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        MakeGlobalObject();
        Settle();
    }

    void TearDown() override
    {
        g_GameRunning = false;
        g_RunRoom = nullptr;
        g_LayerScriptInstance = nullptr;
        while (GCContext_Depth() > 0) GCContext_Pop(1);
        Settle();
    }

    // Ends any collection, frees what earlier tests left unreachable and
    // makes generation 0 the next. (GC_Reset would also forget the remembered
    // sets, which still keep live objects here.)
    static void Settle()
    {
        g_GCAutomatic = true;
        g_GCRequested = false;
        g_GCMultithreadedRequested = g_GCMultithreaded = true;
        GC_TargetFrameTime = 100;
        GC_Collect(GC_NUM_GENERATIONS - 1);
        GC_WaitForThread();
        GC_DecRefPass();
        g_GCNextGeneration = 0;
    }
};

}  // namespace gc_test
