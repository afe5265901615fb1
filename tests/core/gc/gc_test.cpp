#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_poison.h"
#include "runner/core/object/object_registry.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/core/variable_names.h"
#include "runner/shell/game_link.h"
#include "tests/core/gc/gc_test_world.h"

namespace gc_test {

using gc_test::Link;
using gc_test::NewStruct;
using gc_test::Unlink;
using gc_test::Watch;
using Collector = gc_test::World;

class StringConsole final : public tagIConsole {
public:
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        char line[512];
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(line, sizeof line, format, arguments);
        va_end(arguments);
        text += line;
    }
    std::string text;
};

RValue ReadWeakRef(CWeakRef* weakRef)
{
    RValue result;
    RValue_InitUndefined(&result);
    WeakRef_GetRef(result, reinterpret_cast<CInstance*>(weakRef), nullptr, 0, nullptr);
    return result;
}

TEST_F(Collector, CyclesWithoutARootAreFreedAndWeakReferencesThenReadUndefined)
{
    OVObjectBase* a = NewStruct();
    OVObjectBase* b = NewStruct();
    Link(a, "next", b);
    Link(b, "next", a);
    OVObjectBase* c = NewStruct();
    OVObjectBase* d = NewStruct();
    Link(c, "next", d);
    Link(d, "next", c);
    Link(g_pGlobalObject, "gc_test_cycle", c);
    // An instance in no room and no list: its class frees it without clearing
    // its weak references, the collector must do that.
    auto* instance = new CInstance(0, 0, 100001, -1, false);
    Watch watchA(a), watchB(b), watchC(c), watchD(d), watchInstance(instance);
    EXPECT_EQ(ReadWeakRef(watchA.WeakRef()).obj, a);

    GC_Collect(0);
    EXPECT_FALSE(watchA.Alive());
    EXPECT_FALSE(watchB.Alive());
    EXPECT_FALSE(watchInstance.Alive());
    const RValue gone = ReadWeakRef(watchA.WeakRef());
    EXPECT_EQ(RValue_Kind(&gone), VALUE_UNDEFINED);
    EXPECT_TRUE(watchC.Alive());
    EXPECT_TRUE(watchD.Alive());

    Unlink(g_pGlobalObject, "gc_test_cycle");
    GC_Collect(GC_NUM_GENERATIONS - 1);
    EXPECT_FALSE(watchC.Alive());
    EXPECT_FALSE(watchD.Alive());
}

// A process that asks for no collector thread gets none: dead objects are
// freed at once on the main thread, as when the thread cannot be made.
TEST_F(Collector, WithoutTheThreadWantedStartingItMakesNoneAndObjectsAreFreedAtOnce)
{
    const bool savedMultithreaded = g_GCMultithreaded, savedRequested = g_GCMultithreadedRequested;
    g_GCThreadWanted = false;
    GC_StartThread();
    g_GCThreadWanted = true;
    EXPECT_FALSE(g_GCMultithreaded);
    EXPECT_FALSE(g_GCMultithreadedRequested);
    OVObjectBase* dead = NewStruct();
    Watch watch(dead);
    GC_Collect(0);
    EXPECT_FALSE(watch.Alive());
    EXPECT_TRUE(GC_ThreadCaughtUp());
    g_GCMultithreaded = savedMultithreaded;
    g_GCMultithreadedRequested = savedRequested;
}

// Without the collector thread, a dead array holding another dead array must
// not touch the inner record after it was freed, whichever is swept first; a
// live array it held only loses that holder.
TEST_F(Collector, DeadArraysHoldingEachOtherAreFreedSafelyOnTheMainThread)
{
    const bool savedCopyOnWrite = g_ArrayCopyOnWrite;
    const bool savedMultithreaded = g_GCMultithreaded;
    g_ArrayCopyOnWrite = true;
    g_GCMultithreaded = false;

    auto arrayValue = [](RefArray* array) {
        RValue value;
        value.kind = VALUE_ARRAY;
        value.arr = array;
        return value;
    };
    RefArray* live = Array_Create();
    RValue liveValue = arrayValue(live);
    OVObjectBase* holder = NewStruct();
    Link(g_pGlobalObject, "gc_test_holder", holder);
    OVObjectBase_SetMemberValue(holder, "kept", &liveValue, 0);
    RValue_Release(&liveValue);  // the member holds it now

    // Inner arrays made first and last, so that the sweep meets one before
    // and one after the outer array.
    RefArray* innerFirst = Array_Create();
    RefArray* outer = Array_Create();
    RefArray* innerLast = Array_Create();
    const RValue elements[] = {arrayValue(innerFirst), arrayValue(live), arrayValue(innerLast)};
    for (int32_t i = 0; i < 3; ++i) Array_SetElement(outer, &elements[i], nullptr, i);
    for (RefArray* inner : {innerFirst, innerLast}) --inner->m_refCount;  // held by the outer array only
    --outer->m_refCount;                                                  // held by nothing
    Watch watchOuter(outer->m_pOwner), watchFirst(innerFirst->m_pOwner), watchLast(innerLast->m_pOwner);
    ASSERT_EQ(live->m_refCount, 2);

    GC_Collect(GC_NUM_GENERATIONS - 1);
    EXPECT_FALSE(watchOuter.Alive());
    EXPECT_FALSE(watchFirst.Alive());
    EXPECT_FALSE(watchLast.Alive());
    EXPECT_EQ(live->m_refCount, 1);

    Unlink(g_pGlobalObject, "gc_test_holder");
    GC_Collect(GC_NUM_GENERATIONS - 1);
    g_ArrayCopyOnWrite = savedCopyOnWrite;
    g_GCMultithreaded = savedMultithreaded;
}

struct RootCase {
    const char* name;
    std::function<void(OVObjectBase*)> hold;
    std::function<void(OVObjectBase*)> release;
};

TEST_F(Collector, WhatIsReachableFromARootSurvivesEveryGeneration)
{
    CRoom room;
    const RootCase cases[] = {
        {"global member", [](OVObjectBase* o) { Link(g_pGlobalObject, "gc_test_held", o); },
         [](OVObjectBase*) { Unlink(g_pGlobalObject, "gc_test_held"); }},
        {"permanent root", [](OVObjectBase* o) { GC_AddRoot(o); }, [](OVObjectBase* o) { GC_RemoveRoot(o); }},
        {"context stack", [](OVObjectBase* o) { GCContext_Push(o); }, [](OVObjectBase*) { GCContext_Pop(1); }},
        {"room root",
         [&room](OVObjectBase* o) {
             g_RunRoom = &room;
             g_LayerScriptInstance = o;
         },
         [](OVObjectBase*) { g_LayerScriptInstance = nullptr; }},
    };
    for (const RootCase& root : cases) {
        SCOPED_TRACE(root.name);
        OVObjectBase* held = NewStruct();
        OVObjectBase* child = NewStruct();
        Link(held, "child", child);
        root.hold(held);
        Watch watchHeld(held), watchChild(child);

        for (int32_t g : {0, 1, 2, 3, 4, -1, -1}) GC_Collect(g);
        EXPECT_TRUE(watchHeld.Alive());
        EXPECT_TRUE(watchChild.Alive());

        root.release(held);
        GC_Collect(GC_NUM_GENERATIONS - 1);
        EXPECT_FALSE(watchHeld.Alive());
        EXPECT_FALSE(watchChild.Alive());
    }
}

TEST_F(Collector, AYoungStructHeldByAnOlderOneLivesUntilAnOlderCollectionAfterItIsDropped)
{
    OVObjectBase* old = NewStruct();
    Link(g_pGlobalObject, "gc_test_old", old);
    GC_Collect(3);
    GC_Collect(3);
    ASSERT_EQ(old->m_generation, 2);  // promoted once by each collection

    OVObjectBase* young = NewStruct();
    Link(old, "young", young);
    Watch watch(young);
    for (int32_t g : {0, 0, 1, 0}) GC_Collect(g);
    EXPECT_TRUE(watch.Alive());
    EXPECT_EQ(young->m_generation, 0);

    // Still remembered: its own generation keeps it.
    Unlink(old, "young");
    GC_Collect(0);
    EXPECT_TRUE(watch.Alive());
    GC_Collect(1);
    EXPECT_FALSE(watch.Alive());
    Unlink(g_pGlobalObject, "gc_test_old");
}

TEST_F(Collector, SurvivorsArePackedAndPromotedByAnOlderCollection)
{
    OVObjectBase* holder = NewStruct();
    Link(g_pGlobalObject, "gc_test_holder", holder);
    std::vector<OVObjectBase*> kept;
    for (int i = 0; i < 200; ++i) {
        OVObjectBase* object = NewStruct();
        if (i % 2 == 0) {
            Link(holder, ("kept_" + std::to_string(i)).c_str(), object);
            kept.push_back(object);
        }
    }
    GC_Collect(2);

    for (OVObjectBase* object : kept) {
        ASSERT_GE(object->m_registryIndex, 0);
        EXPECT_EQ(g_ObjectRegistry.slots[object->m_registryIndex], object);
        EXPECT_EQ(object->m_generation, 1);
    }
    int32_t low = 0x7fffffff;
    int32_t high = -1;
    for (int32_t g = 0; g <= 2; ++g) {
        low = std::min(low, g_GCGenerations[g].m_lowestIndex);
        high = std::max(high, g_GCGenerations[g].m_highestIndex);
    }
    ASSERT_LE(low, high);
    for (int32_t slot = low; slot <= high; ++slot) EXPECT_NE(g_ObjectRegistry.slots[slot], nullptr) << slot;
    Unlink(g_pGlobalObject, "gc_test_holder");
}

int g_disposeCalls = 0;
bool g_disposeRevives = false;
bool g_disposeThrows = false;
std::vector<OVObjectBase*> g_disposeSelves;
struct DisposeFailure {};

RValue* CountDispose(CInstance* self, CInstance* /*other*/, RValue* result, int32_t /*argc*/, RValue** /*args*/)
{
    ++g_disposeCalls;
    g_disposeSelves.push_back(reinterpret_cast<OVObjectBase*>(self));
    if (g_disposeRevives) Link(g_pGlobalObject, "gc_test_revived", reinterpret_cast<OVObjectBase*>(self));
    if (g_disposeThrows) throw DisposeFailure();
    return result;
}

OVObjectBase* NewDisposable()
{
    OVObjectBase* object = NewStruct();
    auto* method = new CScriptRef(g_DefaultSlotCount, VALUE_UNSET);
    method->m_pCompiledRoutine = CountDispose;
    Link(object, "@@Dispose@@", method);
    return object;
}

TEST_F(Collector, DisposeRunsOnceAndTheNextCollectionFrees)
{
    g_GameRunning = true;
    g_disposeCalls = 0;
    g_disposeRevives = false;
    g_disposeThrows = false;
    Watch watch(NewDisposable());
    const int32_t cycle = g_GCCycle;

    GC_Collect(0);
    EXPECT_EQ(g_disposeCalls, 1);
    EXPECT_TRUE(watch.Alive());  // the collection restarts instead of freeing
    EXPECT_EQ(GCState, GC_STATE_IDLE);
    EXPECT_EQ(g_GCCycle, cycle + 1);

    GC_Collect(0);
    EXPECT_EQ(g_disposeCalls, 1);
    EXPECT_FALSE(watch.Alive());
}

TEST_F(Collector, ADisposerThatThrowsReachesTheCallerAndIsNotCalledAgain)
{
    g_GameRunning = true;
    g_disposeThrows = true;
    for (bool revives : {false, true}) {
        SCOPED_TRACE(revives ? "revives itself first" : "only throws");
        g_disposeCalls = 0;
        g_disposeRevives = revives;
        Watch watch(NewDisposable());
        EXPECT_THROW(GC_Collect(0), DisposeFailure);
        EXPECT_EQ(GCState, GC_STATE_IDLE);

        GC_Collect(0);
        EXPECT_EQ(g_disposeCalls, 1);
        EXPECT_EQ(watch.Alive(), revives);  // what the disposer stored before throwing is kept
        Unlink(g_pGlobalObject, "gc_test_revived");
    }
    g_disposeThrows = false;
    g_disposeRevives = false;
}

TEST_F(Collector, AnObjectItsDisposerRevivesIsOfferedItAgainWhenItDiesAgain)
{
    g_GameRunning = true;
    g_disposeCalls = 0;
    g_disposeRevives = true;
    g_disposeThrows = false;
    Watch watch(NewDisposable());
    GC_Collect(0);
    g_disposeRevives = false;
    GC_Collect(0);
    EXPECT_EQ(g_disposeCalls, 1);
    EXPECT_TRUE(watch.Alive());

    Unlink(g_pGlobalObject, "gc_test_revived");
    GC_Collect(GC_NUM_GENERATIONS - 1);
    EXPECT_EQ(g_disposeCalls, 2);
    GC_Collect(GC_NUM_GENERATIONS - 1);
    EXPECT_FALSE(watch.Alive());
}

// A struct registered after the given index, so that the sweep reaches it later.
OVObjectBase* NewStructAfter(int32_t index)
{
    OVObjectBase* object = NewStruct();
    while (object->m_registryIndex <= index) object = NewStruct();
    return object;
}

// Freed on the main thread, a dead struct's "dispose" member runs, found
// along its prototype chain. Its method and the prototype that holds it (a
// constructor's statics, a plain struct that is offered the member too) die
// in the same collection and lie before it in the registry.
TEST_F(Collector, ADeadStructsDisposeRunsWhenItsPrototypeAndMethodDieWithIt)
{
    g_GCMultithreadedRequested = g_GCMultithreaded = false;
    g_disposeRevives = false;
    g_disposeThrows = false;
    g_disposeSelves.clear();
    auto* method = new CScriptRef(g_DefaultSlotCount, VALUE_UNSET);
    method->m_pCompiledRoutine = CountDispose;
    OVObjectBase* prototype = NewStruct();
    Link(prototype, "dispose", method);
    OVObjectBase* object = NewStructAfter(std::max(prototype->m_registryIndex, method->m_registryIndex));
    object->m_pPrototype = prototype;
    GC_WriteBarrier(object, prototype);
    Watch watchObject(object), watchPrototype(prototype), watchMethod(method);

    GC_Collect(0);
    EXPECT_EQ(std::count(g_disposeSelves.begin(), g_disposeSelves.end(), object), 1);
    EXPECT_EQ(std::count(g_disposeSelves.begin(), g_disposeSelves.end(), prototype), 1);
    EXPECT_FALSE(watchObject.Alive());
    EXPECT_FALSE(watchPrototype.Alive());
    EXPECT_FALSE(watchMethod.Alive());
}

// After the shutdown forgot the world, the next start-up in the process (a
// game change, a restart) makes its own prototypes and keeps them, also one
// made before its global object (as the "Object" prototype is): the last
// world's are garbage that its collections free.
TEST_F(Collector, AStartUpAfterAShutdownMakesItsOwnPrototypes)
{
    using Getter = OVObjectBase* (*)();
    const Getter getters[] = {Struct_GetPrototype, Method_GetPrototype, JS_CreateObjectPrototype, Instance_GetPrototype,
                              JS_GetReferenceErrorPrototype};
    std::vector<OVObjectBase*> last;
    for (Getter get : getters) last.push_back(get());

    // The runner's shutdown order, but the objects of the last world stay
    // unfreed (as they do when its last collection is a young one).
    GC_Shutdown();
    GC_Reset();
    OVObjectBase* early = JS_GetReferenceErrorPrototype();
    GameLink_BeforeChunks();
    GameLink_AfterChunks();
    ASSERT_EQ(JS_GetReferenceErrorPrototype(), early);
    {
        Watch watch(early);
        GC_Collect(GC_NUM_GENERATIONS - 1);
        ASSERT_TRUE(watch.Alive());
    }

    for (size_t i = 0; i < last.size(); ++i) {
        SCOPED_TRACE(i);
        OVObjectBase* prototype = getters[i]();
        EXPECT_NE(prototype, last[i]);
        Watch watch(prototype);
        GC_Collect(GC_NUM_GENERATIONS - 1);
        EXPECT_TRUE(watch.Alive());
    }
}

// A chain of structs held by the global object.
OVObjectBase* MakeChain(int32_t length, OVObjectBase** last)
{
    OVObjectBase* head = NewStruct();
    OVObjectBase* tail = head;
    for (int32_t i = 1; i < length; ++i) {
        OVObjectBase* next = NewStruct();
        Link(tail, "next", next);
        tail = next;
    }
    *last = tail;
    return head;
}

TEST_F(Collector, AStepOutOfTimeContinuesNextFrameAndTheBarrierKeepsWhatIsStoredMeanwhile)
{
    OVObjectBase* tail = nullptr;
    OVObjectBase* head = MakeChain(3000, &tail);
    Link(g_pGlobalObject, "gc_test_chain", head);
    OVObjectBase* stored = NewStruct();  // unreferenced when the collection starts
    Watch watchTail(tail), watchStored(stored);
    GC_TargetFrameTime = 0;

    GC_Collect(-1);
    ASSERT_EQ(GCState, GC_STATE_MARKING);
    const uint32_t cycle = g_GCMarkCycle;
    ASSERT_EQ(head->m_markCycle, cycle);
    Link(head, "stored", stored);
    OVObjectBase* madeWhileMarking = NewStruct();
    Watch watchMade(madeWhileMarking);

    int32_t steps = 1;
    int32_t cursor = g_GCGreyCursor;
    while (GCState == GC_STATE_MARKING && steps < 10000) {
        GC_Collect(-1);
        ++steps;
        if (GCState == GC_STATE_MARKING) {
            EXPECT_EQ(g_GCMarkCycle, cycle);  // the same collection, not a new one
            EXPECT_GT(g_GCGreyCursor, cursor);
            cursor = g_GCGreyCursor;
        }
    }
    EXPECT_GT(steps, 2);
    EXPECT_EQ(GCState, GC_STATE_IDLE);
    EXPECT_TRUE(watchTail.Alive());
    EXPECT_TRUE(watchStored.Alive());
    EXPECT_TRUE(watchMade.Alive());  // made outside the window: not swept by this collection

    GC_Collect(0);
    EXPECT_FALSE(watchMade.Alive());

    // A request throws the partial marking away and collects in one step.
    GC_Collect(-1);
    ASSERT_EQ(GCState, GC_STATE_MARKING);
    const uint32_t partial = g_GCMarkCycle;
    g_GCRequested = true;  // as gc_collect asks
    g_GCNextGeneration = 3;
    GC_Collect(-1);
    EXPECT_EQ(GCState, GC_STATE_IDLE);
    EXPECT_EQ(g_GCMarkCycle, partial + 1);
    EXPECT_EQ(g_GCLastGeneration, 3);
    EXPECT_TRUE(watchTail.Alive());
    Unlink(g_pGlobalObject, "gc_test_chain");
}

TEST_F(Collector, TheSchedulerMovesUpOnGrowthAndNeverPicksFourItself)
{
    GC_Collect(0);
    EXPECT_EQ(g_GCNextGeneration, 0) << "a small collection";

    OVObjectBase* tail = nullptr;
    Link(g_pGlobalObject, "gc_test_many", MakeChain(400, &tail));
    GC_Collect(0);
    EXPECT_EQ(g_GCNextGeneration, 1) << "many young survivors";

    // Survivors of generation 3 tripled since its baseline.
    GCGeneration& third = g_GCGenerations[3];
    GC_Collect(3);
    third.m_baselineMarked = third.m_marked / 3;
    third.m_baselineCollected = 0;
    GC_Collect(3);
    EXPECT_EQ(g_GCNextGeneration, 3);
    EXPECT_EQ(third.m_baselineMarked, third.m_marked);

    GC_Collect(4);
    EXPECT_LE(g_GCNextGeneration, 3);
    Unlink(g_pGlobalObject, "gc_test_many");
}

TEST_F(Collector, AnEntryInTheWrongSlotIsReportedAndFreed)
{
    OVObjectBase* object = NewStruct();
    Watch watch(object);
    const int32_t slot = object->m_registryIndex;
    object->m_registryIndex = slot + 7;

    StringConsole debug;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &debug;
    GC_Collect(0);
    g_DebugConsole = saved;
    EXPECT_EQ(debug.text, "Entry in wrong slot - entry = " + std::to_string(slot + 7) +
                              ", actual = " + std::to_string(slot) + "\n");
    EXPECT_FALSE(watch.Alive());
    EXPECT_EQ(g_ObjectRegistry.slots[slot], nullptr);
}

// Each object lies inside its generation's window: the sweep of a collection
// looks nowhere else.
void ExpectInsideTheirWindows(const std::vector<OVObjectBase*>& objects)
{
    for (const OVObjectBase* object : objects) {
        const GCGeneration& generation = g_GCGenerations[object->m_generation];
        EXPECT_GE(object->m_registryIndex, generation.m_lowestIndex) << "generation " << object->m_generation;
        EXPECT_LE(object->m_registryIndex, generation.m_highestIndex) << "generation " << object->m_generation;
    }
}

RValue ArrayValue(RefArray* array)
{
    RValue value;
    value.kind = VALUE_ARRAY;
    value.flags = 0;
    value.arr = array;
    return value;
}

// An array of arrays of structs, held by a member of the global object, with
// a watch on every struct.
struct ArrayOfArrays {
    ArrayOfArrays(int32_t outerLength, int32_t innerLength)
    {
        RefArray* outer = Array_Create();
        for (int32_t i = 0; i < outerLength; ++i) {
            RefArray* inner = Array_Create();
            for (int32_t j = 0; j < innerLength; ++j) {
                OVObjectBase* object = NewStruct();
                watches.push_back(std::make_unique<Watch>(object));
                RValue element;
                RValue_InitObject(&element, object);
                element.flags = 0;
                Array_SetElement(inner, &element, nullptr, j);
            }
            const RValue innerValue = ArrayValue(inner);
            Array_SetElement(outer, &innerValue, nullptr, i);
            --inner->m_refCount;  // held by the outer array only
        }
        RValue outerValue = ArrayValue(outer);
        OVObjectBase_SetMemberValue(g_pGlobalObject, "gc_test_arrays", &outerValue, 0);
        RValue_Release(&outerValue);
    }
    ~ArrayOfArrays() { Unlink(g_pGlobalObject, "gc_test_arrays"); }
    ArrayOfArrays(const ArrayOfArrays&) = delete;
    ArrayOfArrays& operator=(const ArrayOfArrays&) = delete;

    int32_t Alive() const
    {
        return static_cast<int32_t>(
            std::count_if(watches.begin(), watches.end(), [](const std::unique_ptr<Watch>& watch) { return watch->Alive(); }));
    }

    std::vector<std::unique_ptr<Watch>> watches;
};

// Wide arrays have their elements marked before the rest of the grey list;
// whatever is still waiting there when a collection is thrown away must be
// greyed afresh by the next one, however it is thrown away.
TEST_F(Collector, WideArraysMarkedOverStepsKeepEveryElementWhenTheCollectionIsThrownAway)
{
    struct Case {
        const char* name;
        int32_t steps;  // partial marking steps before the collection is thrown away
        bool request;   // gc_collect's request, else an explicit generation
    };
    const Case cases[] = {{"request after one step", 1, true},
                          {"request after three steps", 3, true},
                          {"explicit generation after two steps", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArrayOfArrays arrays(40, 100);
        GC_TargetFrameTime = 0;
        for (int32_t step = 0; step < c.steps; ++step) GC_Collect(-1);
        ASSERT_EQ(GCState, GC_STATE_MARKING);

        if (c.request) {
            g_GCRequested = true;  // as gc_collect asks
            g_GCNextGeneration = 3;
            GC_Collect(-1);
        } else {
            GC_Collect(GC_NUM_GENERATIONS - 1);
        }
        ASSERT_EQ(GCState, GC_STATE_IDLE);
        EXPECT_EQ(arrays.Alive(), 40 * 100);

        // And marked to the end step by step.
        int32_t steps = 0;
        while (GCState == GC_STATE_MARKING && steps++ < 100000) GC_Collect(-1);
        EXPECT_EQ(arrays.Alive(), 40 * 100);
        GC_TargetFrameTime = 100;
    }
    GC_Collect(GC_NUM_GENERATIONS - 1);
}

// A step whose marking ends past its budget leaves the finish to the next
// step, once: with no budget at all the collection still ends, frees what was
// dropped before it started and keeps what code stores between its steps.
TEST_F(Collector, WithNoBudgetACollectionStillEndsAndKeepsWhatIsStoredBetweenItsSteps)
{
    ArrayOfArrays arrays(40, 100);
    OVObjectBase* holder = NewStruct();
    Link(g_pGlobalObject, "gc_test_holder", holder);
    OVObjectBase* dropped = NewStruct();
    Watch watchDropped(dropped);
    GC_TargetFrameTime = 0;

    const int32_t cycle = g_GCCycle;
    std::vector<std::unique_ptr<Watch>> stored;
    int32_t steps = 0;
    do {
        GC_Collect(-1);
        OVObjectBase* object = NewStruct();
        stored.push_back(std::make_unique<Watch>(object));
        Link(holder, ("stored_" + std::to_string(steps)).c_str(), object);
    } while (GCState == GC_STATE_MARKING && ++steps < 100000);
    GC_TargetFrameTime = 100;

    EXPECT_EQ(GCState, GC_STATE_IDLE);
    EXPECT_EQ(g_GCCycle, cycle + 1);
    EXPECT_GT(steps, 2);
    EXPECT_FALSE(watchDropped.Alive());
    EXPECT_EQ(arrays.Alive(), 40 * 100);
    GC_Collect(GC_NUM_GENERATIONS - 1);
    for (const auto& watch : stored) EXPECT_TRUE(watch->Alive());
    Unlink(g_pGlobalObject, "gc_test_holder");
}

// A collection of generation 2 or more packs its window; the objects at its
// low end that neither move nor age are passed over by their generation
// bytes, and still count in their generations' windows afterwards.
TEST_F(Collector, CompactionPassingOverSettledObjectsKeepsEveryObjectInItsWindow)
{
    OVObjectBase* holder = NewStruct();
    Link(g_pGlobalObject, "gc_test_holder", holder);
    auto keep = [holder](const std::string& name) {
        OVObjectBase* object = NewStruct();
        Link(holder, name.c_str(), object);
        return object;
    };
    std::vector<OVObjectBase*> settled;
    for (int i = 0; i < 50; ++i) settled.push_back(keep("settled_" + std::to_string(i)));
    GC_Collect(2);  // packed and promoted to generation 1, which a collection of 2 leaves where it is
    ASSERT_EQ(settled.front()->m_generation, 1);

    std::vector<OVObjectBase*> young;
    for (int i = 0; i < 50; ++i) {
        young.push_back(keep("young_" + std::to_string(i)));
        NewStruct();  // garbage between them: holes for the compaction
    }
    const int32_t settledSlot = settled.back()->m_registryIndex;
    GC_Collect(2);
    EXPECT_EQ(settled.back()->m_registryIndex, settledSlot);
    for (OVObjectBase* object : young) EXPECT_EQ(object->m_generation, 1);
    ExpectInsideTheirWindows(settled);
    ExpectInsideTheirWindows(young);
    ExpectInsideTheirWindows({holder});

    // Dropped afterwards, each is freed by the next collection that can tell:
    // the settled one by one of its own generation, the young one (which the
    // holder made remembered while it was younger) by an older one.
    Watch watchSettled(settled[25]), watchYoung(young[25]);
    Unlink(holder, "settled_25");
    Unlink(holder, "young_25");
    GC_Collect(1);
    EXPECT_FALSE(watchSettled.Alive());
    GC_Collect(2);
    EXPECT_FALSE(watchYoung.Alive());
    Unlink(g_pGlobalObject, "gc_test_holder");
}

TEST_F(Collector, ChurnKeepsTheRegistryAndTheHeapFlat)
{
    // The sanitized builds churn a quarter as long, still well past the
    // frame the early figure is taken at; the normal build runs it all.
    const int kFrames = memory_poison::Enabled() ? 250 : 1000;
    constexpr int kPerFrame = 10000;
    const int32_t baseline = g_ObjectRegistry.count;
    int32_t largest = 0;
    int64_t usedEarly = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int i = 0; i < kPerFrame; ++i) {
            OVObjectBase* object = NewStruct();
            if (i % 8 == 0) OVObjectBase_SetMemberString(object, "text", "dropped", 0);
        }
        GC_Collect(-1);
        largest = std::max(largest, g_ObjectRegistry.count);
        if (frame == 100) {
            int64_t free = 0;
            int64_t peak = 0;
            MemoryManager::GetTotals(&usedEarly, &free, &peak);
        }
    }
    int64_t used = 0;
    int64_t free = 0;
    int64_t peak = 0;
    MemoryManager::GetTotals(&used, &free, &peak);
    EXPECT_LT(largest - baseline, 4 * kPerFrame);
    EXPECT_LT(used - usedEarly, int64_t{4} << 20);
}

}  // namespace gc_test
