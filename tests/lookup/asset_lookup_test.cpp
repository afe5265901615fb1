// Asset names to references and back: the search order, the two numbers of
// backgrounds and tile sets, and the asset built-ins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/assets/background.h"
#include "runner/assets/sprite.h"
#include "runner/core/value/conversions.h"
#include "runner/json/json_builtins.h"
#include "runner/lookup/asset_builtins.h"
#include "runner/lookup/asset_lookup.h"
#include "runner/script/compiled_value.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/support/runner_fixture.h"

namespace asset_lookup_test {

using qwl::Value;

class AssetLookup : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        gc_test::MakeGlobalObject();
        m_ball = Sprite_AddNamed(new CSprite(), "spr_ball");
        m_twinSprite = Sprite_AddNamed(new CSprite(), "twin");
        m_ground = Background_Add(new CBackground(), "ts_ground");
        Background_Add(new CBackground(), "twin");
    }
    void TearDown() override
    {
        Background_Clear();
        Sprite_FreeAll();
    }

    static Value Call(void (*builtin)(RValue&, CInstance*, CInstance*, int32_t, RValue*), Value arg)
    {
        Value result;
        builtin(*result.get(), nullptr, nullptr, 1, arg.get());
        return result;
    }
    static Value Ref(uint32_t type, int32_t index)
    {
        RValue raw{};
        RValue_InitRefTyped(&raw, type, index);
        return Value(raw);
    }

    int32_t m_ball = -1;
    int32_t m_twinSprite = -1;
    int32_t m_ground = -1;
};

TEST_F(AssetLookup, NamesFindTheirKindInSearchOrder)
{
    const struct {
        const char* name;
        int32_t kind;
        int32_t index;
    } cases[] = {
        {"spr_ball", 1, m_ball},   {"ts_ground", 9, m_ground},  // a tile set is kind 9, never 4
        {"twin", 1, m_twinSprite},                              // sprites are searched before backgrounds
        {"nothing", -1, -1},       {"", -1, -1},
    };
    for (const auto& c : cases) {
        int32_t kind = 99;
        EXPECT_EQ(Asset_FindByName(c.name, &kind), c.index) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(RValue_ToReal(Call(F_AssetGetType, Value(c.name)).get()), c.kind) << c.name;
    }
    EXPECT_STREQ(Asset_GetName(m_ground, 4), "ts_ground");
    EXPECT_STREQ(Asset_GetName(m_ground, 9), "ts_ground");
    for (const int32_t kind : {-1, 2, 14}) EXPECT_EQ(Asset_GetName(0, kind), nullptr) << kind;
    EXPECT_EQ(Asset_GetName(m_ball + 10, 1), nullptr);
}

TEST_F(AssetLookup, BuiltinsMakeAndReadAssetReferences)
{
    Value ground = Call(F_AssetGetIndex, Value("ts_ground"));
    ASSERT_EQ(RValue_Kind(ground.get()), VALUE_REF);
    EXPECT_EQ(RValue_RefType(ground.get()), 0x1000009u);
    EXPECT_EQ(RValue_RefIndex(ground.get()), m_ground);
    Value unknown = Call(F_AssetGetIndex, Value("nothing"));
    EXPECT_EQ(RValue_Kind(unknown.get()), VALUE_REAL);
    EXPECT_EQ(unknown->real, -1.0);

    // A reference gives its kind only when it is an asset's.
    EXPECT_EQ(RValue_ToReal(Call(F_AssetGetType, ground).get()), 9.0);
    EXPECT_EQ(RValue_ToReal(Call(F_AssetGetType, Ref(REFTYPE_SPRITE, 0)).get()), 1.0);
    EXPECT_EQ(RValue_ToReal(Call(F_AssetGetType, Ref(REFTYPE_DS_MAP, 0)).get()), -1.0);

    // Kinds 4 and 9 list the same backgrounds, each under its own number.
    for (const int32_t kind : {4, 9}) {
        Value ids = Call(F_AssetGetIds, Value(static_cast<double>(kind)));
        ASSERT_EQ(RValue_Kind(ids.get()), VALUE_ARRAY);
        ASSERT_EQ(ids->arr->m_length, 2) << kind;
        for (int32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(RValue_RefIndex(&ids->arr->m_pItems[i]), m_ground + i);
            EXPECT_EQ(RValue_RefType(&ids->arr->m_pItems[i]), 0x1000000u + kind);
        }
    }
    for (const double kind : {14.0, -1.0}) EXPECT_EQ(Call(F_AssetGetIds, Value(kind))->arr->m_length, 0) << kind;
}

TEST_F(AssetLookup, JsonNamesAssetReferences)
{
    Value text = Call(F_JsonStringify, Ref(REFTYPE_SPRITE, m_ball));
    EXPECT_STREQ(RValue_GetStringOrEmpty(text.get()), "\"@ref sprite(spr_ball)\"");
    Value back = Call(F_JsonParse, text);
    ASSERT_EQ(RValue_Kind(back.get()), VALUE_REF);
    EXPECT_EQ(RValue_RefIndex(back.get()), m_ball);
    // A name must be found as an asset of the reference's kind; a background
    // is found under either of its two numbers.
    EXPECT_EQ(RValue_Kind(Call(F_JsonParse, Value("\"@ref tiles(spr_ball)\"")).get()), VALUE_UNDEFINED);
    for (const char* ground : {"\"@ref tiles(ts_ground)\"", "\"@ref background(ts_ground)\""}) {
        Value found = Call(F_JsonParse, Value(ground));
        ASSERT_EQ(RValue_Kind(found.get()), VALUE_REF) << ground;
        EXPECT_EQ(RValue_RefIndex(found.get()), m_ground) << ground;
    }
}

}  // namespace asset_lookup_test
