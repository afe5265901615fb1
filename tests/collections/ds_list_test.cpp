/*
 * Exercises the ds_list built-ins by name through Call and ErrorOf, checking return values, error
 * texts and the printed contents of the list. Where the outcome is not visible in the contents,
 * the tests look at the list object for its capacity and raw storage, or at the random generator
 * for the number of draws. Several expectations build on the state left by earlier calls in the
 * same test, so the calls cannot be reordered freely.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "runner/collections/ds_list.h"
#include "runner/collections/ds_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/console.h"
#include "runner/core/random.h"
#include "tests/support/runner_fixture.h"

// Shared helpers, defined in ds_support_test.cpp.
namespace ds_test {
using qwl::Value;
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

namespace ds_list_test {

using namespace ds_test;

Value R(double real) { return Value(real); }
Value S(const char* text) { return Value(text); }

// Fixture that brackets each test with Begin and End. The helpers turn a list handle into its
// printed contents or into the object behind it.
class DsList : public test_support::RunnerTest {
protected:
    void SetUp() override { Begin(); }
    void TearDown() override { End(); }

    // A new list holding the values, by reference.
    static Value NewList(std::initializer_list<Value> items)
    {
        Value list = Call("ds_list_create", {});
        for (const Value& item : items) Call("ds_list_add", {list, item});
        return list;
    }
    static std::string Contents(const Value& list) { return ShowList(RValue_RefIndex(list.get())); }
    // The pointer is looked up anew on each use, so no test keeps one across a call that changes
    // the lists.
    static CDS_List* Object(const Value& list) { return DsList_Slot(RValue_RefIndex(list.get())); }
    static std::string Text(const Value& value) { return Show(value.get()); }
};

TEST_F(DsList, AddAppendsEveryArgumentAndGrowsByAnEighthOrAtLeastSixteen)
{
    const Value list = NewList({});
    // A call with the list alone is allowed and appends nothing.
    Call("ds_list_add", {list});
    EXPECT_EQ(Contents(list), "[]");
    Call("ds_list_add", {list, R(1), S("b"), I64(3)});
    EXPECT_EQ(Contents(list), "[1,\"b\",i64 3]");
    EXPECT_EQ(Object(list)->m_capacity, 16);

    // The capacity after the nth add: one eighth more, but never fewer than 16 positions.
    std::vector<int32_t> capacityAfter(258, 0);
    // The first three values arrived in one call, so the loop starts at 4 and the index equals the
    // number of values added.
    capacityAfter[3] = Object(list)->m_capacity;
    for (int32_t n = 4; n <= 257; ++n) {
        Call("ds_list_add", {list, R(n)});
        capacityAfter[n] = Object(list)->m_capacity;
    }
    // Storage grows only when full. Up to 128 an eighth is at most 16, so the steps are 16, 32, 48
    // and on to 144. After that the eighth is larger and rounds down: 144 + 18 = 162, 162 + 20 =
    // 182, 182 + 22 = 204, 204 + 25 = 229, 229 + 28 = 257.
    const std::pair<int32_t, int32_t> expected[] = {{16, 16},   {17, 32},   {33, 48},   {144, 144}, {145, 162},
                                                    {163, 182}, {205, 229}, {230, 257}, {257, 257}};
    for (const auto& [adds, capacity] : expected) EXPECT_EQ(capacityAfter[adds], capacity) << adds << " adds";
    EXPECT_EQ(Text(Call("ds_list_size", {list})), "257");
}

TEST_F(DsList, InsertDeleteAndReplaceKeepToTheirRanges)
{
    const Value list = NewList({R(1), R(2), R(3)});
    Call("ds_list_insert", {list, R(3), S("end")});  // at count: appends
    Call("ds_list_insert", {list, R(0), S("first")});
    Call("ds_list_insert", {list, R(6), S("far")});   // count + 1: nothing
    Call("ds_list_insert", {list, R(-1), S("neg")});  // nothing, no report
    EXPECT_EQ(Contents(list), "[\"first\",1,2,3,\"end\"]");

    Call("ds_list_delete", {list, R(1)});
    // Position 9 is past the end, so this delete does nothing and raises no error.
    Call("ds_list_delete", {list, R(9)});
    EXPECT_EQ(Contents(list), "[\"first\",2,3,\"end\"]");
    // The vacated last position reads as the real 0 when a set reaches past the end again.
    EXPECT_EQ(Object(list)->m_pItems[4].kind, VALUE_REAL);

    Call("ds_list_replace", {list, R(3), S("last")});
    EXPECT_EQ(Contents(list), "[\"first\",2,3,\"last\"]");
    // Replace takes 0 to count - 1. Position 4 equals the count, which insert accepts as an append
    // but replace reports as an error.
    EXPECT_EQ(ErrorOf("ds_list_replace", {list, R(4), R(0)}),
              "ds_list_replace :: Trying to access an out-of-bounds index [| 4]");
    EXPECT_EQ(ErrorOf("ds_list_replace", {list, R(-1), R(0)}),
              "ds_list_replace :: Trying to access an out-of-bounds index [| -1]");
    EXPECT_EQ(Contents(list), "[\"first\",2,3,\"last\"]");
}

TEST_F(DsList, SetPastTheEndExposesWhatTheStorageHolds)
{
    const Value fresh = NewList({});
    // The count jumps from 0 to 6, and the five skipped positions read as 0 because the new
    // storage starts out that way.
    Call("ds_list_set", {fresh, R(5), S("x")});
    EXPECT_EQ(Contents(fresh), "[0,0,0,0,0,\"x\"]");

    const Value cleared = NewList({R(1), R(2), R(3), R(4), R(5), R(6)});
    // Clearing leaves undefined, not 0, in the positions that were used. The next set raises the
    // count to 3 and brings positions 0 and 1 back into view.
    Call("ds_list_clear", {cleared});
    EXPECT_EQ(Text(Call("ds_list_set_post", {cleared, R(2), S("y")})), "undefined");
    EXPECT_EQ(Contents(cleared), "[undefined,undefined,\"y\"]");

    // Position 7 skips 6, which becomes visible as 0. The post form returns what the position held
    // before: first the untouched 0, then "z".
    EXPECT_EQ(Text(Call("ds_list_set_post", {fresh, R(7), S("z")})), "0");
    EXPECT_EQ(Text(Call("ds_list_set_post", {fresh, R(7), S("w")})), "\"z\"");
    EXPECT_EQ(Text(Call("ds_list_set_pre", {fresh, R(0), S("v")})), "\"v\"");
    EXPECT_EQ(Contents(fresh), "[\"v\",0,0,0,0,\"x\",0,\"w\"]");

    // Any position is taken; one whose storage cannot be had (here, more
    // positions than a count can number) is the memory manager's failure,
    // and the list stays as it was.
    EXPECT_EQ(ErrorOf("ds_list_set_post", {fresh, R(0x7FFFFFFF), S("far")}),
              "Memory allocation failed: Attempting to allocate 34359738624 bytes\n");
    EXPECT_EQ(Contents(fresh), "[\"v\",0,0,0,0,\"x\",0,\"w\"]");
}

TEST_F(DsList, ANegativeSetPositionIsOnlyPrintedBySetAndReportedByTheOtherTwo)
{
    const Value list = NewList({R(1)});
    TErrStreamConsole console;
    tagIConsole* saved = g_OutputConsole;
    // The console is a local object, so the saved pointer must be restored before the test ends.
    // It goes back right after the one call being watched.
    g_OutputConsole = &console;
    const std::string error = ErrorOf("ds_list_set", {list, R(-2), R(9)});
    g_OutputConsole = saved;
    // ds_list_set only prints a line naming the list and raises nothing, while the pre and post
    // forms below raise an error and name no list.
    EXPECT_EQ(error, "");
    EXPECT_EQ(std::string(console.Text()),
              "LIST " + std::to_string(RValue_RefIndex(list.get())) + " index is negative (-2)\n");

    EXPECT_EQ(ErrorOf("ds_list_set_pre", {list, R(-1), R(9)}), "DS_LIST index is negative (-1)\n");
    EXPECT_EQ(ErrorOf("ds_list_set_post", {list, R(-3), R(9)}), "DS_LIST index is negative (-3)\n");
    EXPECT_EQ(Contents(list), "[1]");
}

TEST_F(DsList, FindIndexMatchesWithinThePrecisionAndAcrossKinds)
{
    // The order matters, since the first match wins: position 1 holds a number and position 2 the
    // text "1", and both could match a search for 1.
    const Value list = NewList({S("a"), R(1 + 1e-9), S("1"), R(2.5)});
    struct Case {
        Value sought;
        const char* found;
    };
    const Case cases[] = {
        {R(1), "1"},    // 1 + 1e-9 lies within 1e-08
        {S("1"), "1"},  // the text spells a number that matches 1 + 1e-9
        {I32(1), "1"}, {R(2.5000001), "-1"}, {S("b"), "-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(Call("ds_list_find_index", {list, c.sought})), c.found) << Text(c.sought);

    const Value strings = NewList({S("1")});
    EXPECT_EQ(Text(Call("ds_list_find_index", {strings, R(1)})), "0");

    // The precision also governs searches in existing lists: 2.5 - 2.2 = 0.3 is now within 0.5,
    // while 1 is still 1.2 away.
    Call("ds_set_precision", {R(0.5)});
    EXPECT_EQ(Text(Call("ds_list_find_index", {list, R(2.2)})), "3");
}

TEST_F(DsList, MarksAreSetApartAndNeverHandedBack)
{
    const Value list = NewList({R(0), R(1)});
    // Position 2 equals the count, so there is no element to mark: marking answers -1, asking
    // gives undefined, and the list is unchanged.
    EXPECT_EQ(Text(Call("ds_list_mark_as_list", {list, R(2)})), "-1");
    EXPECT_EQ(Text(Call("ds_list_is_map", {list, R(2)})), "undefined");
    EXPECT_EQ(Contents(list), "[0,1]");

    EXPECT_EQ(Text(Call("ds_list_mark_as_list", {list, R(1)})), "1");
    // The second mark joins the first instead of replacing it, so the element then answers true to
    // both questions.
    EXPECT_EQ(Text(Call("ds_list_mark_as_map", {list, R(1)})), "1");
    EXPECT_EQ(Contents(list), "[0,LM:1]");
    EXPECT_EQ(Text(Call("ds_list_is_map", {list, R(1)})), "true");
    EXPECT_EQ(Text(Call("ds_list_is_list", {list, R(1)})), "true");
    EXPECT_EQ(Text(Call("ds_list_is_list", {list, R(0)})), "false");
    // The value comes back as a plain 1, without either mark.
    EXPECT_EQ(Text(Call("ds_list_find_value", {list, R(1)})), "1");
    EXPECT_EQ(Text(Call("ds_list_find_value", {list, R(-1)})), "undefined");

    // Marks move with their element.
    Call("ds_list_insert", {list, R(0), S("front")});
    EXPECT_EQ(Contents(list), "[\"front\",0,LM:1]");
}

TEST_F(DsList, SortOrdersByTheComparisonEitherWay)
{
    const Value numbers = NewList({R(3), I32(1), R(2.5), I64(-4), R(2)});
    // Mixed number kinds are ordered by value, and each element keeps its kind: the i64 -4 and the
    // i32 1 are not turned into reals.
    Call("ds_list_sort", {numbers, Value(true)});
    EXPECT_EQ(Contents(numbers), "[i64 -4,i32 1,2,2.5,3]");
    Call("ds_list_sort", {numbers, Value(false)});
    EXPECT_EQ(Contents(numbers), "[3,2.5,2,i32 1,i64 -4]");

    const Value words = NewList({S("pear"), S("apple"), S("fig")});
    Call("ds_list_sort", {words, R(1)});
    EXPECT_EQ(Contents(words), "[\"apple\",\"fig\",\"pear\"]");
}

TEST_F(DsList, ShuffleDrawsTwoPositionsForEachOfEightSwapsPerElement)
{
    Random_Seed(42);
    const Value single = NewList({S("only")});
    Call("ds_list_shuffle", {single});
    const uint32_t afterShuffle = Random_Next();
    Random_Seed(42);
    // One element means 8 swaps of 2 draws, so 16 draws are skipped and the 17th must match the
    // one taken after the shuffle. The draws happen even though a single element cannot move.
    for (int i = 0; i < 16; ++i) Random_Next();
    EXPECT_EQ(afterShuffle, Random_Next());
    EXPECT_EQ(Contents(single), "[\"only\"]");

    const Value a = NewList({R(1), R(2), R(3), R(4), R(5), R(6)});
    const Value b = NewList({R(1), R(2), R(3), R(4), R(5), R(6)});
    Random_Seed(7);
    Call("ds_list_shuffle", {a});
    Random_Seed(7);
    // The same seed gives the same order for equal lists. The sort that follows shows that no
    // value was lost or doubled.
    Call("ds_list_shuffle", {b});
    EXPECT_EQ(Contents(a), Contents(b));
    Call("ds_list_sort", {a, R(1)});
    EXPECT_EQ(Contents(a), "[1,2,3,4,5,6]");
}

TEST_F(DsList, CopyTakesTheSourcesElementsMarksAndCapacity)
{
    const Value source = NewList({R(1), S("two"), R(3)});
    Call("ds_list_mark_as_list", {source, R(2)});
    Value destination = NewList({});
    // A hundred adds bring the destination to a capacity of 112, against 16 for the source. The
    // equality below therefore shows that the copy takes over the source's capacity instead of
    // keeping its own larger storage.
    for (int i = 0; i < 100; ++i) Call("ds_list_add", {destination, S("old")});

    Call("ds_list_copy", {destination, source});
    EXPECT_EQ(Contents(destination), "[1,\"two\",L:3]");
    EXPECT_EQ(Object(destination)->m_capacity, Object(source)->m_capacity);

    // The copy is its own: changing it leaves the source alone.
    Call("ds_list_replace", {destination, R(1), S("changed")});
    EXPECT_EQ(Contents(source), "[1,\"two\",L:3]");

    // Copying a list onto itself must not clear the elements before they are read, and the mark
    // has to survive too.
    Call("ds_list_copy", {source, source});
    EXPECT_EQ(Contents(source), "[1,\"two\",L:3]");
}

}  // namespace ds_list_test
