// Effects of rooms' layers: made at game start from descriptions and layer
// names, told of room events, and dropped at game end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/error/error_settings.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/conversions.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/effects/fx_effects.h"
#include "runner/gfx/effects/fx_objects.h"
#include "runner/gfx/shader/shader.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/room/room_effects.h"
#include "runner/room/room_table.h"
#include "runner/shell/room_switch.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace room_effects_test {

gamedata::RoomLayerDescription Layer(const char* name, int32_t id, int32_t depth)
{
    gamedata::RoomLayerDescription layer;
    layer.name = name;
    layer.id = id;
    layer.type = gamedata::ROOM_LAYER_ASSETS;
    layer.depth = depth;
    return layer;
}

gamedata::ShaderDescription Shader(const char* name)
{
    gamedata::ShaderDescription shader;
    shader.name = name;
    shader.vertex = "v";
    shader.pixel = "p";
    return shader;
}

class RoomEffects : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gc_test::MakeGlobalObject();
        gamedata::GameDescription game;
        game.shaders = {Shader("fx_glow_shader"), Shader("_filter_blur_shader")};
        game.effects.push_back({"fx_glow", R"({"name": "fx_glow", "type": "filter", "parameters": [
            {"name": "g_Amount", "type": "float", "elements": 1, "default": 0.5}]})"});
        gamedata::RoomDescription room;
        room.name = "rm_fx";
        room.recordVersion = 2;
        gamedata::RoomLayerDescription described = Layer("glow", 10, 0);
        described.effectType = "fx_glow";
        described.effectParams = {{0, "g_Amount", "2"}};
        gamedata::RoomLayerDescription hidden = Layer("filter_blur", 11, 10);
        hidden.visible = false;
        room.layers = {described, hidden, Layer("effect_nothing", 12, 20), Layer("plain", 13, 30)};
        game.rooms = {room};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        m_room = Room_Get(0);
        ASSERT_NE(m_room, nullptr);
    }
    void TearDown() override
    {
        FX_ShutdownRooms();
        Room_FreeAll();
        Object_FreeAll();
        Shader_FreeAll();
        GameData_Release();
    }

    RValue* EffectOf(int32_t layer) { return &Room_GetLayerById(m_room, layer)->effect; }
    static double Member(RValue* effect, const char* name)
    {
        RValue* member = FX_GetMember(effect, name);
        return member != nullptr ? RValue_ToReal(member) : -99.0;
    }

    CRoom* m_room = nullptr;
};

TEST_F(RoomEffects, LayersGetTheirEffectsOnceAndLoseThemAtTheEnd)
{
    FX_InitForRooms();
    EXPECT_TRUE(FX_RoomsInitialised());
    EXPECT_EQ(m_room->m_EffectLayerIds, (std::vector<int32_t>{10, 11}));
    // The described parameter and the description's single-layer flag.
    ASSERT_TRUE(FX_IsEffect(EffectOf(10)));
    EXPECT_EQ(Member(EffectOf(10), "g_Amount"), 2.0);
    EXPECT_EQ(Member(EffectOf(10), "qwAffectsSingleLayerOnly"), 1.0);
    // Named for a filter: its shader is "_" + the name + "_shader".
    ASSERT_TRUE(FX_IsEffect(EffectOf(11)));
    EXPECT_EQ(Member(EffectOf(11), "qwAffectsSingleLayerOnly"), 0.0);
    // Named for a script effect without a script, and not named: nothing.
    for (const int32_t id : {12, 13}) EXPECT_EQ(RValue_Kind(EffectOf(id)), VALUE_UNDEFINED) << id;

    // Once until the shut-down: a second start makes nothing new.
    OVObjectBase* first = EffectOf(10)->obj;
    FX_InitForRooms();
    EXPECT_EQ(EffectOf(10)->obj, first);

    // Room events reach the hosts; the hidden layer only when invisible ones count.
    auto startOf = [&](int32_t id) { return static_cast<FilterHost*>(FX_GetHostObject(EffectOf(id)))->m_startTime; };
    FX_BroadcastMethod("step", m_room, true);
    EXPECT_GE(startOf(10), 0);
    EXPECT_EQ(startOf(11), -1);
    FX_BroadcastMethod("step", m_room, false);
    EXPECT_GE(startOf(11), 0);

    FX_ShutdownRooms();
    EXPECT_FALSE(FX_RoomsInitialised());
    EXPECT_TRUE(m_room->m_EffectLayerIds.empty());
    for (const int32_t id : {10, 11}) EXPECT_EQ(RValue_Kind(EffectOf(id)), VALUE_UNDEFINED) << id;
}

// The switched-on flag follows layer_enable_fx only from the next step; an
// invisible or switched-off layer's effect is not stepped, so its time does
// not run.
TEST_F(RoomEffects, StepsTakeTheEnabledFlagAndStepVisibleEffectsOnce)
{
    FX_InitForRooms();
    auto hostOf = [&](int32_t id) { return static_cast<FilterHost*>(FX_GetHostObject(EffectOf(id))); };
    CLayer* glow = Room_GetLayerById(m_room, 10);
    glow->effectToBeEnabled = false;
    EXPECT_TRUE(glow->effectEnabled);
    FX_StepAll(m_room);
    EXPECT_FALSE(glow->effectEnabled);
    EXPECT_EQ(hostOf(10)->m_startTime, -1);
    EXPECT_EQ(hostOf(11)->m_startTime, -1);  // invisible

    glow->effectToBeEnabled = true;
    FX_StepAll(m_room);
    EXPECT_TRUE(glow->effectEnabled);
    EXPECT_GE(hostOf(10)->m_startTime, 0);
    EXPECT_EQ(hostOf(11)->m_startTime, -1);
}

}  // namespace room_effects_test
