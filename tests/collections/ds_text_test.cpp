// The text forms of every structure kind: the written hex, reading it back in
// each generation, and texts that game code may have made up.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runner/collections/ds_grid.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_stack.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

// Shared helpers, defined in ds_support_test.cpp.
namespace ds_test {
using qwl::Value;
void Begin();
void End();
Value Call(const char* name, const std::vector<Value>& args);
std::string ErrorOf(const char* name, const std::vector<Value>& args);
std::string Show(const RValue* value);
std::string ShowList(int32_t list);
}  // namespace ds_test

namespace ds_text_test {

using namespace ds_test;

Value R(double real) { return Value(real); }
Value S(const char* text) { return Value(text); }
std::string Show(const Value& value) { return ds_test::Show(value.get()); }
std::string Text(const Value& value) { return RValue_GetStringOrEmpty(value.get()); }

// A 32-bit word as the text form writes it: little-endian hex.
std::string W(int32_t word)
{
    char text[9];
    const auto bits = static_cast<uint32_t>(word);
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF,
                  bits >> 24);
    return text;
}
const std::string kDoubleOne = "000000000000F03F";

class DsText : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Begin();
        m_saved = g_DebugConsole;
        g_DebugConsole = &m_console;
    }
    void TearDown() override
    {
        g_DebugConsole = m_saved;
        End();
    }

    static std::string ListOf(const Value& list) { return ShowList(RValue_RefIndex(list.get())); }
    static Value ListHolding(const std::vector<Value>& values)
    {
        Value list = Call("ds_list_create", {});
        for (const Value& value : values) Call("ds_list_add", {list, value});
        return list;
    }
    // "key=value" in iteration order.
    static std::string MapOf(const Value& map)
    {
        std::string text;
        DsMap_Slot(RValue_RefIndex(map.get()))->ForEach([&text](const DsMapEntry& entry) {
            text += (text.empty() ? "" : " ") + ds_test::Show(&entry.key) + "=" + ds_test::Show(&entry.value);
        });
        return text;
    }

    test_support::CapturingConsole m_console;

private:
    tagIConsole* m_saved = nullptr;
};

TEST_F(DsText, EachKindWritesItsGoldenText)
{
    const Value stack = Call("ds_stack_create", {});
    Call("ds_stack_push", {stack, R(1)});
    EXPECT_EQ(Text(Call("ds_stack_write", {stack})), "670000000100000000000000000000000000F03F");

    EXPECT_EQ(Text(Call("ds_grid_write", {Call("ds_grid_create", {R(0), R(0)})})), "5B0200000000000000000000");
    EXPECT_EQ(Text(Call("ds_list_write", {ListHolding({S("ab")})})), "2F0100000100000001000000020000006162");

    const Value priority = Call("ds_priority_create", {});
    Call("ds_priority_add", {priority, S("A"), R(5)});
    EXPECT_EQ(Text(Call("ds_priority_write", {priority})),
              "F701000001000000000000000000000000001440010000000100000041");

    const Value grid = Call("ds_grid_create", {R(2), R(3)});
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 3; ++y) Call("ds_grid_set", {grid, R(x), R(y), R(x * 10 + y)});
    const Value copy = Call("ds_grid_create", {R(1), R(1)});
    Call("ds_grid_read", {copy, Call("ds_grid_write", {grid})});
    EXPECT_EQ(Show(Call("ds_grid_get", {copy, R(1), R(2)})), "12");
    // Column by column: (0,0), (0,1), (0,2), (1,0) ...
    EXPECT_EQ(Text(Call("ds_grid_write", {grid})).substr(24, 48),
              W(0) + "0000000000000000" + W(0) + "000000000000F03F");
}

// A grid resized below one column keeps its numbers and no cells; its text
// reads back to the same size.
TEST_F(DsText, AGridWithoutCellsReadsBackItsSize)
{
    const Value grid = Call("ds_grid_create", {R(2), R(2)});
    Call("ds_grid_resize", {grid, R(-2), R(3)});
    const std::string text = Text(Call("ds_grid_write", {grid}));
    EXPECT_EQ(text, W(603) + W(-2) + W(3));
    const Value copy = Call("ds_grid_create", {R(1), R(1)});
    Call("ds_grid_read", {copy, S(text.c_str())});
    EXPECT_EQ(Show(Call("ds_grid_width", {copy})), "-2");
    EXPECT_EQ(Show(Call("ds_grid_height", {copy})), "3");
    EXPECT_EQ(Text(Call("ds_grid_write", {copy})), text);
}

TEST_F(DsText, AQueueWritesEveryPositionAndReadsBackToTheSameLayout)
{
    const Value queue = Call("ds_queue_create", {});
    Call("ds_queue_enqueue", {queue, R(5), R(1)});
    Call("ds_queue_dequeue", {queue});
    const std::string text = Text(Call("ds_queue_write", {queue}));
    std::string expected = W(203) + W(2) + W(1) + W(16) + W(0) + "0000000000000000" + W(0) + kDoubleOne;
    for (int i = 2; i < 16; ++i) expected += W(0) + "0000000000000000";
    EXPECT_EQ(text, expected);
    const Value other = Call("ds_queue_create", {});
    Call("ds_queue_read", {other, S(text.c_str())});
    EXPECT_EQ(Show(Call("ds_queue_size", {other})), "1");
    EXPECT_EQ(Show(Call("ds_queue_head", {other})), "1");
    EXPECT_EQ(Text(Call("ds_queue_write", {other})), text);
}

TEST_F(DsText, EveryKindReadsBackWhatItWrote)
{
    const Value list = ListHolding({S("text"), R(-2.5), R(true), Value(), S("")});
    const Value copy = Call("ds_list_create", {});
    Call("ds_list_read", {copy, Call("ds_list_write", {list})});
    EXPECT_EQ(ListOf(copy), ListOf(list));

    const Value map = Call("ds_map_create", {});
    Call("ds_map_add", {map, S("k"), S("v")});
    Call("ds_map_add", {map, R(3), R(4)});
    const Value mapCopy = Call("ds_map_create", {});
    Call("ds_map_read", {mapCopy, Call("ds_map_write", {map}), R(7)});  // the third argument changes nothing
    EXPECT_EQ(MapOf(mapCopy), MapOf(map));

    const Value stack = Call("ds_stack_create", {});
    Call("ds_stack_push", {stack, S("bottom"), S("top")});
    const Value stackCopy = Call("ds_stack_create", {});
    Call("ds_stack_read", {stackCopy, Call("ds_stack_write", {stack})});
    EXPECT_EQ(Show(Call("ds_stack_pop", {stackCopy})), "\"top\"");
    EXPECT_EQ(Show(Call("ds_stack_pop", {stackCopy})), "\"bottom\"");

    const Value priority = Call("ds_priority_create", {});
    Call("ds_priority_add", {priority, S("low"), R(1)});
    Call("ds_priority_add", {priority, S("high"), R(9)});
    const Value priorityCopy = Call("ds_priority_create", {});
    Call("ds_priority_read", {priorityCopy, Call("ds_priority_write", {priority})});
    EXPECT_EQ(Show(Call("ds_priority_find_max", {priorityCopy})), "\"high\"");
    EXPECT_EQ(Show(Call("ds_priority_find_priority", {priorityCopy, S("low")})), "1");
}

TEST_F(DsText, AnotherKindsTextFailsLeavingAGridButEmptyingAMap)
{
    const std::string stackText = "670000000100000000000000000000000000F03F";
    const Value grid = Call("ds_grid_create", {R(1), R(1)});
    Call("ds_grid_set", {grid, R(0), R(0), S("kept")});
    Call("ds_grid_read", {grid, S(stackText.c_str())});
    EXPECT_EQ(Show(Call("ds_grid_get", {grid, R(0), R(0)})), "\"kept\"");
    const Value map = Call("ds_map_create", {});
    Call("ds_map_add", {map, S("a"), R(1)});
    Call("ds_map_read", {map, S(stackText.c_str())});
    EXPECT_EQ(Show(Call("ds_map_size", {map})), "0");
    // An empty text is version 0.
    const Value list = ListHolding({R(1)});
    Call("ds_list_read", {list, S("")});
    EXPECT_EQ(ListOf(list), "[1]");
}

TEST_F(DsText, LowerCaseHexAndTheColonMapTextRead)
{
    const Value stack = Call("ds_stack_create", {});
    Call("ds_stack_read", {stack, S("670000000100000000000000000000000000f03f")});
    EXPECT_EQ(Show(Call("ds_stack_top", {stack})), "1");

    const Value map = Call("ds_map_create", {});
    Call("ds_map_read", {map, S("1:6B:3FF0")});
    EXPECT_EQ(MapOf(map), "\"k\"=1");
    // Two entries, a string value, a number key; an odd digit and an overlong
    // number field stay within their fields.
    Call("ds_map_read", {map, S("2:4000:6869,0:4008000000000000FFFF:1,3:6B3:76")});
    EXPECT_NE(MapOf(map).find("2=\"hi\""), std::string::npos);
    EXPECT_NE(MapOf(map).find("3=0"), std::string::npos);
    EXPECT_NE(MapOf(map).find("\"k\"=\"v\""), std::string::npos);
    // The character after the flag and the one that ends the key are passed
    // over whatever they are.
    Call("ds_map_read", {map, S("1:6B:3FF0,1-6C,4000")});
    EXPECT_NE(MapOf(map).find("\"l\"=2"), std::string::npos) << MapOf(map);
}

TEST_F(DsText, AStructElementWritesKindSixAloneAndReadsBackUndefined)
{
    Value object;
    RValue_SetNewStruct(object.get());
    Struct_InitObject(object.get());
    const Value list = ListHolding({R(1), object, S("after")});
    const std::string text = Text(Call("ds_list_write", {list}));
    EXPECT_NE(text.find(W(6) + W(1)), std::string::npos);  // kind 6, then the next value's kind word
    EXPECT_NE(m_console.text.find("Attempting to WriteValue for unsupported type 6"), std::string::npos);
    const Value copy = Call("ds_list_create", {});
    Call("ds_list_read", {copy, S(text.c_str())});
    EXPECT_EQ(ListOf(copy), "[1,undefined,\"after\"]");
    EXPECT_NE(m_console.text.find("Attempting to ReadValue for unsupported type 6"), std::string::npos);
}

TEST_F(DsText, AnArrayHoldingItselfWritesThatInnerOccurrenceAsUndefined)
{
    Value array;
    RefArray* made = Array_Create();
    made->m_ownerTag = g_CurrentArrayOwner;
    array->arr = made;
    array->flags = 0;
    array->kind = VALUE_ARRAY;
    Array_SetElement(made, array.get(), nullptr, 0);
    const std::string text = Text(Call("ds_list_write", {ListHolding({array})}));
    EXPECT_EQ(text, W(303) + W(1) + W(2) + W(1) + W(5));
    const Value copy = Call("ds_list_create", {});
    Call("ds_list_read", {copy, S(text.c_str())});
    EXPECT_EQ(ListOf(copy), "[[undefined]]");
}

TEST_F(DsText, OlderGenerationsAndTheLegacyLayoutRead)
{
    const Value list = Call("ds_list_create", {});
    // Generation 2: an array with count 1 is flat; any other count gives rows.
    const std::string flat = W(302) + W(2) + W(2) + W(1) + W(3) + (W(0) + kDoubleOne) + (W(0) + kDoubleOne) +
                             (W(0) + kDoubleOne) + W(2) + W(2) + W(1) + W(0) + kDoubleOne + W(0);
    Call("ds_list_read", {list, S(flat.c_str())});
    EXPECT_EQ(ListOf(list), "[[1,1,1],[[1],[]]]");
    // Generation 1: kinds without a payload there; 6 would be an object with no object.
    const std::string first = W(301) + W(3) + W(6) + W(7) + W(1) + W(1) + "41";
    Call("ds_list_read", {list, S(first.c_str())});
    EXPECT_EQ(ListOf(list), "[undefined,i32 0,\"A\"]");
    // Legacy: a kind word, a double and a string for every value.
    const std::string legacy = W(303) + W(2) + W(0) + kDoubleOne + W(0) + W(1) + "0000000000000000" + W(1) + "42";
    Call("ds_list_read", {list, S(legacy.c_str()), R(1)});
    EXPECT_EQ(ListOf(list), "[1,\"B\"]");
}

// A record cut short reads the missing values as the real 0, whatever its
// counters claim: the end of the data reads as zeros.
TEST_F(DsText, ValuesPastTheEndOfTheDataReadAsZero)
{
    const std::string zero = W(0) + "0000000000000000";
    auto zeros = [&zero](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += zero;
        return text;
    };
    struct Case {
        const char* make;
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"ds_stack_create", W(103) + W(1000) + W(0) + kDoubleOne, W(103) + W(1000) + W(0) + kDoubleOne + zeros(999)},
        {"ds_list_create", W(303) + W(3) + W(1) + W(1) + "41", W(303) + W(3) + W(1) + W(1) + "41" + zeros(2)},
        // The priorities come first, so the values are all cut off.
        {"ds_priority_create", W(503) + W(2) + W(0) + kDoubleOne, W(503) + W(2) + W(0) + kDoubleOne + zeros(3)},
        {"ds_queue_create", W(203) + W(1) + W(0) + W(4), W(203) + W(1) + W(0) + W(4) + zeros(4)},
        {"ds_grid_create", W(603) + W(2) + W(2) + W(0) + kDoubleOne, W(603) + W(2) + W(2) + W(0) + kDoubleOne + zeros(3)},
    };
    for (const Case& c : cases) {
        const Value made = Call(c.make, {R(1), R(1)});
        std::string kind = c.make;
        kind.resize(kind.size() - 6);
        Call((kind + "read").c_str(), {made, S(c.text.c_str())});
        EXPECT_EQ(Text(Call((kind + "write").c_str(), {made})), c.written) << c.make;
    }
    // A map's missing pairs are the real 0 for the real 0, added once.
    const Value map = Call("ds_map_create", {});
    Call("ds_map_read", {map, S((W(403) + W(4) + W(1) + W(1) + "6B" + W(0) + kDoubleOne).c_str())});
    EXPECT_EQ(MapOf(map), "0=0 \"k\"=1");
    Call("ds_map_read", {map, S((W(403) + W(0x7FFFFFFF)).c_str())});
    EXPECT_EQ(MapOf(map), "0=0");
}

// What game code may hand in that no structure can take: negative counters,
// queue counters that put the live range outside the positions, and cells
// the memory manager cannot give; each fails before the structure changes.
TEST_F(DsText, CountersNoStructureCanTakeFailBeforeItChanges)
{
    struct Case {
        const char* read;
        const char* make;
        std::string text;
    };
    const Case cases[] = {
        {"ds_list_read", "ds_list_create", W(303) + W(-1)},
        {"ds_stack_read", "ds_stack_create", W(103) + W(-5) + W(0) + kDoubleOne},
        {"ds_priority_read", "ds_priority_create", W(503) + W(INT32_MIN)},
        {"ds_queue_read", "ds_queue_create", W(203) + W(1) + W(2) + W(16)},   // head past tail
        {"ds_queue_read", "ds_queue_create", W(203) + W(20) + W(0) + W(16)},  // tail past capacity
        {"ds_queue_read", "ds_queue_create", W(203) + W(0) + W(-1) + W(0)},   // negative head
    };
    for (const Case& c : cases) {
        const Value made = Call(c.make, {});
        if (std::string(c.make) == "ds_list_create") Call("ds_list_add", {made, S("kept")});
        const std::string write = std::string(c.make).replace(std::string(c.make).find("create"), 6, "write");
        const std::string before = Text(Call(write.c_str(), {made}));
        Call(c.read, {made, S(c.text.c_str())});
        EXPECT_EQ(Text(Call(write.c_str(), {made})), before) << c.text;
    }
    const Value grid = Call("ds_grid_create", {R(1), R(1)});
    const std::string huge = W(603) + W(0x7FFFFFFF) + W(0x7FFFFFFF);
    EXPECT_EQ(ErrorOf("ds_grid_read", {grid, S(huge.c_str())}),
              "Memory allocation failed: Attempting to allocate 18446744073709551615 bytes\n");
    EXPECT_EQ(Show(Call("ds_grid_width", {grid})), "1");
    // A grid as wide as can be but without rows holds no cells: reading and
    // writing it visits none.
    const std::string wide = W(603) + W(0x7FFFFFFF) + W(0);
    Call("ds_grid_read", {grid, S(wide.c_str())});
    EXPECT_EQ(Text(Call("ds_grid_write", {grid})), wide);
    const Value map = Call("ds_map_create", {});
    Call("ds_map_add", {map, S("gone"), R(1)});
    Call("ds_map_read", {map, S((W(403) + W(-1)).c_str())});
    EXPECT_EQ(Show(Call("ds_map_size", {map})), "0") << "a map is emptied whatever follows";
}

TEST_F(DsText, ValuesReadOnlyTheBytesThereAre)
{
    const Value list = Call("ds_list_create", {});
    // A string whose length word claims 2 GiB, an array count far past the
    // data, and a record cut inside a double.
    Call("ds_list_read", {list, S((W(303) + W(1) + W(1) + W(0x7FFFFFF0) + "6162").c_str())});
    EXPECT_EQ(ListOf(list), "[\"ab\"]");
    Call("ds_list_read", {list, S((W(303) + W(1) + W(2) + W(0x10000000) + W(5)).c_str())});
    EXPECT_EQ(ListOf(list), "[[undefined]]");
    Call("ds_list_read", {list, S((W(303) + W(1) + W(0) + "0000F0").c_str())});
    EXPECT_EQ(ListOf(list).substr(0, 1), "[");
    // Nesting far deeper than any writer makes ends without exhausting the stack.
    std::string deep = W(303) + W(1);
    for (int i = 0; i < 20000; ++i) deep += W(2) + W(1);
    Call("ds_list_read", {list, S(deep.c_str())});
    EXPECT_EQ(Show(Call("ds_list_size", {list})), "1");
}

TEST_F(DsText, QueuePositionsOutsideTheLiveRangeHoldNoStrings)
{
    const Value queue = Call("ds_queue_create", {});
    const std::string text =
        W(203) + W(2) + W(1) + W(3) + (W(1) + W(1) + "41") + (W(1) + W(1) + "42") + (W(1) + W(1) + "43");
    Call("ds_queue_read", {queue, S(text.c_str())});
    const CDS_Queue* found = DsQueue_Slot(RValue_RefIndex(queue.get()));
    EXPECT_EQ(ds_test::Show(&found->m_pItems[0]), "0");
    EXPECT_EQ(ds_test::Show(&found->m_pItems[1]), "\"B\"");
    EXPECT_EQ(ds_test::Show(&found->m_pItems[2]), "0");
    Call("ds_queue_enqueue", {queue, S("D")});
    EXPECT_EQ(Show(Call("ds_queue_tail", {queue})), "\"D\"");
}

}  // namespace ds_text_test
