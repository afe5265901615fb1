// ds_maps and ds_lists to JSON and back: json_encode, json_decode and the
// text forms the secure map files use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/value/conversions.h"
#include "runner/json/json_builtins.h"
#include "runner/json/json_ds.h"
#include "runner/script/compiled_value.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/support/runner_fixture.h"

namespace json_ds_test {

using qwl::Value;

class JsonDs : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        gc_test::MakeGlobalObject();
        g_ErrorsThrow = true;
    }
    void TearDown() override
    {
        DS_FreeAll();
        g_ErrorsThrow = false;
        g_ErrorPending = false;
    }

    static Value Call(void (*builtin)(RValue&, CInstance*, CInstance*, int32_t, RValue*), Value arg)
    {
        Value result;
        builtin(*result.get(), nullptr, nullptr, 1, arg.get());
        return result;
    }
    // The map's value under a key, null when absent.
    static const RValue* Find(int32_t map, const char* key)
    {
        Value k(key);
        const DsMapEntry* entry = DsMap_Get(map)->Find(k.get());
        return entry != nullptr ? &entry->value : nullptr;
    }
};

TEST_F(JsonDs, DecodeWrapsWhatIsNotAnObjectUnderDefault)
{
    Value hello = Call(F_JsonDecode, Value("hello"));
    ASSERT_EQ(RValue_RefType(hello.get()), static_cast<uint32_t>(REFTYPE_DS_MAP));
    EXPECT_STREQ(RValue_GetStringOrEmpty(Find(RValue_RefIndex(hello.get()), "default")), "hello");

    Value array = Call(F_JsonDecode, Value("[1, 2]"));
    const RValue* list = Find(RValue_RefIndex(array.get()), "default");
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list->kind & DS_MARK_LIST, 0u);
    const CDS_List* items = DsList_Slot(static_cast<int32_t>(list->real));
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->Size(), 2);
    EXPECT_EQ(items->Get(0)->real, 1.0);
    EXPECT_EQ(items->Get(1)->real, 2.0);

    // Values become reals, booleans 1 and 0; nested objects become marked maps.
    Value object = Call(F_JsonDecode, Value("{\"n\": 3000000000, \"t\": true, \"m\": {\"x\": null}}"));
    const int32_t map = RValue_RefIndex(object.get());
    EXPECT_EQ(Find(map, "n")->real, 3000000000.0);
    EXPECT_EQ(RValue_Kind(Find(map, "t")), VALUE_REAL);
    EXPECT_EQ(Find(map, "t")->real, 1.0);
    const RValue* nested = Find(map, "m");
    ASSERT_NE(nested, nullptr);
    EXPECT_NE(nested->kind & DS_MARK_MAP, 0u);
    EXPECT_EQ(RValue_Kind(Find(static_cast<int32_t>(nested->real), "x")), VALUE_UNDEFINED);

    // A number makes no map.
    Value none = Call(F_JsonDecode, Value(4.0));
    EXPECT_EQ(RValue_RefIndex(none.get()), -1);
}

// A list or map takes its slot once it is filled, so the structures nested in
// it number before it.
TEST_F(JsonDs, DecodedStructuresNumberInnermostFirst)
{
    Value decoded = Call(F_JsonDecode, Value("{\"a\": [[1], {\"m\": [2]}]}"));
    const RValue* outer = Find(RValue_RefIndex(decoded.get()), "a");
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(outer->kind & DS_MARK_LIST, 0u);
    EXPECT_EQ(outer->real, 2.0);
    const CDS_List* items = DsList_Slot(2);
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->Size(), 2);
    EXPECT_EQ(items->Get(0)->real, 0.0);
    EXPECT_NE(items->Get(0)->kind & DS_MARK_LIST, 0u);
    EXPECT_EQ(DsList_Slot(0)->Get(0)->real, 1.0);
    // The map inside holds list 1; the top map comes last of the maps.
    const auto inner = static_cast<int32_t>(items->Get(1)->real);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(Find(inner, "m")->real, 1.0);
    EXPECT_EQ(RValue_RefIndex(decoded.get()), 1);
}

// Integers keep their value: exact up to 2^53, the nearest real beyond; past
// the 64-bit range the tokener pins them to its end. Digits in strings and
// reals are left as they are.
TEST_F(JsonDs, DecodedIntegersKeepTheirValue)
{
    const struct {
        const char* json;
        double real;
    } cases[] = {
        {"3000000000", 3000000000.0},
        {"-3000000000", -3000000000.0},
        {"1700000000000", 1700000000000.0},
        {"9007199254740993", 9007199254740992.0},
        {"-9223372036854775808", -9223372036854775808.0},
        {"9223372036854775807", 9223372036854775807.0},
        {"12345678901234567890", 9223372036854775807.0},
        {"-99999999999999999999", -9223372036854775808.0},
        {"123456789012345678901234567890", 9223372036854775807.0},
        {"12345678901234567890.5", 12345678901234567890.5},
        {"1.5e20", 1.5e20},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("{\"n\": ") + c.json + "}";
        Value decoded = Call(F_JsonDecode, Value(text.c_str()));
        const RValue* value = Find(RValue_RefIndex(decoded.get()), "n");
        ASSERT_NE(value, nullptr) << c.json;
        EXPECT_EQ(RValue_Kind(value), VALUE_REAL) << c.json;
        EXPECT_EQ(value->real, c.real) << c.json;
    }
    // An escaped quote does not end a string; json-c also reads single-quoted ones.
    Value strings = Call(F_JsonDecode, Value("{\"a\\\" 12345678901234567890\": \"-12345678901234567890\", "
                                             "'b': '99999999999999999999'}"));
    const int32_t map = RValue_RefIndex(strings.get());
    ASSERT_NE(Find(map, "a\" 12345678901234567890"), nullptr);
    EXPECT_STREQ(RValue_GetStringOrEmpty(Find(map, "a\" 12345678901234567890")), "-12345678901234567890");
    ASSERT_NE(Find(map, "b"), nullptr);
    EXPECT_STREQ(RValue_GetStringOrEmpty(Find(map, "b")), "99999999999999999999");
}

TEST_F(JsonDs, EncodeFollowsNestedMarksAndStopsAtCycles)
{
    const int32_t outer = DsMap_CreateFromPairs(0);
    const int32_t inner = DsMap_CreateFromPairs(1, "k", 0.0, "v");
    RValue key;
    RValue_InitString(&key, "a");
    RValue marked;
    RValue_InitReal(&marked, inner);
    marked.kind |= DS_MARK_MAP;
    DsMap_Get(outer)->Add(&key, &marked);
    // The inner map holds the outer one, marked too: a cycle.
    RValue back;
    RValue_InitReal(&back, outer);
    back.kind |= DS_MARK_MAP;
    RValue_SetString(&key, "up");
    DsMap_Get(inner)->Add(&key, &back);
    RValue_Release(&key);

    Value text = Call(F_JsonEncode, Value(static_cast<double>(outer)));
    const std::string written = RValue_GetStringOrEmpty(text.get());
    EXPECT_EQ(written.rfind("{\"a\":{", 0), 0u) << written;
    for (const char* part : {"\"k\":\"v\"", "\"up\":null"})
        EXPECT_NE(written.find(part), std::string::npos) << part << " in " << written;
    // Break the cycle before the maps are freed.
    Value upKey("up");
    DsMap_Get(inner)->Delete(upKey.get());

    EXPECT_STREQ(RValue_GetStringOrEmpty(Call(F_JsonEncode, Value(99.0)).get()), "");

    // The spaced text form and back into a new map.
    const std::string spaced = DsMap_ToJsonText(inner);
    EXPECT_EQ(spaced, "{ \"k\": \"v\" }");
    const int32_t copy = DsMap_FromJsonText(spaced.c_str(), -1);
    ASSERT_GE(copy, 0);
    EXPECT_STREQ(RValue_GetStringOrEmpty(Find(copy, "k")), "v");
    EXPECT_EQ(DsMap_FromJsonText("[1]", -1), -1);
    EXPECT_EQ(DsMap_FromJsonText("{", -1), -1);
    // Filling a map the caller names adds the members and gives -1.
    EXPECT_EQ(DsMap_FromJsonText("{\"more\": 2}", copy), -1);
    ASSERT_NE(Find(copy, "more"), nullptr);
    EXPECT_EQ(Find(copy, "more")->real, 2.0);
    EXPECT_STREQ(RValue_GetStringOrEmpty(Find(copy, "k")), "v");
}

}  // namespace json_ds_test
