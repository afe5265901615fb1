// The collector thread: hand-overs, what it leaves to the main thread, and
// its stop. This program also runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include "platform/kernel/threads.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_registry.h"
#include "runner/core/timing.h"
#include "tests/core/gc/gc_test_world.h"

namespace gc_thread_test {

using gc_test::Link;
using gc_test::NewStruct;
using gc_test::Watch;

class CollectorThread : public gc_test::World {
protected:
    static void SetUpTestSuite()
    {
        gc_test::MakeGlobalObject();
        GameClock_SetFPS(&g_GameClock, 60);  // the thread wakes about once a frame
        GC_StartThread();
    }
    // The thread must be gone before the process tears down what it uses.
    static void TearDownTestSuite() { GC_Shutdown(); }

    // Brings every earlier hand-over to an end.
    static void Drain()
    {
        GC_Collect(0);
        GC_WaitForThread();
        GC_DecRefPass();
    }
};

// An array of the given values, owned by the collector.
RValue NewArray(std::initializer_list<const RValue*> elements)
{
    RValue array;
    array.arr = Array_Create();
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    array.arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * elements.size()));
    for (const RValue* element : elements) RValue_CopyConstruct(&array.arr->m_pItems[array.arr->m_length++], element);
    return array;
}

TEST_F(CollectorThread, StringsHeldOnlyByDeadObjectsAreReleasedByTheMainThreadAfterTheHandOver)
{
    Drain();
    RValue text;
    RValue_InitString(&text, "held by a struct and an array");
    RefString* record = text.str;
    {
        OVObjectBase* holder = NewStruct();
        OVObjectBase_SetMemberValue(holder, "text", &text, 0);
        RValue array = NewArray({&text});
        OVObjectBase_SetMemberValue(holder, "array", &array, 0);
        RValue_Release(&array);
    }
    ASSERT_EQ(record->m_refCount, 3);

    const int32_t requests = GCThread_RequestCount();
    GC_Collect(0);
    EXPECT_EQ(GCThread_RequestCount(), requests + 1);
    GC_WaitForThread();
    EXPECT_EQ(record->m_refCount, 3);  // the thread deferred both releases
    GC_DecRefPass();
    EXPECT_EQ(record->m_refCount, 1);
    RValue_Release(&text);
}

TEST_F(CollectorThread, ACollectionThatFreesNothingHandsNothingOver)
{
    Drain();
    Drain();
    const int32_t requests = GCThread_RequestCount();
    GC_Collect(0);
    EXPECT_EQ(GCThread_RequestCount(), requests);
    GCStats stats;
    GC_GetStats(&stats);
    EXPECT_EQ(stats.collectionTime, 0);
}

// "collection_time" is the thread's last pass: once a pass without work
// follows a long hand-over, the figure drops to next to nothing.
TEST_F(CollectorThread, CollectionTimeIsTheBusyTimeOfTheThreadsLastPass)
{
    Drain();
    for (int i = 0; i < 20000; ++i) NewStruct();
    GC_Collect(0);
    GC_WaitForThread();
    GC_DecRefPass();

    constexpr int64_t kIdlePassUS = 50;  // far below freeing 20,000 objects
    const int64_t deadline = Timing_GetTimeUS() + 2000000;
    GCStats stats;
    do {
        KernelThread_Yield();
        GC_GetStats(&stats);
    } while (stats.collectionTime >= kIdlePassUS && Timing_GetTimeUS() < deadline);
    EXPECT_LT(stats.collectionTime, kIdlePassUS);
}

TEST_F(CollectorThread, FreedStructsReachThePoolsOnlyThroughTheDecRefPass)
{
    Drain();
    for (int i = 0; i < 100; ++i) NewStruct();
    const int32_t pooled = OVObjectBase_PooledCount(OBJECT_KIND_STRUCT);
    GC_Collect(0);
    GC_WaitForThread();
    EXPECT_EQ(OVObjectBase_PooledCount(OBJECT_KIND_STRUCT), pooled);
    GC_DecRefPass();
    EXPECT_GE(OVObjectBase_PooledCount(OBJECT_KIND_STRUCT), pooled + 100);
}

TEST_F(CollectorThread, SwitchingTheThreadOffTakesEffectWhenAMarkingCompletes)
{
    Drain();
    g_GCMultithreadedRequested = false;  // debug_event "MultithreadGCOff"
    EXPECT_TRUE(g_GCMultithreaded);
    const int32_t requests = GCThread_RequestCount();
    for (int i = 0; i < 10; ++i) NewStruct();
    const int32_t pooled = OVObjectBase_PooledCount(OBJECT_KIND_STRUCT);
    GC_Collect(0);
    EXPECT_FALSE(g_GCMultithreaded);
    EXPECT_EQ(GCThread_RequestCount(), requests);
    EXPECT_GE(OVObjectBase_PooledCount(OBJECT_KIND_STRUCT), pooled + 10);  // freed at once

    g_GCMultithreadedRequested = true;
    GC_Collect(0);
    const int32_t again = GCThread_RequestCount();
    NewStruct();
    GC_Collect(0);
    EXPECT_EQ(GCThread_RequestCount(), again + 1);
}

// Frames that drop structs holding one shared string and arrays of it, while
// the main thread keeps copying that string: a release on the thread would
// race with the copies. The frames run back to back, faster than the thread
// wakes (and at the mercy of the machine's load), so collections wait for it
// now and then; they still go on, and the registry empties once the thread
// has caught up.
TEST_F(CollectorThread, ChurnWithTheThreadKeepsCountsAndTheRegistryRight)
{
    Drain();
    RValue text;
    RValue_InitString(&text, "shared");
    const int32_t baseline = g_ObjectRegistry.count;
    const int32_t cycle = g_GCCycle;
    for (int frame = 0; frame < 300; ++frame) {
        for (int i = 0; i < 2000; ++i) {
            OVObjectBase* object = NewStruct();
            OVObjectBase_SetMemberValue(object, "text", &text, 0);
            if (i % 16 == 0) {
                RValue array = NewArray({&text, &text});
                OVObjectBase_SetMemberValue(object, "array", &array, 0);
                RValue_Release(&array);
            }
        }
        GC_FrameStep();
    }
    EXPECT_GT(g_GCCycle - cycle, 5);
    while (GCState != GC_STATE_IDLE) GC_FrameStep();
    Drain();
    Drain();  // array owners of a hand-over go with the next one
    EXPECT_EQ(text.str->m_refCount, 1);
    EXPECT_LT(g_ObjectRegistry.count - baseline, 100);
    RValue_Release(&text);
}

TEST_F(CollectorThread, ShutdownStopsTheThreadAndForgetsTheGlobalObject)
{
    Drain();
    Watch watch(NewStruct());
    OVObjectBase* global = g_pGlobalObject;
    GCObjectContainer* roots = g_pPermanentRoots;
    GC_Shutdown();
    EXPECT_EQ(g_pGlobalObject, nullptr);
    EXPECT_EQ(g_pPermanentRoots, nullptr);
    EXPECT_FALSE(g_GCGenerations[GC_NUM_GENERATIONS - 1].m_pRemembered->Contains(global));

    // Without the thread, dead objects are freed at once.
    const int32_t requests = GCThread_RequestCount();
    GC_Collect(0);
    EXPECT_FALSE(watch.Alive());
    EXPECT_EQ(GCThread_RequestCount(), requests);

    // The next game starts it again.
    g_pGlobalObject = global;
    g_pPermanentRoots = roots;
    GCGeneration_Remember(&g_GCGenerations[GC_NUM_GENERATIONS - 1], global);
    GC_StartThread();
    NewStruct();
    GC_Collect(0);
    EXPECT_EQ(GCThread_RequestCount(), requests + 1);
}

}  // namespace gc_thread_test
