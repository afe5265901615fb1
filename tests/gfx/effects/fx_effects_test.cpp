// Effects made from their descriptions: filter hosts around a shader, the
// parameters at their defaults, and the parameter access that only knows
// the described names.
#include <gtest/gtest.h>

#include <string>

#include "runner/core/object/object_base.h"
#include "runner/core/value/conversions.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/effects/fx_effects.h"
#include "runner/gfx/effects/fx_objects.h"
#include "runner/gfx/shader/shader.h"
#include "runner/script/compiled_value.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace fx_effects_test {

using qwl::Value;

// A parameter with one element gives its value as "default", one with several gives a "defaults"
// list. No shader is named here, so the filter has to derive that name from its own.
constexpr const char* kGlowInfo = R"({"name": "fx_glow", "type": "filter", "parameters": [
    {"name": "g_Amount", "type": "float", "elements": 1, "default": 0.5},
    {"name": "g_Tint", "type": "float", "elements": 3, "defaults": [1, 0.5, 0.25]},
    {"name": "g_Steps", "type": "int", "elements": 2, "defaults": [3, 4]},
    {"name": "g_On", "type": "bool", "elements": 1, "default": true},
    {"name": "g_Map", "type": "sampler", "elements": 1, "default": "spr_none"}]})";

// An int32 value: Value(int) makes a real.
Value I32(int32_t integer)
{
    // The integer goes into v32 and the kind is set by hand, so the value keeps an integer kind
    // that comparisons through Show can tell from a real.
    RValue raw{};
    raw.v32 = integer;
    raw.kind = VALUE_INT32;
    return Value(raw);
}

// Each test starts with a loaded game that has one shader, one filter description that fits it and
// one effect description without a script.
class FxEffects : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        gc_test::MakeGlobalObject();
        gamedata::GameDescription game;
        gamedata::ShaderDescription shader;
        // This must be the effect's name plus "_shader". With another name fx_glow would find no
        // shader and could not be made.
        shader.name = "fx_glow_shader";
        shader.vertex = "v";
        shader.pixel = "p";
        game.shaders.emplace_back(shader);
        game.effects.push_back({"fx_glow", kGlowInfo});
        // This one is described but no script of its name is in the game, which the last test
        // depends on.
        game.effects.push_back({"effect_wobble", R"({"name": "effect_wobble", "type": "effect"})"});
        ASSERT_TRUE(test_support::LoadWriterGame(game));
    }
    void TearDown() override
    {
        // Shaders and game data are global and would otherwise carry over into the next test.
        Shader_FreeAll();
        GameData_Release();
    }

    // The result of FX_Create is left unchecked on purpose: when nothing can be made the value
    // stays undefined, and callers look at its kind.
    static Value Make(const char* name)
    {
        Value effect;
        FX_Create(name, effect.get());
        return effect;
    }
    // Writes a value as its kind's name and its number, so a right number of the wrong kind still
    // fails. Arrays recurse: g_Steps becomes a bracketed pair of entries, 3 then 4, with one space
    // between them.
    static std::string Show(const RValue* value)
    {
        if (RValue_Kind(value) != VALUE_ARRAY)
            return std::string(RValue_KindName(value)) + " " + std::to_string(RValue_ToReal(value));
        std::string text = "[";
        for (int32_t i = 0; i < value->arr->m_length; ++i) text += (i > 0 ? " " : "") + Show(&value->arr->m_pItems[i]);
        return text + "]";
    }
};

TEST_F(FxEffects, FilterHostsStartAtTheirDefaults)
{
    Value effect = Make("fx_glow");
    ASSERT_TRUE(FX_IsEffect(effect.get()));
    OVObjectBase* host = FX_GetHostObject(effect.get());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->m_objectKind, OBJECT_KIND_FILTER_HOST);
    EXPECT_STREQ(host->m_pClassName, "FilterHost");

    // The expected texts are built with Show too, so no kind name is spelled out here. A bool
    // parameter is expected as an int32, true being 1.
    const struct {
        const char* member;
        std::string shown;
    } cases[] = {
        {"g_Amount", Show(Value(0.5).get())},
        {"g_Tint", "[" + Show(Value(1.0).get()) + " " + Show(Value(0.5).get()) + " " + Show(Value(0.25).get()) + "]"},
        {"g_Steps", "[" + Show(I32(3).get()) + " " + Show(I32(4).get()) + "]"},
        {"g_On", Show(I32(1).get())},
        {"g_Map", Show(I32(-1).get())},  // no sprite has the name
        {"qwAffectsSingleLayerOnly", Show(I32(0).get())},
    };
    for (const auto& c : cases) {
        RValue* member = FX_GetMember(effect.get(), c.member);
        ASSERT_NE(member, nullptr) << c.member;
        EXPECT_EQ(Show(member), c.shown) << c.member;
    }
    for (const char* method : {"cleanup", "step", "layer_begin", "layer_end", "room_start", "room_end", "@@Dispose@@"})
        EXPECT_NE(FX_GetMember(effect.get(), method), nullptr) << method;
    // Ids count up from 1.
    Value second = Make("fx_glow");
    // Only the difference is compared, so effects made by earlier tests do not matter.
    EXPECT_EQ(static_cast<EffectInstance*>(second->obj)->m_id, static_cast<EffectInstance*>(effect->obj)->m_id + 1);
}

TEST_F(FxEffects, ParametersAreReachedOnlyByTheirDescribedNames)
{
    Value effect = Make("fx_glow");
    Value names;
    FX_GetParameterNames(effect.get(), names.get());
    // The names come in the order of the description, so the fifth, at index 4, is the sampler.
    ASSERT_EQ(names->arr->m_length, 5);
    EXPECT_STREQ(RValue_GetStringOrEmpty(&names->arr->m_pItems[4]), "g_Map");

    Value got;
    EXPECT_TRUE(FX_GetParameter(effect.get(), "g_Amount", got.get()));
    // The union is read directly as a real, which holds because a float parameter is stored as
    // one.
    EXPECT_EQ(got->real, 0.5);
    // The host has this member, but it is no parameter; names are case-sensitive.
    for (const char* name : {"qwAffectsSingleLayerOnly", "g_amount", "step"}) {
        // A fresh value for each name, so nothing is left over from the name before.
        Value none;
        EXPECT_FALSE(FX_GetParameter(effect.get(), name, none.get())) << name;
        EXPECT_FALSE(FX_SetParameter(effect.get(), name, Value(2.0).get())) << name;
    }
    // The 2.0 set here is read back below through the parameter object, which must show the
    // current value and not the default 0.5.
    EXPECT_TRUE(FX_SetParameter(effect.get(), "g_Amount", Value(2.0).get()));

    Value all;
    FX_GetParameters(effect.get(), all.get());
    ASSERT_EQ(RValue_Kind(all.get()), VALUE_OBJECT);
    EXPECT_STREQ(all->obj->m_pClassName, "EffectParameterObject");
    ASSERT_NE(all->obj->m_pPrototype, nullptr);
    EXPECT_STREQ(all->obj->m_pPrototype->m_pClassName, "[[EffectParameterObject]]");
    EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(all->obj, "g_Amount")), 2.0);

    // Room data sets a parameter from raw values.
    const float tint[3] = {0.0f, 0.25f, 1.0f};
    // The three floats replace the defaults 1, 0.5 and 0.25. All of them are exact in binary, so
    // widening them to reals changes nothing in the comparison.
    FX_SetParameterRaw(effect.get(), "g_Tint", 1, 3, tint);
    EXPECT_EQ(Show(FX_GetMember(effect.get(), "g_Tint")),
              "[" + Show(Value(0.0).get()) + " " + Show(Value(0.25).get()) + " " + Show(Value(1.0).get()) + "]");
}

TEST_F(FxEffects, NothingIsMadeWithoutItsShaderOrScript)
{
    // The first name has no description and counts as a filter by its prefix, but its shader is
    // absent. The second is described without a script, and the third has neither.
    for (const char* name : {"filter_missing", "effect_wobble", "effect_unknown"}) {
        Value effect = Make(name);
        EXPECT_EQ(RValue_Kind(effect.get()), VALUE_UNDEFINED) << name;
    }
    // A plain number is answered with false and null instead of an error, so callers may ask about
    // any value.
    EXPECT_FALSE(FX_IsEffect(Value(1.0).get()));
    EXPECT_EQ(FX_GetHostObject(Value(1.0).get()), nullptr);
}

}  // namespace fx_effects_test
