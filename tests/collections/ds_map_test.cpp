/*
 * Runs the ds_map built-ins by name through Call and compares the printed text of what they return
 * with literals, so a changed return kind fails as clearly as a changed value. The last three
 * tests go below the built-ins, to the functions that take a plain map or list index. Each test
 * runs between Begin and End, and several of them expect ids to start at 0. Most maps have a
 * single bucket, which makes their printed order predictable; the iteration test works out the
 * order for 16 buckets instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/checksums.h"
#include "runner/core/error/error_exception.h"
#include "tests/support/runner_fixture.h"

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

namespace ds_map_test {

using namespace ds_test;

Value R(double real) { return Value(real); }
Value S(const char* text) { return Value(text); }
Value B(bool flag) { return Value(flag); }

std::string Text(const Value& value) { return Show(value.get()); }
// Turns a reference into the plain index that the Show helpers, DsMap_Slot and the DsMap_
// functions take.
int32_t Id(const Value& reference) { return RValue_RefIndex(reference.get()); }

// The message an action reports, "" when it reports nothing.
std::string ErrorOfAction(const std::function<void()>& action)
{
    try {
        action();
    } catch (OVQWLException& exception) {
        std::string message = OVQWLException_GetMessage(exception);
        // The message is already copied into a std::string, so the thrown value can be given up
        // here. The handler has to do it, since the exception is swallowed.
        RValue_Release(&exception.value);
        return message;
    }
    // An exception with an empty message would look the same as no exception, so callers compare
    // against a full message.
    return "";
}

class DsMap : public test_support::RunnerTest {
protected:
    void SetUp() override { Begin(); }
    void TearDown() override { End(); }

    // A map of one bucket iterates in insertion order.
    static Value OneBucketMap() { return Call("ds_map_create", {R(1)}); }
    // Prints the whole map with its nested marks. The literals compared with it rely on insertion
    // order, so use it with one-bucket maps or compare two printouts of the same map.
    static std::string Contents(const Value& map) { return ShowMap(Id(map)); }
};

// Stores one key, probes with another, and checks that exists, find_value and add all agree on
// whether the two are the same key.
TEST_F(DsMap, KeysMatchByHashAndComparisonTogether)
{
    // found tells whether probe must hit the entry made with stored.
    struct Case {
        const char* name;
        Value stored;
        Value probe;
        bool found;
    };
    // Numbers of different kinds match when their value is the same, so int32 5 finds real 5. Near
    // misses stay apart: 0.1 + 0.2 is not 0.3 in its last bit, and 1 + 1e-9 is not 1, although
    // ds_priority treats such a pair as equal.
    const Case cases[] = {
        {"int32 finds real", R(5), I32(5), true},
        {"int64 finds real", R(5), I64(5), true},
        {"bool finds real 1", R(1), B(true), true},
        {"digit text is another key", R(5), S("5"), false},
        {"number is another key than its text", S("5"), R(5), false},
        {"sum differs in its last bit", R(0.1 + 0.2), R(0.3), false},
        {"equal within the precision is not enough", R(1), R(1 + 1e-9), false},
        {"0 and -0 differ", R(0.0), R(-0.0), false},
        {"equal text", S("abc"), S("abc"), true},
        {"case matters", S("abc"), S("ABC"), false},
        {"a reference finds its index", Ref(REFTYPE_DS_LIST, 3), R(3), true},
        {"undefined is a key", Value(), Value(), true},
    };
    // One bucket: every key shares the chain, so only hash and comparison keep keys apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own map, because the last step of a case may insert the probe as a
        // second key.
        const Value map = OneBucketMap();
        EXPECT_EQ(Text(Call("ds_map_add", {map, c.stored, S("v")})), "1");
        EXPECT_EQ(Text(Call("ds_map_exists", {map, c.probe})), c.found ? "1" : "0");
        // A miss gives undefined, so the stored value is a text that cannot be mistaken for one.
        EXPECT_EQ(Text(Call("ds_map_find_value", {map, c.probe})), c.found ? "\"v\"" : "undefined");
        // add refuses a key that is present and returns 0. A probe that missed is a new key, so it
        // goes in beside the stored one and returns 1.
        EXPECT_EQ(Text(Call("ds_map_add", {map, c.probe, S("w")})), c.found ? "0" : "1");
    }
}

// Predicts the iteration order from the hash, then checks that the key array and the first, next,
// previous and last steps all follow it, also after a set and a delete.
TEST_F(DsMap, IterationRunsThroughTheBucketsInOrderAndEachBucketInInsertionOrder)
{
    const Value map = Call("ds_map_create", {R(16)});
    // The bucket count is the number passed to create. As 16 is a power of two, the prediction
    // below can take a key's bucket from the low four bits of its hash.
    EXPECT_EQ(DsMap_Slot(Id(map))->BucketCount(), 16);
    // More keys than buckets: some buckets hold several.
    std::vector<std::string> keys;
    // 24 keys in 16 buckets force at least one bucket to hold two or more, so the order inside a
    // bucket is tested too.
    for (int i = 0; i < 24; ++i) keys.push_back("key" + std::to_string(i));
    for (const std::string& key : keys) Call("ds_map_add", {map, S(key.c_str()), R(1)});

    std::vector<std::string> expected = keys;
    // The sort has to be stable: keys of the same bucket compare equal and must stay in the order
    // they were added. A plain std::sort could swap them and make the expected text wrong.
    std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return (CRC32_String(a.c_str()) & 15) < (CRC32_String(b.c_str()) & 15);
    });
    std::string expectedText;
    for (const std::string& key : expected) expectedText += (expectedText.empty() ? "[" : ",") + ("\"" + key + "\"");
    expectedText += "]";

    // Setting a key again keeps its place; deleting closes the gap.
    Call("ds_map_set", {map, S(expected[3].c_str()), R(2)});
    // expected[3] was just set again; had that moved it to the end of its bucket, a bucket with
    // several keys could print differently here.
    EXPECT_EQ(Text(Call("ds_map_keys_to_array", {map})), expectedText);

    std::string walked = "[";
    // Stops at the undefined that find_next gives after the last key. This works only because
    // undefined is not itself a key of this map.
    for (Value key = Call("ds_map_find_first", {map}); RValue_Kind(key.get()) != VALUE_UNDEFINED;
         key = Call("ds_map_find_next", {map, key}))
        walked += (walked.size() > 1 ? "," : "") + Text(key);
    EXPECT_EQ(walked + "]", expectedText);

    EXPECT_EQ(Text(Call("ds_map_find_last", {map})), "\"" + expected.back() + "\"");
    EXPECT_EQ(Text(Call("ds_map_find_previous", {map, S(expected[1].c_str())})), "\"" + expected[0] + "\"");
    // Stepping off either end gives undefined, and so does a key that is not in the map; a caller
    // cannot tell the two apart.
    EXPECT_EQ(Text(Call("ds_map_find_previous", {map, S(expected[0].c_str())})), "undefined");
    EXPECT_EQ(Text(Call("ds_map_find_next", {map, S(expected.back().c_str())})), "undefined");
    EXPECT_EQ(Text(Call("ds_map_find_next", {map, S("missing")})), "undefined");

    Call("ds_map_delete", {map, S(expected[5].c_str())});
    // With expected[5] gone, the step from expected[4] must land on expected[6], and 24 keys
    // become 23.
    EXPECT_EQ(Text(Call("ds_map_find_next", {map, S(expected[4].c_str())})), "\"" + expected[6] + "\"");
    EXPECT_EQ(Text(Call("ds_map_size", {map})), "23");

    // An empty map has no first or last key, and both questions give undefined rather than an
    // error.
    const Value empty = Call("ds_map_create", {});
    EXPECT_EQ(Text(Call("ds_map_find_first", {empty})), "undefined");
    EXPECT_EQ(Text(Call("ds_map_find_last", {empty})), "undefined");
}

// Walks one map through each way of writing an entry, checking the return value and then the
// contents.
TEST_F(DsMap, AddSetAndReplaceDifferOnAnExistingKey)
{
    const Value map = OneBucketMap();
    EXPECT_EQ(Text(Call("ds_map_add", {map, S("a"), R(1)})), "1");
    // The second add returns 0 and leaves the value at 1.
    EXPECT_EQ(Text(Call("ds_map_add", {map, S("a"), R(2)})), "0");
    EXPECT_EQ(Contents(map), "{\"a\":1}");

    // Plain set returns undefined, while set_post gives the value that was there before and
    // set_pre the one just stored.
    EXPECT_EQ(Text(Call("ds_map_set", {map, S("a"), R(3)})), "undefined");
    EXPECT_EQ(Text(Call("ds_map_set_post", {map, S("b"), R(4)})), "4");  // a new key gives the new value
    EXPECT_EQ(Text(Call("ds_map_set_post", {map, S("b"), R(5)})), "4");
    EXPECT_EQ(Text(Call("ds_map_set_pre", {map, S("b"), R(6)})), "6");
    // replace also inserts: for the missing key c it stores 7 and returns 0. The next call finds c
    // and returns 1.
    EXPECT_EQ(Text(Call("ds_map_replace", {map, S("c"), R(7)})), "0");
    EXPECT_EQ(Text(Call("ds_map_replace", {map, S("c"), R(8)})), "1");
    EXPECT_EQ(Contents(map), "{\"a\":3,\"b\":6,\"c\":8}");

    // set takes the given key too, replace keeps the stored one.
    Call("ds_map_add", {map, R(5), S("five")});
    Call("ds_map_replace", {map, I64(5), S("replaced")});
    // int64 5 matched the real key 5. The value changed but the key still prints as a real,
    // without the i64 mark.
    EXPECT_EQ(Contents(map), "{\"a\":3,\"b\":6,\"c\":8,5:\"replaced\"}");
    Call("ds_map_set", {map, I32(5), S("set")});
    // set with int32 5 hits the same entry and swaps the key as well, so it now prints as i32 5,
    // in the same place.
    EXPECT_EQ(Contents(map), "{\"a\":3,\"b\":6,\"c\":8,i32 5:\"set\"}");

    Call("ds_map_delete", {map, S("b")});
    // Deleting a key that is not there leaves the other entries as they are.
    Call("ds_map_delete", {map, S("zz")});
    EXPECT_EQ(Contents(map), "{\"a\":3,\"c\":8,i32 5:\"set\"}");
    EXPECT_EQ(Text(Call("ds_map_empty", {map})), "0");
    Call("ds_map_clear", {map});
    EXPECT_EQ(Text(Call("ds_map_empty", {map})), "1");
}

// The three set built-ins raise an error for a null or vec3 key, while add stores a null key
// without complaint.
TEST_F(DsMap, SetRefusesKeysItCannotLookUpWhileAddTakesThem)
{
    const Value map = OneBucketMap();
    const Value null = Raw(0, VALUE_NULL);
    const Value vec3 = Raw(0, VALUE_VEC3);
    for (const char* name : {"ds_map_set", "ds_map_set_pre", "ds_map_set_post"}) {
        EXPECT_EQ(ErrorOf(name, {map, null, R(1)}), "Illegal key type for ds_map") << name;
        EXPECT_EQ(ErrorOf(name, {map, vec3, R(1)}), "Illegal key type for ds_map") << name;
    }
    // Six refused calls must leave no half-made entry behind.
    EXPECT_EQ(Contents(map), "{}");
    EXPECT_EQ(Text(Call("ds_map_add", {map, null, R(1)})), "1");
    EXPECT_EQ(Contents(map), "{kind 12:1}");
}

// Covers the optional second argument: left out, a new array is made; given, the entries go after
// the elements it already has.
TEST_F(DsMap, KeysAndValuesToAnArrayAppendToAGivenArray)
{
    const Value map = OneBucketMap();
    // With no entries and no array given, the result is undefined, not an empty array, so callers
    // have to test for it.
    EXPECT_EQ(Text(Call("ds_map_keys_to_array", {map})), "undefined");

    // Starts as undefined and becomes an array through the indexed writes below.
    Value array;
    for (int32_t i = 0; i < 3; ++i) {
        const Value item(static_cast<double>(i));
        Value_SetIndexed(array.get(), item.get(), nullptr, i);
    }
    // An empty map hands the given array back unchanged, which also keeps the three elements ready
    // for the append further down.
    EXPECT_EQ(Text(Call("ds_map_values_to_array", {map, array})), "[0,1,2]");

    Call("ds_map_add", {map, S("x"), R(10)});
    Call("ds_map_add", {map, S("y"), S("twenty")});
    EXPECT_EQ(Text(Call("ds_map_keys_to_array", {map})), "[\"x\",\"y\"]");
    EXPECT_EQ(Text(Call("ds_map_values_to_array", {map, array})), "[0,1,2,10,\"twenty\"]");
    // The line break at the end belongs to the message.
    EXPECT_EQ(ErrorOf("ds_map_keys_to_array", {map, R(4)}), "expected array got number\n");
}

// Follows a marked list and map through add, lookup, replace, delete, clear and destroy, to show
// which of these also end the nested structure.
TEST_F(DsMap, NestedMarksNameStructuresThatOnlyClearingDestroys)
{
    const Value map = OneBucketMap();
    const Value list = Call("ds_list_create", {});
    const Value inner = Call("ds_map_create", {});
    EXPECT_EQ(Text(Call("ds_map_add_list", {map, S("list"), list})), "1");
    EXPECT_EQ(Text(Call("ds_map_add_map", {map, S("map"), inner})), "1");
    // L: and M: are the printed marks. The inner map has id 1 because the outer one took map id 0;
    // lists count separately, so the list is 0.
    EXPECT_EQ(Contents(map), "{\"list\":L:ds_list 0,\"map\":M:ds_map 1}");
    EXPECT_EQ(Text(Call("ds_map_is_list", {map, S("list")})), "true");
    EXPECT_EQ(Text(Call("ds_map_is_map", {map, S("list")})), "false");
    // There are three answers: true, false for an entry without that mark, and undefined for a key
    // that is not there.
    EXPECT_EQ(Text(Call("ds_map_is_map", {map, S("none")})), "undefined");
    EXPECT_EQ(Text(Call("ds_map_find_value", {map, S("map")})), "ds_map 1");  // handed back without its mark

    EXPECT_EQ(ErrorOf("ds_map_add_list", {map, S("dead"), R(5)}),
              "ds_map_add_list argument 3 invalid reference to (ds_list) - requested 5 max is " +
                  std::to_string(g_DsLists.count));
    // The replace built-ins use their own short messages instead of the argument message that add
    // gives.
    EXPECT_EQ(ErrorOf("ds_map_replace_list", {map, S("list"), R(5)}), "Invalid list index for value");
    EXPECT_EQ(ErrorOf("ds_map_replace_map", {map, S("map"), map}), "Unable to use same map for replace");
    EXPECT_EQ(ErrorOf("ds_map_replace_map", {map, S("map"), R(9)}), "Invalid map index for value");

    Call("ds_map_delete", {map, S("list")});
    // Deleting the entry drops only the mark; the list lives on and stays the script's to destroy.
    EXPECT_TRUE(DS_IdExists(list.get(), DS_KIND_LIST));
    // The key was deleted above, so this replace inserts it again, marked. That mark is what makes
    // the following clear destroy the list.
    Call("ds_map_replace_list", {map, S("list"), list});
    Call("ds_map_clear", {map});
    EXPECT_FALSE(DS_IdExists(list.get(), DS_KIND_LIST));
    EXPECT_FALSE(DS_IdExists(inner.get(), DS_KIND_MAP));
    // clear ends the nested structures but not the map that held them.
    EXPECT_TRUE(DS_IdExists(map.get(), DS_KIND_MAP));

    // A map holding itself is accepted; destroying it skips that mark.
    Call("ds_map_add_map", {map, S("self"), map});
    Call("ds_map_destroy", {map});
    EXPECT_FALSE(DS_IdExists(map.get(), DS_KIND_MAP));
}

// Copies a map with a nested mark into a one-bucket map that has an entry of its own, then copies
// a map onto itself.
TEST_F(DsMap, CopyReplacesTheDestinationsEntriesAndKeepsItsBuckets)
{
    const Value source = Call("ds_map_create", {});
    const Value list = Call("ds_list_create", {});
    Call("ds_map_add", {source, S("n"), R(1)});
    Call("ds_map_add_list", {source, S("l"), list});
    const Value destination = OneBucketMap();
    Call("ds_map_add", {destination, S("old"), R(0)});

    Call("ds_map_copy", {destination, source});
    // Only entries are copied. The destination keeps its one bucket, so its iteration order may
    // differ from the source's.
    EXPECT_EQ(DsMap_Slot(Id(destination))->BucketCount(), 1);
    EXPECT_EQ(Text(Call("ds_map_size", {destination})), "2");
    EXPECT_EQ(Text(Call("ds_map_exists", {destination, S("old")})), "0");
    // The mark travels with the entry, so both maps now name the same list.
    EXPECT_EQ(Text(Call("ds_map_is_list", {destination, S("l")})), "true");

    Call("ds_map_delete", {destination, S("n")});
    // The entries are separate: deleting n from the copy leaves it in the source.
    EXPECT_EQ(Text(Call("ds_map_find_value", {source, S("n")})), "1");

    const std::string before = Contents(source);
    // Emptying the destination before reading the source would lose everything here, as they are
    // the same map.
    Call("ds_map_copy", {source, source});
    EXPECT_EQ(Contents(source), before);
}

// Each pair is a key, a number and a text. A null text means the number is the value; otherwise
// the text is.
TEST_F(DsMap, EventMapsAreBuiltFromPairsWhereTheFirstPairOfAKeyWins)
{
    const int32_t map = DsMap_CreateFromPairs(3, "id", 3.0, static_cast<const char*>(nullptr), "id", 0.0, "text",
                                              "status", 0.0, "done");
    EXPECT_EQ(DsMap_Slot(map)->BucketCount(), 256);
    // Three pairs give two entries: the second id, with the value "text", is dropped because id
    // already holds 3.
    EXPECT_EQ(DsMap_Slot(map)->Size(), 2);
    const Value reference = Ref(REFTYPE_DS_MAP, map);
    EXPECT_EQ(Text(Call("ds_map_find_value", {reference, S("id")})), "3");
    EXPECT_EQ(Text(Call("ds_map_find_value", {reference, S("status")})), "\"done\"");

    // No pairs still makes a real, empty map with an index of its own.
    const int32_t empty = DsMap_CreateFromPairs(0);
    EXPECT_NE(empty, map);
    EXPECT_EQ(ShowMap(empty), "{}");
    DsMap_DestroyIndex(map);
    EXPECT_EQ(DsMap_Get(map), nullptr);
}

// Destroys an event map that has a nested map, makes another with the key b in common, and
// compares it with a map built entry by entry.
TEST_F(DsMap, AnEventMapMadeAfterOneIsDestroyedHoldsOnlyItsOwnPairsInAFreshMapsOrder)
{
    // A destroyed map may be handed out again: nothing of its past may show.
    const int32_t old = DsMap_CreateFromPairs(2, "a", 1.0, static_cast<const char*>(nullptr), "b", 0.0, "x");
    const Value inner = Call("ds_map_create", {});
    Call("ds_map_add_map", {Ref(REFTYPE_DS_MAP, old), S("inner"), inner});
    DsMap_DestroyIndex(old);
    // Destroying by index follows nested marks just as the built-in does.
    EXPECT_EQ(DsMap_Get(Id(inner)), nullptr);

    const int32_t made = DsMap_CreateFromPairs(2, "b", 2.0, static_cast<const char*>(nullptr), "z", 0.0, "y");
    const Value fresh = Call("ds_map_create", {});
    Call("ds_map_add", {fresh, S("b"), R(2)});
    Call("ds_map_add", {fresh, S("z"), S("y")});
    // Comparing the printed text checks the order as well as the entries.
    EXPECT_EQ(ShowMap(made), ShowMap(Id(fresh)));
    // The old map held a, b and inner; a size of 2 shows that neither a nor inner came through.
    EXPECT_EQ(DsMap_Slot(made)->Size(), 2);
}

// The index functions differ in how they treat a bad index or key: some raise an error, some
// return false and some do nothing. Callers depend on which, so each is pinned here.
TEST_F(DsMap, EntryPointsByIndexCheckAsTheirRowsSay)
{
    const int32_t map = Id(OneBucketMap());
    const int32_t list = DsList_Create();
    const Value key = S("k");
    const Value value = R(1);
    EXPECT_EQ(DsMap_Add(map, key.get(), value.get()), 1);
    EXPECT_EQ(DsMap_Add(map, key.get(), value.get()), 0);
    EXPECT_EQ(ErrorOfAction([&] { DsMap_Add(7, key.get(), value.get()); }),
              "Data structure with index 7, does not exist");
    // DsList_Get raises an error for an index that is not live, while DsMap_Get gives null.
    EXPECT_EQ(ErrorOfAction([&] { DsList_Get(5); }), "Data structure with index does not exist.");
    // Called directly and not through a built-in, the check names the caller as Unknown Function.
    EXPECT_EQ(ErrorOfAction([&] { DsMap_Clear(7); }),
              "Unknown Function argument 1 invalid reference to (ds_map) - requested 7 max is " +
                  std::to_string(g_DsMaps.count));

    EXPECT_TRUE(DsMap_AddString(map, "s", "text"));
    EXPECT_TRUE(DsMap_AddDouble(map, "d", 2.5));
    EXPECT_TRUE(DsMap_AddInt64(map, "i", 1LL << 40));
    EXPECT_TRUE(DsMap_AddBoolChecked(map, "k", true));  // true although "k" exists
    // The Checked functions answer false for a dead map or a null key and raise nothing.
    EXPECT_FALSE(DsMap_AddBoolChecked(7, "b", true));
    EXPECT_FALSE(DsMap_AddRealChecked(map, nullptr, 1.0));
    DsMap_AddList(map, "l", list);
    // k still holds 1, so the true returned for it did not mean a store. 1 << 40 prints as
    // 1099511627776.
    EXPECT_EQ(ShowMap(map),
              "{\"k\":1,\"s\":\"text\",\"d\":2.5,\"i\":i64 1099511627776,\"l\":L:" + std::to_string(list) + "}");

    DsList_AddInt64(list, 9);
    // The map already names this list, so the two now hold each other and the clear below has to
    // end on a cycle.
    DsList_AddMap(list, map);
    EXPECT_EQ(ShowList(list), "[i64 9,M:" + std::to_string(map) + "]");
    DsList_Clear(list);
    EXPECT_EQ(DsMap_Get(map), nullptr);  // the list's map mark destroyed it
    DsMap_DestroyIndex(map);             // already gone: nothing
    DsMap_DestroyIndex(-1);
}

}  // namespace ds_map_test
