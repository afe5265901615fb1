// The fx_* and layer_*_fx built-ins: effect values made and their parameters
// read and written, effects set on the target room's layers and switched on
// and off, and the errors for wrong counts and values that are no effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/error/error_settings.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/conversions.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/effects/fx_effects.h"
#include "runner/gfx/shader/shader.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace layer_fx_builtins_test {

// Returns an owning value, so a string can be written inline in an argument list without a
// matching RValue_Free in the test.
qwl::Value Text(const char* text)
{
    qwl::Value value;
    RValue_InitString(value.get(), text);
    return value;
}

// Loads a small game with one shader, one effect and one room, then keeps a ready-made effect
// value in m_fx for the tests to share. Built-ins are called by name through the BuiltinCalls
// base.
class LayerFxBuiltins : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gc_test::MakeGlobalObject();
        gamedata::GameDescription game;
        gamedata::ShaderDescription shader;
        shader.name = "fx_tint_shader";
        shader.vertex = "v";
        shader.pixel = "p";
        game.shaders = {shader};
        // An effect is registered as a name and a JSON description. The two parameters differ in
        // shape on purpose for the tests: g_Colour has four elements and is read back as an array,
        // g_Strength has one and is read back as a plain number.
        game.effects.push_back({"fx_tint", R"({"name": "fx_tint", "type": "filter", "parameters": [
            {"name": "g_Colour", "type": "float", "elements": 4, "default": [0, 0, 0, 0]},
            {"name": "g_Strength", "type": "float", "elements": 1, "default": 0.5}]})"});
        gamedata::RoomDescription room;
        room.recordVersion = 2;
        gamedata::RoomLayerDescription layer;
        layer.name = "Glow";
        // The id differs from the layer's index 0, so a call that passes 7 can succeed only by
        // matching the id.
        layer.id = 7;
        layer.type = gamedata::ROOM_LAYER_ASSETS;
        room.layers = {layer};
        game.rooms = {room};
        // A failed assertion returns from SetUp, so the room lookup and fx_create below do not run
        // without a loaded game.
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        // The layer built-ins work on the room with this index, here the game's single room.
        // m_room points at the same room so that tests can look at its state directly.
        g_LayerTargetRoom = 0;
        m_room = Room_Get(0);
        m_fx = Call("fx_create", {Text("fx_tint")});
        ASSERT_TRUE(FX_IsEffect(m_fx.get()));
    }

    void TearDown() override
    {
        // The effect value is a fixture member and would otherwise outlive TearDown, so it is
        // dropped while the objects, shaders and game data are still there. The target room index
        // is reset before the rooms are freed, so it does not go on naming a freed one.
        m_fx = qwl::Value();
        g_LayerTargetRoom = -1;
        Room_FreeAll();
        Object_FreeAll();
        Shader_FreeAll();
        GameData_Release();
    }

    // Copies an array value into a vector that can be compared in one expectation. A value of
    // another kind, such as the -1 of a failed call, gives an empty vector, so the comparison
    // fails without reading arr.
    std::vector<double> Reals(const RValue* value)
    {
        std::vector<double> reals;
        if (RValue_Kind(value) != VALUE_ARRAY) return reals;
        for (int32_t i = 0; i < value->arr->m_length; ++i) reals.push_back(RValue_ToReal(&value->arr->m_pItems[i]));
        return reals;
    }

    CRoom* m_room = nullptr;
    qwl::Value m_fx;
};

TEST_F(LayerFxBuiltins, ParametersAreReadAndWrittenByTheirNames)
{
    EXPECT_EQ(std::string(RValue_GetStringOrEmpty(Call("fx_get_name", {m_fx}).get())), "fx_tint");
    qwl::Value names = Call("fx_get_parameter_names", {m_fx});
    ASSERT_EQ(RValue_Kind(names.get()), VALUE_ARRAY);
    EXPECT_EQ(names->arr->m_length, 2);
    EXPECT_DOUBLE_EQ(Num("fx_get_parameter", {m_fx, Text("g_Strength")}), 0.5);
    // The host has this member, but it is no parameter.
    EXPECT_EQ(Num("fx_get_parameter", {m_fx, Text("qwAffectsSingleLayerOnly")}), -1);
    // An unknown effect name yields the number -1 and raises no error, unlike a wrong argument
    // count.
    EXPECT_EQ(Num("fx_create", {Text("fx_missing")}), -1);

    // Four values form one array; a name that is no parameter is not set.
    EXPECT_EQ(Num("fx_set_parameter", {m_fx, Text("g_Colour"), 1.0, 0.0, 0.0, 1.0}), -1);
    // The default was four zeros, so the values read back come from the call above.
    EXPECT_EQ(Reals(Call("fx_get_parameter", {m_fx, Text("g_Colour")}).get()), (std::vector<double>{1, 0, 0, 1}));
    Call("fx_set_parameter", {m_fx, Text("g_Other"), 3.0});
    EXPECT_EQ(FX_GetMember(m_fx.get(), "g_Other"), nullptr);

    // A struct's extra members are ignored.
    qwl::Value values;
    RValue_SetNewStruct(values.get());
    Struct_InitObject(values.get());
    // One known and one unknown member go in together: g_Strength must change from 0.5 to 0.25
    // even though g_Extra is passed over.
    OVObjectBase_SetMemberReal(values->obj, "g_Strength", 0.25, 0);
    OVObjectBase_SetMemberReal(values->obj, "g_Extra", 9.0, 0);
    Call("fx_set_parameters", {m_fx, values});
    EXPECT_DOUBLE_EQ(Num("fx_get_parameter", {m_fx, Text("g_Strength")}), 0.25);
    EXPECT_EQ(FX_GetMember(m_fx.get(), "g_Extra"), nullptr);
    qwl::Value all = Call("fx_get_parameters", {m_fx});
    ASSERT_EQ(RValue_Kind(all.get()), VALUE_OBJECT);
    EXPECT_DOUBLE_EQ(RValue_ToReal(OVObjectBase_FindMember(all->obj, "g_Strength")), 0.25);

    // The effect's description says nothing about this flag, so 0 is its starting value.
    EXPECT_EQ(Num("fx_get_single_layer", {m_fx}), 0);
    Call("fx_set_single_layer", {m_fx, 1.0});
    EXPECT_EQ(Num("fx_get_single_layer", {m_fx}), 1);
}

TEST_F(LayerFxBuiltins, LayersTakeEffectsByNameOrId)
{
    // Matched in any letter case; a second set keeps one entry in the list.
    EXPECT_EQ(Num("layer_set_fx", {Text("glow"), m_fx}), -1);
    Call("layer_set_fx", {7.0, m_fx});
    EXPECT_EQ(m_room->m_EffectLayerIds, (std::vector<int32_t>{7}));
    // Compares object pointers: the layer hands back the very effect it was given, not a copy.
    EXPECT_EQ(Call("layer_get_fx", {7.0})->obj, m_fx->obj);

    // Switched off: reported at once, drawn with until the next step.
    Call("layer_enable_fx", {7.0, 0.0});
    EXPECT_EQ(Num("layer_fx_is_enabled", {7.0}), 0);
    // The layer's own field is still true while the built-in above already answers 0, so the
    // answer cannot simply be this field.
    EXPECT_TRUE(Room_GetLayerById(m_room, 7)->effectEnabled);
    // A layer that is not found counts as enabled: the result is 1, not -1.
    EXPECT_EQ(Num("layer_fx_is_enabled", {Text("no_such_layer")}), 1);

    // Clearing must undo both halves of the set, the room's list of effect layer ids and the
    // effect on the layer itself.
    Call("layer_clear_fx", {Text("Glow")});
    EXPECT_TRUE(m_room->m_EffectLayerIds.empty());
    EXPECT_EQ(Num("layer_get_fx", {7.0}), -1);
    // A missing layer does nothing.
    EXPECT_EQ(Num("layer_set_fx", {99.0, m_fx}), -1);
    EXPECT_TRUE(m_room->m_EffectLayerIds.empty());
}

TEST_F(LayerFxBuiltins, ErrorsForCountsAndValuesThatAreNoEffect)
{
    const struct {
        const char* name;
        // Most rows pass the number 1.0 where an effect belongs; rows with m_fx get past that
        // check to reach a later one.
        std::vector<test_support::BuiltinArg> args;
        const char* error;
    } cases[] = {
        {"fx_create", {}, "fx_create() - wrong number of arguments"},
        {"fx_get_name", {1.0}, "fx_get_name() - parameter should be an FX object"},
        {"fx_get_parameter_names", {1.0}, "fx_get_parameter_names() - parameter should be an FX object"},
        {"fx_get_parameter", {1.0, Text("a")}, "fx_get_parameter() - first parameter should be an FX object"},
        {"fx_get_parameters", {1.0}, "fx_get_parameters() - parameter should be an FX object"},
        {"fx_set_parameter", {m_fx, Text("a")}, "fx_set_parameter() - wrong number of arguments"},
        {"fx_set_parameter", {1.0, Text("a"), 1.0}, "fx_set_parameter() - first parameter should be an FX object"},
        {"fx_set_parameters", {1.0, 1.0}, "fx_set_parameters() - first parameter should be an FX object"},
        {"fx_set_parameters", {m_fx, 1.0}, "fx_set_parameters() - second parameter should be a parameter struct"},
        {"fx_get_single_layer", {1.0}, "fx_get_single_layer() - parameter should be an FX object"},
        {"fx_set_single_layer", {1.0, 1.0}, "fx_set_single_layer() - first parameter should be an FX object"},
        // Checked before the layer is looked up, so a missing layer raises too.
        {"layer_set_fx", {99.0, 1.0}, "layer_set_fx() - second parameter should be an FX object"},
        {"layer_fx_is_enabled", {}, "layer_fx_is_enabled() - wrong number of arguments"},
    };
    for (const auto& c : cases) {
        std::string error;
        Call(c.name, c.args, &error);
        // Searches for the message as a part of the error text, so anything the runner puts around
        // it does not matter. The name is printed because the loop goes on after a failed row.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace layer_fx_builtins_test
