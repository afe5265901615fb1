// Effect descriptions: the effect chunk as the writer makes it, the parser's
// parameter rules, and the names effects get when nothing describes them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/object/struct_building.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/effects/fx_info.h"
#include "runner/gfx/effects/fx_manager.h"
#include "runner/gfx/shader/shader.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace fx_info_test {

// Both the loaded game and the global object are set up afresh, since descriptions can come from
// either.
class FxInfo : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        // The naming test stores a description as a member of this object, so it has to exist
        // first.
        gc_test::MakeGlobalObject();
    }
    void TearDown() override
    {
        Shader_FreeAll();
        GameData_Release();
    }
};

// The entries cover the parser's rules one by one: a list that is too short, one that is too long,
// an entry that is no object, and a type the parser does not know.
constexpr const char* kWaveInfo = R"({"name": "fx_wave", "displayname": "Wave", "type": "filter",
    "parameters": [
        {"name": "g_Amount", "type": "float", "elements": 1, "default": 0.5, "min": 0, "max": 2},
        {"name": "g_Tint", "type": "float", "elements": 4, "defaults": [1, 0.5]},
        {"name": "g_Grid", "type": "int", "elements": 2, "arraysize": 3, "defaults": [1, 2, 3, 4, 5, 6, 7]},
        {"name": "g_On", "type": "bool", "elements": 1, "default": true},
        {"name": "g_Map", "type": "sampler", "elements": 1, "default": "spr_noise", "options": "filter|repeat"},
        7,
        {"name": "g_Odd", "type": "float4", "elements": 1}
    ]})";

TEST_F(FxInfo, WriterMadeChunkLoadsBesideItsShader)
{
    gamedata::GameDescription game;
    gamedata::ShaderDescription shader;
    // The description names no shader. The parser appends "_shader" to the effect's name, and the
    // shader must be called just that.
    shader.name = "fx_wave_shader";
    shader.vertex = "v";
    shader.pixel = "p";
    game.shaders.emplace_back(shader);
    game.effects.push_back({"fx_wave", kWaveInfo});
    ASSERT_TRUE(test_support::LoadWriterGame(game));

    EXPECT_GE(Shader_Find("fx_wave_shader"), 0);
    const FX_Info* info = FX_LookupInfo("fx_wave");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->kind, FX_KIND_FILTER);
    EXPECT_EQ(info->displayName, "Wave");
    EXPECT_EQ(info->shaderOrScript, "fx_wave_shader");
    // The bare number is malformed and skipped; an unknown type is kept as none.
    ASSERT_EQ(info->parameters.size(), 6u);
    // A single "default", "min" or "max" ends up as a list of one, so readers handle both
    // spellings alike.
    const FX_Param& amount = info->parameters[0];
    EXPECT_EQ(amount.type, FX_PARAM_FLOAT);
    EXPECT_EQ(amount.defaults, (std::vector<double>{0.5}));
    EXPECT_EQ(amount.minimums, (std::vector<double>{0}));
    EXPECT_EQ(amount.maximums, (std::vector<double>{2}));
    // Four elements, two given: the rest stay zero.
    EXPECT_EQ(info->parameters[1].defaults, (std::vector<double>{1, 0.5, 0, 0}));
    // Two elements in an array of three take six values of the seven given.
    EXPECT_EQ(info->parameters[2].defaults, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(info->parameters[3].type, FX_PARAM_BOOL);
    // Booleans share the numeric list, with true stored as 1.
    EXPECT_EQ(info->parameters[3].defaults, (std::vector<double>{1}));
    // Sampler defaults are names and go into a list of their own. The options text is split at the
    // bar, so "filter|repeat" sets both flags.
    const FX_Param& map = info->parameters[4];
    EXPECT_EQ(map.samplerDefaults, (std::vector<std::string>{"spr_noise"}));
    EXPECT_TRUE(map.repeat);
    EXPECT_TRUE(map.filter);
    // Seven entries were given. With the bare 7 dropped, g_Odd moves from index 6 to index 5.
    EXPECT_EQ(info->parameters[5].type, FX_PARAM_NONE);
}

TEST_F(FxInfo, ChunksWhoseOffsetsDoNotFitFailTheLoad)
{
    gamedata::GameDescription game;
    game.effects.push_back({"fx_wave", kWaveInfo});
    const std::vector<uint8_t> written = gamedata::WriteGameData(game);
    // Chunks start after an 8-byte file header. Each has a 4-byte tag and a 4-byte length before
    // its data, so a chunk of length 20 moves the walk on by 28 bytes.
    size_t chunk = 8;
    while (chunk + 8 <= written.size() && std::memcmp(&written[chunk], "FEDS", 4) != 0) {
        uint32_t length = 0;
        std::memcpy(&length, &written[chunk + 4], 4);
        chunk += 8 + length;
    }
    // Stops the test if the walk ran off the end without finding the chunk, as the patches below
    // would then write outside the bytes.
    ASSERT_LT(chunk + 8, written.size());
    const size_t data = chunk + 8;
    // A count beyond the offsets, an entry offset past the end of the file,
    // and an entry whose name lies past it.
    const struct {
        // Zero is a marker here, not a position: the place is then looked up in the written bytes.
        size_t at;
        uint32_t word;
    } patches[] = {{data + 4, 1000}, {data + 8, 0xFFFFFF00u}, {0, 0xFFFFFF00u}};
    for (const auto& patch : patches) {
        // Each patch goes into a fresh copy, so only one word is wrong at a time.
        std::vector<uint8_t> bytes = written;
        size_t at = patch.at;
        // Entry offsets count from the start of the file, so the word read here indexes the bytes
        // directly. The entry begins with its name's offset, which the next line overwrites.
        if (at == 0) std::memcpy(&at, &bytes[data + 8], 4);  // the entry's name offset
        std::memcpy(&bytes[at], &patch.word, 4);
        EXPECT_FALSE(test_support::LoadGameBytes(bytes)) << patch.at;
        // A failed load may leave parts behind, so both are cleared before the next patch is
        // tried.
        GameData_Release();
        FX_Reset();
    }
}

TEST_F(FxInfo, NamesWithoutDescriptionsFollowTheNamingRules)
{
    // Only "effect_" and "_effect_" at the front make an effect, and its driver is the name
    // itself. Everything else is a filter driven by name + "_shader", including "effects", which
    // lacks the underscore.
    const struct {
        const char* name;
        int32_t kind;
        const char* driver;
    } cases[] = {
        {"effect_glow", FX_KIND_EFFECT, "effect_glow"},
        {"_effect_layer", FX_KIND_EFFECT, "_effect_layer"},
        {"filter_blur", FX_KIND_FILTER, "filter_blur_shader"},
        {"_filter_layer", FX_KIND_FILTER, "_filter_layer_shader"},
        {"effects", FX_KIND_FILTER, "effects_shader"},
    };
    for (const auto& c : cases) {
        const FX_Info* info = FX_FindInfo(c.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->kind, c.kind) << c.name;
        EXPECT_EQ(info->shaderOrScript, c.driver) << c.name;
        EXPECT_EQ(info->displayName, c.name);
        // The same pointer must come back, so a second lookup neither parses again nor makes
        // another record.
        EXPECT_EQ(FX_FindInfo(c.name), info) << "stored on first use";
    }

    // A global variable of the name + "_info" describes it.
    OVObjectBase_SetMemberString(g_pGlobalObject, "effect_ripple_info",
                                 R"({"displayname": "Ripple", "type": "filter"})", 0);
    const FX_Info* ripple = FX_FindInfo("effect_ripple");
    // The type in the description wins over the prefix, which alone would have made this an
    // effect.
    EXPECT_EQ(ripple->kind, FX_KIND_FILTER);
    EXPECT_EQ(ripple->displayName, "Ripple");
    // Without a name of its own the description takes the one it is found by.
    EXPECT_EQ(ripple->shaderOrScript, "effect_ripple_shader");
}

TEST_F(FxInfo, OddDescriptionsLeaveTheRecordEmpty)
{
    // The top level must be an object and the type is matched with its case, so "Filter" is
    // unknown. A missing name alone does not spoil the record.
    const struct {
        const char* text;
        int32_t kind;
    } cases[] = {
        {"[1, 2]", FX_KIND_NONE},
        {R"({"name": "x", "type": "shader"})", FX_KIND_NONE},
        {R"({"name": "x", "type": "Filter"})", FX_KIND_NONE},
        {R"({"type": "filter"})", FX_KIND_FILTER},
    };
    for (const auto& c : cases) {
        FX_Info info;
        FX_ParseInfo(&info, c.text, "stored");
        EXPECT_EQ(info.kind, c.kind) << c.text;
    }

    // Text that does not parse is reported.
    g_ErrorsThrow = true;
    std::string error;
    FX_Info broken;
    try {
        FX_ParseInfo(&broken, "{\"name\": ", "broken");
    } catch (OVQWLException& exception) {
        // The message is copied into the string before the exception's value, which the catcher
        // has to release, is let go.
        error = OVQWLException_GetMessage(exception);
        RValue_Release(&exception.value);
    }
    g_ErrorsThrow = false;
    // If nothing was thrown the string is still empty and this fails, so the missing exception is
    // noticed too.
    EXPECT_EQ(error, "JSON parse error");
    EXPECT_EQ(broken.kind, FX_KIND_NONE);
    EXPECT_TRUE(broken.name.empty());
}

}  // namespace fx_info_test
