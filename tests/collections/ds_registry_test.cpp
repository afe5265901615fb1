/*
 * Tests what the ds_ structure kinds share: the slot tables that give out ids, the checks on ids
 * passed as arguments, destruction through nested marks, and the proxies that keep stored structs
 * alive for the garbage collector. Structures are made through the built-ins, and their effect is
 * read from the tables and slots. Several cases count on exact ids, which follow from the lowest
 * free slot being given out first, so the order of the create calls matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runner/collections/ds_grid.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_priority.h"
#include "runner/collections/ds_proxy.h"
#include "runner/collections/ds_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_stack.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/gc/gc.h"
#include "runner/events/async_events.h"
#include "tests/core/gc/gc_test_world.h"

// Shared helpers, defined in ds_support_test.cpp.
namespace ds_test {
using qwl::Value;
Value Raw(uint64_t payload, uint32_t kind);
Value I32(int32_t integer);
Value I64(int64_t integer);
Value Ref(uint32_t typeCode, int32_t index);
void Begin();
void End();
Value Call(const char* name, const std::vector<Value>& args);
std::string ErrorOf(const char* name, const std::vector<Value>& args);
std::string Show(const RValue* value);
std::string ShowList(int32_t list);
std::string ShowMap(int32_t map);
}  // namespace ds_test

namespace ds_registry_test {

using namespace ds_test;

Value R(double real) { return Value(real); }
Value S(const char* text) { return Value(text); }
std::string Text(const Value& value) { return Show(value.get()); }
int32_t Id(const Value& reference) { return RValue_RefIndex(reference.get()); }

// The collector world is set up before the structures and taken down after them, so structures
// that hold objects are gone before the world they belong to.
class DsRegistry : public gc_test::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        Begin();
    }
    void TearDown() override
    {
        End();
        World::TearDown();
    }
};

// First drives a bare table by hand, then shows the same rules through list and map ids.
TEST_F(DsRegistry, SlotsAreHandedOutFromTheFirstFreeOneAndTablesGrowBySixteen)
{
    DsSlotTable table;
    int marker = 0;
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(DsSlotTable_Reserve(&table), i);
        // Reserving does not mark a slot as used; only a non-null pointer does. Without this store
        // each round would get slot 0 again.
        table.slots[i] = &marker;
    }
    EXPECT_EQ(table.capacity, 16);
    // All 16 slots are taken, so the table grows to 32 and gives out the first new one. Nothing is
    // stored in it, but count becomes 17 all the same.
    EXPECT_EQ(DsSlotTable_Reserve(&table), 16);
    EXPECT_EQ(table.capacity, 32);
    // Slots added by growing must be null, since null is what marks a slot as free.
    EXPECT_EQ(table.slots[17], nullptr);
    table.slots[3] = nullptr;
    // Slots 3 and 16 are both free now and the lower one wins.
    EXPECT_EQ(DsSlotTable_Reserve(&table), 3);  // the slot stays free until the caller fills it
    // count is the number of slots ever reached, not the number in use, so reusing slot 3 leaves
    // it at 17.
    EXPECT_EQ(table.count, 17);
    int32_t highest = 0;
    int32_t slotCount = 0;
    // Slots 0 to 15 without 3 make 15 in use. The highest used is 15, as slot 16 was reserved but
    // never filled.
    EXPECT_EQ(DsSlotTable_CountUsed(&table, &highest, &slotCount), 15);
    EXPECT_EQ(highest, 15);
    EXPECT_EQ(slotCount, 17);
    // The table is a local one, so its slot array is freed by hand. The slots only point at
    // marker, which needs no freeing.
    MM_Free(table.slots);

    // Each kind counts for itself; a destroyed id is the next one given out.
    const Value first = Call("ds_list_create", {});
    const Value second = Call("ds_list_create", {});
    EXPECT_EQ(Text(first), "ds_list 0");
    EXPECT_EQ(Text(second), "ds_list 1");
    // Frees list 0 while list 1 lives on, so the next list takes 0 again. The map made in between
    // also gets 0, from its own table.
    Call("ds_list_destroy", {first});
    EXPECT_EQ(Text(Call("ds_map_create", {})), "ds_map 0");
    EXPECT_EQ(Text(Call("ds_list_create", {})), "ds_list 0");
}

// ds_exists takes an id and a kind number and answers true or false even for ids that other
// built-ins would report as errors.
TEST_F(DsRegistry, ExistsAsksTheTableOfTheKindNumberWithoutReporting)
{
    // Leaves map 0 and list 0 alive, with no other kind in use, for the cases below.
    Call("ds_map_create", {});
    Call("ds_list_create", {});
    Call("ds_list_destroy", {Call("ds_list_create", {})});  // list 1: a free slot below the count
    struct Case {
        const char* name;
        Value id;
        double type;
        bool exists;
    };
    // Kind 1 asks the map table, 2 the list table and 3 the stack table; 0 and 7 name none. A
    // plain number is looked up in the table asked for, but a reference must also be of that kind:
    // list reference 0 is not a map, although map 0 exists.
    const Case cases[] = {
        {"list reference, list kind", Ref(REFTYPE_DS_LIST, 0), 2, true},
        {"list reference, map kind", Ref(REFTYPE_DS_LIST, 0), 1, false},
        {"map reference, map kind", Ref(REFTYPE_DS_MAP, 0), 1, true},
        {"number as map", R(0), 1, true},
        {"int64 as list", I64(0), 2, true},
        {"free slot", R(1), 2, false},
        {"free slot by reference", Ref(REFTYPE_DS_LIST, 1), 2, false},
        {"negative", R(-1), 2, false},
        {"past every slot", R(100000), 2, false},
        {"kind 0", R(0), 0, false},
        {"kind 7", R(0), 7, false},
        {"no stack exists", R(0), 3, false},
        {"undefined", Value(), 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(Call("ds_exists", {c.id, R(c.type)})), c.exists ? "true" : "false") << c.name;
}

// A reference of the wrong kind fails by type; a plain number skips that check and fails only when
// its slot is not live.
TEST_F(DsRegistry, StructureArgumentsAreCheckedForTypeAndLiveSlot)
{
    const Value map = Call("ds_map_create", {});
    Call("ds_list_create", {});
    Call("ds_list_destroy", {Call("ds_list_create", {})});
    // The messages quote the slot count, so it is read here instead of being written as a fixed
    // number.
    const std::string lists = std::to_string(g_DsLists.count);
    const std::string maps = std::to_string(g_DsMaps.count);
    struct Case {
        const char* builtin;
        std::vector<Value> args;
        std::string error;
    };
    // An empty error means the call must pass in silence. Destroying the free slot 1 does nothing,
    // yet asking for its size is an error. An index equal to the count is the first one past the
    // table, and there destroy reports too.
    const Case cases[] = {
        {"ds_list_size", {Value()}, "ds_list_size argument 1 incorrect type (undefined) expecting a ds_list"},
        {"ds_list_size", {map}, "ds_list_size argument 1 incorrect type (ds_map) expecting a ds_list"},
        {"ds_list_size",
         {R(1)},
         "ds_list_size argument 1 invalid reference to (ds_list) - requested 1 max is " + lists},
        {"ds_list_add",
         {Ref(REFTYPE_DS_LIST, 1), R(0)},
         "ds_list_add argument 1 invalid reference to (ds_list) - requested 1 max is " + lists},
        {"ds_list_destroy", {R(1)}, ""},  // a free slot below the count: nothing happens
        {"ds_list_destroy",
         {R(g_DsLists.count)},
         "ds_list_destroy argument 1 invalid reference to (ds_list) - requested " + lists + " max is " + lists},
        {"ds_map_destroy",
         {R(-1)},
         "ds_map_destroy argument 1 invalid reference to (ds_map) - requested -1 max is " + maps},
        {"ds_map_copy",
         {map, R(g_DsMaps.count)},
         "ds_map_copy argument 2 invalid reference to (ds_map) - requested " + maps + " max is " + maps},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.builtin, c.args), c.error) << c.builtin;

    Call("ds_set_precision", {R(-0.5)});
    // The sign is dropped: -0.5 is stored as 0.5.
    EXPECT_EQ(g_DsPrecision, 0.5);
}

// Each case builds structures that name one another, destroys one, and counts what is left. Cycles
// must end, and nothing may be destroyed twice or reported as an error on the way.
TEST_F(DsRegistry, NestedDestructionEndsOnCyclesAndDestroysEachStructureOnce)
{
    struct Case {
        const char* name;
        // Builds the structures and answers the one to destroy.
        std::function<Value()> build;
        // How many lists and maps must still be alive after the destroy call.
        int32_t listsLeft;
        int32_t mapsLeft;
    };
    const Case cases[] = {
        {"a list marked inside itself",
         [] {
             Value list = Call("ds_list_create", {});
             Call("ds_list_add", {list, list});
             // The list holds itself at position 0. Without a guard, destroying it would start
             // destroying it again.
             Call("ds_list_mark_as_list", {list, R(0)});
             return list;
         },
         0, 0},
        {"two lists inside each other",
         [] {
             Value a = Call("ds_list_create", {});
             Value b = Call("ds_list_create", {});
             Call("ds_list_add", {a, b});
             Call("ds_list_mark_as_list", {a, R(0)});
             Call("ds_list_add", {b, a});
             Call("ds_list_mark_as_list", {b, R(0)});
             return a;
         },
         0, 0},
        {"a map and a list around each other",
         [] {
             Value map = Call("ds_map_create", {});
             Value list = Call("ds_list_create", {});
             Call("ds_map_add_list", {map, S("list"), list});
             Call("ds_list_add", {list, map});
             Call("ds_list_mark_as_map", {list, R(0)});
             return list;
         },
         0, 0},
        {"two containers share a map",
         [] {
             Value map = Call("ds_map_create", {});
             Value first = Call("ds_list_create", {});
             Value second = Call("ds_list_create", {});
             // Both lists mark the same map. Destroying the first takes the map along, and the
             // second stays alive with a mark that names nothing live.
             for (const Value& list : {first, second}) {
                 Call("ds_list_add", {list, map});
                 Call("ds_list_mark_as_map", {list, R(0)});
             }
             return first;
         },
         1, 0},
        {"the map mark wins over the list mark",
         [] {
             Call("ds_map_create", {});
             Call("ds_list_create", {});
             Value container = Call("ds_list_create", {});
             // The number 0 could mean map 0 or list 0, and the element gets both marks. Map 0
             // goes and list 0 stays, hence one list left and no maps.
             Call("ds_list_add", {container, R(0)});
             Call("ds_list_mark_as_list", {container, R(0)});
             Call("ds_list_mark_as_map", {container, R(0)});
             return container;
         },
         1, 0},
        {"a marked text names nothing",
         [] {
             Value list = Call("ds_list_create", {});
             // A text is no structure id, so its mark is passed over and only the list itself
             // goes.
             Call("ds_list_add", {list, S("abc")});
             Call("ds_list_mark_as_list", {list, R(0)});
             return list;
         },
         0, 0},
        {"a reused id destroys its new holder",
         [] {
             Value old = Call("ds_map_create", {});
             Value list = Call("ds_list_create", {});
             Call("ds_list_add", {list, old});
             Call("ds_list_mark_as_map", {list, R(0)});
             Call("ds_map_destroy", {old});
             // The new map takes the freed id 0. The mark still holds a reference to map 0, not to
             // a particular map, so destroying the list destroys this one as well.
             Call("ds_map_create", {});
             return list;
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left alive. Ids start from 0 again, which the cases that
        // name 0 as a plain number depend on.
        DS_FreeAll();
        const Value target = c.build();
        // The cases return either a map or a list, so the built-in is picked from the type of the
        // reference.
        const char* destroy = RValue_RefType(target.get()) == REFTYPE_DS_MAP ? "ds_map_destroy" : "ds_list_destroy";
        EXPECT_EQ(ErrorOf(destroy, {target}), "");
        // Both outputs may be null when only the number in use is wanted.
        EXPECT_EQ(DsList_CountUsed(nullptr, nullptr), c.listsLeft);
        EXPECT_EQ(DsMap_CountUsed(nullptr, nullptr), c.mapsLeft);
    }
}

// Fills two tables, one map naming a list, and checks that freeing everything empties all six
// tables and resets the current event map.
TEST_F(DsRegistry, FreeAllEmptiesEveryTableButKeepsTheirCounts)
{
    const Value map = Call("ds_map_create", {});
    Call("ds_map_create", {});
    const Value list = Call("ds_list_create", {});
    Call("ds_list_create", {});
    // The list can be reached both through this mark and through its own table, and freeing has to
    // cope with both.
    Call("ds_map_add_list", {map, S("nested"), list});
    const int32_t mapSlots = g_DsMaps.count;
    const int32_t listSlots = g_DsLists.count;
    g_AsyncEventCurrentMap = Id(map);

    DS_FreeAll();
    using CountUsed = int32_t (*)(int32_t*, int32_t*);
    for (CountUsed countUsed : {DsMap_CountUsed, DsList_CountUsed, DsStack_CountUsed, DsQueue_CountUsed,
                                DsGrid_CountUsed, DsPriority_CountUsed}) {
        // The start values differ from the expected ones, so a function that leaves its outputs
        // unwritten fails.
        int32_t highest = 0;
        int32_t slots = -1;
        EXPECT_EQ(countUsed(&highest, &slots), 0);
        // With nothing in use the highest slot is -1, as 0 would mean that the first slot is
        // taken.
        EXPECT_EQ(highest, -1);
        EXPECT_GE(slots, 0);
    }
    // The counts stay, but the slots are empty, so new ids still begin at 0.
    EXPECT_EQ(g_DsMaps.count, mapSlots);
    EXPECT_EQ(g_DsLists.count, listSlots);
    EXPECT_EQ(g_AsyncEventCurrentMap, -1);
    EXPECT_EQ(Text(Call("ds_map_create", {})), "ds_map 0");
    EXPECT_EQ(Text(Call("ds_list_create", {})), "ds_list 0");
}

// A value holding the object, released when it goes out of scope.
Value ObjectValue(OVObjectBase* object)
{
    RValue raw;
    RValue_InitObject(&raw, object);
    raw.flags = 0;
    return Value(raw);
}

// Stores a struct in each kind of structure, drops every other hold on it, and runs the collector
// before and after destroying the structure. The struct must survive the first run and be gone
// after the second.
TEST_F(DsRegistry, StoredStructsLiveAsLongAsTheirStructure)
{
    struct Case {
        const char* name;
        // Stores the struct in a new structure and answers that structure.
        std::function<Value(const Value&)> store;
    };
    // Each case uses a different way in: direct stores, keys, priorities, copies and region fills.
    // The cases with a source destroy it before returning, so the copy has to keep the struct
    // alive by itself.
    const Case cases[] = {
        {"list element",
         [](const Value& item) {
             Value list = Call("ds_list_create", {});
             Call("ds_list_add", {list, item});
             return list;
         }},
        {"map value",
         [](const Value& item) {
             Value map = Call("ds_map_create", {});
             Call("ds_map_set", {map, S("k"), item});
             return map;
         }},
        {"map key",
         [](const Value& item) {
             Value map = Call("ds_map_create", {});
             Call("ds_map_add", {map, item, R(1)});
             return map;
         }},
        {"copy of a list whose source is gone",
         [](const Value& item) {
             Value source = Call("ds_list_create", {});
             Call("ds_list_add", {source, item});
             Value copy = Call("ds_list_create", {});
             Call("ds_list_copy", {copy, source});
             Call("ds_list_destroy", {source});
             return copy;
         }},
        {"grid cell",
         [](const Value& item) {
             Value grid = Call("ds_grid_create", {R(2), R(2)});
             // A disk of radius 0 around cell 1,1 stores the item through the disk code rather
             // than through a plain cell write.
             Call("ds_grid_set_disk", {grid, R(1), R(1), R(0), item});
             return grid;
         }},
        {"grid filled from a grid that is gone",
         [](const Value& item) {
             Value source = Call("ds_grid_create", {R(1), R(1)});
             Call("ds_grid_set", {source, R(0), R(0), item});
             Value grid = Call("ds_grid_create", {R(3), R(3)});
             // Copies the 1 by 1 region of the source to cell 2,2, the last cell of the 3 by 3
             // grid.
             Call("ds_grid_set_grid_region", {grid, source, R(0), R(0), R(0), R(0), R(2), R(2)});
             Call("ds_grid_destroy", {source});
             return grid;
         }},
        {"stack value",
         [](const Value& item) {
             Value stack = Call("ds_stack_create", {});
             Call("ds_stack_push", {stack, R(1), item, R(2)});
             return stack;
         }},
        {"queue value behind a dequeued one",
         [](const Value& item) {
             Value queue = Call("ds_queue_create", {});
             Call("ds_queue_enqueue", {queue, R(1), item});
             // Removes the 1, so the struct is now the head, behind a position that is no longer
             // live.
             Call("ds_queue_dequeue", {queue});
             return queue;
         }},
        {"priority of a priority-queue entry",
         [](const Value& item) {
             Value queue = Call("ds_priority_create", {});
             // The struct is the priority and the number 1 the value, so priorities have to be
             // kept alive as well as values.
             Call("ds_priority_add", {queue, R(1), item});
             return queue;
         }},
        {"copy of a priority queue whose source is gone",
         [](const Value& item) {
             Value source = Call("ds_priority_create", {});
             Call("ds_priority_add", {source, item, R(1)});
             Value copy = Call("ds_priority_create", {});
             Call("ds_priority_copy", {copy, source});
             Call("ds_priority_destroy", {source});
             return copy;
         }},
    };
    // The proxy of the structure a reference names.
    const auto proxyOf = [](const Value& structure) -> const DS_GCProxy* {
        switch (RValue_RefType(structure.get())) {
        case REFTYPE_DS_MAP: return DsMap_Slot(Id(structure))->m_pProxy;
        case REFTYPE_DS_GRID: return DsGrid_Slot(Id(structure))->Proxy();
        case REFTYPE_DS_STACK: return DsStack_Slot(Id(structure))->m_pProxy;
        case REFTYPE_DS_QUEUE: return DsQueue_Slot(Id(structure))->m_pProxy;
        case REFTYPE_DS_PRIORITY: return DsPriority_Slot(Id(structure))->m_pProxy;
        // Lists fall through to here. A case that returns some other kind needs its own label
        // above, or its index would be looked up among the lists.
        default: return DsList_Slot(Id(structure))->m_pProxy;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OVObjectBase* held = gc_test::NewStruct();
        // Tells later whether the object is still there, while held by itself is a bare pointer
        // that does not keep it alive.
        gc_test::Watch watch(held);
        // The temporary value is gone at the end of this statement, which leaves the structure as
        // the struct's only holder.
        Value structure = c.store(ObjectValue(held));
        // Ends the whole test on failure, as the collector checks below mean little without a
        // proxy.
        ASSERT_NE(proxyOf(structure), nullptr);

        // Asks for the highest generation, so that the struct cannot survive merely by belonging
        // to a generation that was not collected.
        GC_Collect(GC_NUM_GENERATIONS - 1);
        EXPECT_TRUE(watch.Alive());

        // The type names match the built-in prefixes, so ds_grid gives ds_grid_destroy.
        const std::string destroy = std::string(RefType_Name(RValue_RefType(structure.get()))) + "_destroy";
        Call(destroy.c_str(), {structure});
        GC_Collect(GC_NUM_GENERATIONS - 1);
        EXPECT_FALSE(watch.Alive());
    }

    // Numbers and text never need a proxy.
    const Value plain = Call("ds_list_create", {});
    Call("ds_list_add", {plain, R(1), S("text")});
    // A proxy is made only once a value needs one, so a list of numbers and text goes without.
    EXPECT_EQ(DsList_Slot(Id(plain))->m_pProxy, nullptr);
}

}  // namespace ds_registry_test
