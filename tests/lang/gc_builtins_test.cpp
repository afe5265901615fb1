// The collector's built-ins, called by name as compiled code calls them.
#include <gtest/gtest.h>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_registry.h"
#include "runner/lang/gc_functions.h"
#include "runner/script/builtin_table.h"
#include "tests/core/gc/gc_test_world.h"

namespace gc_builtins_test {

using gc_test::Link;
using gc_test::NewStruct;
using gc_test::Watch;

// Calls the collector's built-ins by name and checks them against the collector's own globals.
// Call finds the id, fetches the routine and runs it on one argument; Real makes that argument,
// and Member reads a field of a struct result. The switch, the target frame time and the
// generations are global state, so the tests set what they check before they read it.
class CollectorBuiltins : public gc_test::World {
protected:
    static void SetUpTestSuite()
    {
        // The lookup keeps registration to one time: if the groups are already in the table,
        // gc_collect is found and nothing is added.
        int32_t id = -1;
        if (!Builtin_Find("gc_collect", &id)) BuiltinRegistry_RegisterGroups();
    }

    // The result is the caller's to release.
    static RValue Call(const char* name, RValue argument = Undefined())
    {
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Find(name, &id)) << name;
        const char* found = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t argumentCount = 0;
        Builtin_GetInfo(id, &found, &routine, &argumentCount);
        RValue result = Undefined();
        // The count handed over is the one the table reports, not the number of values given, and
        // only one value stands behind the pointer. A built-in that reads a second argument cannot
        // be called through here.
        routine(result, nullptr, nullptr, argumentCount, &argument);
        return result;
    }

    static RValue Undefined()
    {
        RValue value;
        RValue_InitUndefined(&value);
        return value;
    }

    static RValue Real(double real)
    {
        RValue value;
        RValue_InitReal(&value, real);
        return value;
    }

    // Uses structValue.obj without looking at the kind, so check for VALUE_OBJECT first.
    static const RValue* Member(const RValue& structValue, const char* name)
    {
        return OVObjectBase_FindMember(structValue.obj, name);
    }
};

TEST_F(CollectorBuiltins, WithCollectionOffNothingIsFreedUntilACollectionIsAskedFor)
{
    Call("gc_enable", Real(0));
    EXPECT_EQ(Call("gc_is_enabled").real, 0.0);
    // Nothing links to this struct, so a collection would free it. Its survival over three frames
    // shows that none ran.
    Watch watch(NewStruct());
    for (int frame = 0; frame < 3; ++frame) GC_FrameStep();
    EXPECT_TRUE(watch.Alive());

    // One complete collection of generations 0 to 3 at the next frame,
    // whatever the budget.
    GC_TargetFrameTime = 0;
    // This only asks for the collection; the frame step after it does the work, although
    // collection is still switched off.
    Call("gc_collect");
    GC_FrameStep();
    EXPECT_FALSE(watch.Alive());
    // Idle after a single step means that the collection was finished and not spread over several
    // frames.
    EXPECT_EQ(GCState, GC_STATE_IDLE);
    EXPECT_EQ(g_GCLastGeneration, 3);

    Call("gc_enable", Real(1));
    EXPECT_EQ(Call("gc_is_enabled").real, 1.0);
}

TEST_F(CollectorBuiltins, TheTargetFrameTimeIsNeverNegative)
{
    const struct {
        double given;
        // Fractions are cut off, not rounded (99.7 gives 99), and a negative time is stored as 0.
        int64_t stored;
    } cases[] = {{250, 250}, {-5, 0}, {0, 0}, {99.7, 99}};
    for (const auto& c : cases) {
        Call("gc_target_frame_time", Real(c.given));
        const RValue stored = Call("gc_get_target_frame_time");
        // The getter answers with a 64-bit integer, so the value is read from v64 and not from
        // real.
        EXPECT_EQ(RValue_Kind(&stored), VALUE_INT64) << c.given;
        EXPECT_EQ(stored.v64, c.stored) << c.given;
    }
}

TEST_F(CollectorBuiltins, StatsDescribeTheLastCollection)
{
    // The link from the global object keeps the struct reachable, which is why at least two
    // objects are marked below.
    Link(g_pGlobalObject, "gc_test_young", NewStruct());
    GC_Collect(2);
    // Read before gc_get_stats builds its own struct and array, so the sum below is compared with
    // the objects that were there before the call.
    const int32_t registered = g_ObjectRegistry.count;
    RValue stats = Call("gc_get_stats");
    ASSERT_EQ(RValue_Kind(&stats), VALUE_OBJECT);

    EXPECT_EQ(Member(stats, "objects_touched")->real, g_GCGenerations[2].m_marked);
    EXPECT_GE(Member(stats, "objects_touched")->real, 2);  // the global object and what it holds
    EXPECT_EQ(Member(stats, "objects_collected")->real, g_GCGenerations[2].m_collected);
    EXPECT_EQ(Member(stats, "traversal_time")->real, static_cast<double>(g_GCGenerations[2].m_time));
    EXPECT_EQ(Member(stats, "gc_frame")->real, g_GCCycle);
    EXPECT_EQ(Member(stats, "generation_collected")->real, 2);
    EXPECT_EQ(Member(stats, "num_generations")->real, 5);
    EXPECT_EQ(Member(stats, "collection_time")->real, 0);  // no collector thread here

    const RValue* counts = Member(stats, "num_objects_in_generation");
    ASSERT_EQ(RValue_Kind(counts), VALUE_ARRAY);
    ASSERT_EQ(counts->arr->m_length, GC_NUM_GENERATIONS);
    double sum = 0;
    for (int32_t g = 0; g < GC_NUM_GENERATIONS; ++g) sum += counts->arr->m_pItems[g].real;
    EXPECT_EQ(sum, registered);
    EXPECT_GE(counts->arr->m_pItems[4].real, 2);  // the global object and the root container
}

}  // namespace gc_builtins_test
