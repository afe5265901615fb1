/*
 * Exercises how objects are found, registered, freed and tracked by the collector, using real
 * runtime functions rather than mocks. Structs come from NewStruct as bare pointers and are given
 * back with OVObjectBase_Free inside the same test. That matters because the registry, the struct
 * pool, the remembered sets and the collector window are global: what one test leaves there is
 * seen by the next. Routines that the runtime calls back report through global variables, which
 * the test sets before the call and reads after it.
 */
#include <gtest/gtest.h>

#include "runner/core/array/array_thing.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_dec_ref_list.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/native_class.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_container.h"
#include "runner/core/object/object_registry.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/object/weak_ref.h"
#include "runner/core/variable_names.h"

namespace object_test {

OVObjectBase* NewStruct()
{
    RValue value;
    RValue_SetNewStruct(&value);
    return value.obj;
}

// Writes through the cell pointer that the object hands out, so the value lands in the object's
// own storage and not in a temporary.
void SetReal(OVObjectBase* object, int32_t id, double real)
{
    RValue* cell = OVObjectBase_GetOrCreateVar(object, id);
    RValue_AssignReal(cell, real);
}

TEST(ObjectModel, MembersAreFoundAlongThePrototypeChain)
{
    const int32_t inherited = Variable_InstanceIdByName(nullptr, "inherited_member");
    const int32_t missing = Variable_InstanceIdByName(nullptr, "missing_member");
    OVObjectBase* grandparent = NewStruct();
    OVObjectBase* parent = NewStruct();
    OVObjectBase* child = NewStruct();
    // The chain is child, parent, grandparent. Only the last one gets the member, so the lookup
    // has to pass through a parent that lacks it.
    parent->m_pPrototype = grandparent;
    child->m_pPrototype = parent;
    SetReal(grandparent, inherited, 42);

    RValue* found = child->FindOrCreateVar(inherited);
    EXPECT_EQ(found, OVObjectBase_FindOwnVar(grandparent, inherited));  // the prototype's own cell, not a copy
    EXPECT_EQ(OVObjectBase_FindOwnVar(child, inherited), nullptr);
    EXPECT_EQ(found->real, 42);

    // No object on the chain has this id, so the lookup falls back to making an unset cell, and it
    // makes it on the child where the search began.
    RValue* created = child->FindOrCreateVar(missing);
    EXPECT_EQ(RValue_Kind(created), VALUE_UNSET);
    EXPECT_EQ(OVObjectBase_FindOwnVar(child, missing), created);
    EXPECT_FALSE(OVObjectBase_HasVar(child, "missing_member"));  // present but unset
    RValue_AssignReal(created, 1);
    EXPECT_TRUE(OVObjectBase_HasVar(child, "missing_member"));
    EXPECT_FALSE(OVObjectBase_HasVar(child, "never_named_anywhere"));

    // Children go first, so no live object is left with m_pPrototype pointing at freed memory.
    for (OVObjectBase* object : {child, parent, grandparent}) OVObjectBase_Free(object, false);
}

// An object and the registry refer to each other: m_registryIndex names the slot, and the slot
// holds the object. Freeing has to undo both sides and lower the count by one.
TEST(ObjectModel, RegistryAddAndRemoveReuseIndexes)
{
    OVObjectBase* first = NewStruct();
    const int32_t index = first->m_registryIndex;
    ASSERT_GE(index, 0);
    EXPECT_EQ(g_ObjectRegistry.slots[index], first);
    const int32_t count = g_ObjectRegistry.count;

    OVObjectBase_Free(first, false);
    EXPECT_EQ(g_ObjectRegistry.slots[index], nullptr);
    EXPECT_EQ(g_ObjectRegistry.count, count - 1);
    EXPECT_EQ(first->m_registryIndex, -1);

    // A pooled struct comes back with a fresh registration, no prototype and only the extensible flag.
    first->m_flags |= OBJECT_FLAG_DISPOSED;
    // Nothing else was freed in between, so the pool gives back the same memory. The disposed flag
    // set on it beforehand must be gone afterwards, which shows that the flags are reset on reuse.
    OVObjectBase* again = NewStruct();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->m_registryIndex, index);  // the freed index is reused first
    EXPECT_EQ(again->m_flags, OBJECT_FLAG_EXTENSIBLE);
    EXPECT_EQ(again->m_pPrototype, nullptr);
    OVObjectBase_Free(again, false);
}

TEST(ObjectModel, RegistryHandsOutNoIndexInsideTheCollectorsWindow)
{
    std::vector<OVObjectBase*> objects;
    for (int i = 0; i < 40; ++i) objects.push_back(NewStruct());
    for (OVObjectBase* object : objects) OVObjectBase_Free(object, false);  // indexes 10..19 among the free ones

    // The window is half open: with 10 and 20, indexes 10 to 19 are withheld, while 9 and 20 may
    // be handed out.
    g_GCWindowLow = 10;
    g_GCWindowHigh = 20;
    std::vector<OVObjectBase*> made;
    // Sixty is more than the forty indexes just freed, so the registry must skip the withheld ones
    // and also find indexes beyond the freed set.
    for (int i = 0; i < 60; ++i) {
        made.push_back(NewStruct());
        const int32_t index = made.back()->m_registryIndex;
        EXPECT_TRUE(index < 10 || index >= 20) << index;
    }
    // Equal bounds make the window empty. Without this, the registry would go on withholding
    // indexes in later tests.
    g_GCWindowLow = 0;
    g_GCWindowHigh = 0;
    for (OVObjectBase* object : made) OVObjectBase_Free(object, false);
}

int g_disposeCalls = 0;
OVObjectBase* g_disposeSelf = nullptr;

// A compiled routine has no parameter for test data, so the call is recorded in globals. The
// struct arrives typed as CInstance and is cast back to compare it with the freed object.
RValue* CountDispose(CInstance* self, CInstance*, RValue* result, int32_t, RValue**)
{
    ++g_disposeCalls;
    g_disposeSelf = reinterpret_cast<OVObjectBase*>(self);
    return result;
}

TEST(ObjectModel, FreeingAStructCallsItsDisposeMethodOnce)
{
    OVObjectBase* object = NewStruct();
    auto* method = new CScriptRef(g_DefaultSlotCount, VALUE_UNSET);
    method->m_pCompiledRoutine = CountDispose;
    OVObjectBase_SetMemberObject(object, "dispose", method, 0);

    // The counter is global, so it is cleared right before the free that is being measured.
    g_disposeCalls = 0;
    OVObjectBase_Free(object, false);
    EXPECT_EQ(g_disposeCalls, 1);
    EXPECT_EQ(g_disposeSelf, object);
    // Freeing the struct does not free the objects its members refer to. The method also has to
    // outlive the struct, because it runs during that struct's free.
    OVObjectBase_Free(method, false);
}

TEST(ObjectModel, StringsOfFreedVariablesAreReleasedOrDeferred)
{
    const int32_t id = Variable_InstanceIdByName(nullptr, "text_member");
    OVObjectBase* object = NewStruct();
    RValue* cell = OVObjectBase_GetOrCreateVar(object, id);
    RValue_InitString(cell, "kept alive by a second holder");
    RValue holder;
    // The copy shares the string record instead of duplicating the text, so the count is 2: one
    // for the cell and one for the holder.
    RValue_CopyConstruct(&holder, cell);
    RefString* record = holder.str;
    ASSERT_EQ(record->m_refCount, 2);

    // The collector thread's free leaves strings for the main thread. As the
    // sweep hands it over, the object is unregistered first; the struct then
    // waits for the main thread to pool it.
    ObjectRegistry_Remove(&g_ObjectRegistry, object->m_registryIndex);
    // The removal is given only the index and not the object, so the object's own field is cleared
    // by hand.
    object->m_registryIndex = -1;
    GCDecRefList list;
    object->ThreadFree(false, &list);
    EXPECT_EQ(record->m_refCount, 2);
    ASSERT_EQ(list.valueCount, 1);
    // The two arrays run in parallel: valueIsCell[i] tells whether values[i] is a separately
    // allocated cell that must itself be given back once its value is released.
    EXPECT_EQ(list.valueIsCell[0], 1);
    // This drops the string reference, taking the count from 2 to 1, but leaves the cell
    // allocated.
    RValue_Free(list.values[0]);
    EXPECT_EQ(record->m_refCount, 1);

    // The cell goes back before the arrays are freed, because its address is read from
    // list.values.
    RValue_FreeCell(list.values[0], nullptr);
    MM_Free(list.values);
    MM_Free(list.valueIsCell);
    RValue_Release(&holder);
    OVObjectBase_MergeThreadPools();
}

// The link has two halves. CWeakRef_SetTarget lets the reference find its target, and
// OVObjectBase_AddWeakRef lets the target find the reference, so that its free can clear
// m_pTarget.
TEST(CoreClasses, WeakReferenceReadsItsTargetUntilTheTargetIsFreed)
{
    const int32_t ref = Variable_InstanceIdByName(nullptr, "ref");
    OVObjectBase* target = NewStruct();
    auto* weak = new CWeakRef();
    CWeakRef_SetTarget(weak, target);
    OVObjectBase_AddWeakRef(target, weak);
    EXPECT_STREQ(weak->m_pClassName, "WeakRef");
    ASSERT_EQ(target->m_weakRefCount, 1);

    RValue* read = weak->FindOrCreateVar(ref);
    ASSERT_EQ(RValue_Kind(read), VALUE_OBJECT);
    EXPECT_EQ(read->obj, target);

    OVObjectBase_Free(target, false);  // its weak references forget it
    EXPECT_EQ(weak->m_pTarget, nullptr);
    EXPECT_EQ(RValue_Kind(weak->FindOrCreateVar(ref)), VALUE_UNDEFINED);
    OVObjectBase_Free(weak, false);
}

TEST(CoreClasses, WeakReferenceFreedFirstLeavesItsTargetsArray)
{
    OVObjectBase* target = NewStruct();
    auto* first = new CWeakRef();
    auto* second = new CWeakRef();
    for (CWeakRef* weak : {first, second}) {
        CWeakRef_SetTarget(weak, target);
        OVObjectBase_AddWeakRef(target, weak);
    }
    // The freed reference sat at index 0. The remaining one must move into its place, since the
    // array is read as m_weakRefCount entries without gaps.
    OVObjectBase_Free(first, false);
    ASSERT_EQ(target->m_weakRefCount, 1);
    EXPECT_EQ(target->m_pWeakRefs[0], second);
    OVObjectBase_Free(second, false);
    EXPECT_EQ(target->m_weakRefCount, 0);
    OVObjectBase_Free(target, false);
}

TEST(CoreClasses, ArrayOwnerReleasesItsElements)
{
    RefArray* array = Array_Create();
    ASSERT_NE(array->m_pOwner, nullptr);
    EXPECT_EQ(array->m_pOwner->m_pArray, array);
    // The starting count depends on the array mode: 1 with copy on write, 0 without it.
    EXPECT_EQ(array->m_refCount, g_ArrayCopyOnWrite ? 1 : 0);
    // The items are put in place by hand. They come from the memory manager because the owner's
    // free gives this block back together with the array.
    array->m_pItems = static_cast<RValue*>(MM_AllocClear(2 * sizeof(RValue)));
    array->m_length = 2;
    RValue_InitString(&array->m_pItems[0], "element");
    RValue_InitReal(&array->m_pItems[1], 7);
    OVObjectBase_Free(array->m_pOwner, false);  // the element string goes with it (the leak check sees it)
}

TEST(CoreClasses, ContainerKeepsASetAndShrinksWhenSparse)
{
    auto* container = new GCObjectContainer();
    std::vector<OVObjectBase*> objects;
    for (int i = 0; i < 100; ++i) {
        objects.push_back(NewStruct());
        container->Add(objects.back());
    }
    EXPECT_EQ(container->Count(), 100);
    const int32_t grown = container->m_pSet->Capacity();
    // Two of the hundred objects remain, which is sparse enough for the capacity to fall below the
    // one noted at full size. Both survivors must still be found after the set is rebuilt.
    for (int i = 0; i < 98; ++i) container->Remove(objects[static_cast<size_t>(i)]);
    container->ShrinkIfSparse();
    EXPECT_LT(container->m_pSet->Capacity(), grown);
    EXPECT_TRUE(container->Contains(objects[98]));
    EXPECT_TRUE(container->Contains(objects[99]));
    // The container does not own what it holds: its members are still valid here and are freed one
    // by one afterwards.
    OVObjectBase_Free(container, false);
    for (OVObjectBase* object : objects) OVObjectBase_Free(object, false);
}

// A getter that answers 5 whatever it is called with. No member is set to 5 in the test, so
// reading 5 proves that the getter ran.
void ReadNothing(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&result, 5); }

TEST(CoreClasses, NativeClassesShareOnePrototype)
{
    const NativePropertyRow rows[] = {{"native_width", ReadNothing, nullptr}};
    // The holder is static because the collector keeps its address: GC_ForgetStaticRoots later
    // writes null through it. The assignment that follows gives a repeated run in the same process
    // a clean start.
    static OVObjectBase* holder = nullptr;
    holder = nullptr;
    OVObjectBase* first = NewStruct();
    OVObjectBase* second = NewStruct();
    // The first call finds the holder empty, builds the prototype and stores it there. The second
    // call finds it filled and only links to it.
    OVObjectBase_MakeNativeClass(first, &holder, "Thing", "ThingPrototype", rows, 1);
    OVObjectBase_MakeNativeClass(second, &holder, "Thing", "ThingPrototype", rows, 1);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(first->m_pPrototype, holder);
    EXPECT_EQ(second->m_pPrototype, holder);
    EXPECT_EQ(holder->m_objectKind, OBJECT_KIND_NATIVE_PROTOTYPE);
    EXPECT_STREQ(first->m_pClassName, "Thing");

    // The property member reads through its getter with the object as self.
    RValue* width = first->FindOrCreateVar(Variable_InstanceIdByName(nullptr, "native_width"));
    EXPECT_EQ(width->real, 5);
    OVObjectBase_Free(first, false);
    OVObjectBase_Free(second, false);

    // The run's end frees the prototype with every object: the holder is
    // emptied with the statics, and the next game's first object makes a new
    // prototype instead of taking the freed one.
    GC_ForgetStaticRoots();
    EXPECT_EQ(holder, nullptr);
    OVObjectBase* third = NewStruct();
    OVObjectBase_MakeNativeClass(third, &holder, "Thing", "ThingPrototype", rows, 1);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(third->m_pPrototype, holder);
    OVObjectBase_Free(third, false);
}

// With generations 3 and 0, the young object is remembered in its own generation 0, and the old
// one in each generation above that and below its own, here 1 and 2.
TEST(WriteBarrier, OlderObjectsReferringToYoungerOnesAreRemembered)
{
    OVObjectBase* old = NewStruct();
    OVObjectBase* young = NewStruct();
    old->m_generation = 3;
    young->m_generation = 0;

    GC_WriteBarrier(old, young);
    EXPECT_TRUE(g_GCGenerations[0].m_pRemembered->Contains(young));
    EXPECT_NE(young->m_flags & OBJECT_FLAG_REMEMBERED, 0u);
    EXPECT_TRUE(g_GCGenerations[1].m_pRemembered->Contains(old));
    EXPECT_TRUE(g_GCGenerations[2].m_pRemembered->Contains(old));
    EXPECT_FALSE(g_GCGenerations[3].m_pRemembered->Contains(old));

    GC_WriteBarrier(young, old);  // younger to older: nothing to remember
    EXPECT_FALSE(g_GCGenerations[3].m_pRemembered->Contains(young));

    // The remembered sets keep plain pointers. Both objects must be forgotten in every generation
    // before the free, or the sets would point at pooled memory.
    for (OVObjectBase* object : {old, young}) {
        for (GCGeneration& generation : g_GCGenerations) GCGeneration_Forget(&generation, object);
        OVObjectBase_Free(object, false);
    }
}

TEST(WriteBarrier, ContextStackGivesTheContainerOfValueCopies)
{
    OVObjectBase* old = NewStruct();
    OVObjectBase* young = NewStruct();
    old->m_generation = 2;
    RValue source;
    RValue_InitObject(&source, young);
    source.flags = 0;
    {
        // RValue_CopyConstruct has no parameter for the object being written to, so the barrier
        // takes it from the top of this stack. The scope pushes the old object and pops it at the
        // closing brace.
        GCContextScope writing(old);
        EXPECT_EQ(GCContext_Top(), old);
        RValue copy;
        RValue_CopyConstruct(&copy, &source);
    }
    EXPECT_EQ(GCContext_Top(), nullptr);
    EXPECT_TRUE(g_GCGenerations[0].m_pRemembered->Contains(young));
    for (OVObjectBase* object : {old, young}) {
        for (GCGeneration& generation : g_GCGenerations) GCGeneration_Forget(&generation, object);
        OVObjectBase_Free(object, false);
    }
}

}  // namespace object_test
