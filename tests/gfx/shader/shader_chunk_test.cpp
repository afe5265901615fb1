// The shader chunk as the writer makes it and the reader takes it: records,
// holes, error texts, lookups, and chunks whose offsets or counts do not fit.
#include <gtest/gtest.h>

#include "runner/gamedata/game_data.h"
#include "tests/gfx/shader/shader_test_support.h"

namespace {

// Takes shader descriptions through the chunk writer and back through Shader_Load, then checks the
// records, lookups and built-ins that result. Two tests cover the steps before that: turning input
// names into semantics and reading shaders from JSON. The last one overwrites single words of a
// well-formed chunk and expects each load to fail. This pixel text is the valid one, used wherever
// a shader has to load properly.
constexpr const char* kChunkPlainPixel =
    "#version 330 core\n"
    "uniform sampler2D qw_BaseTexture;\n"
    "in vec4 v_Colour;\n"
    "in vec2 v_TexCoord;\n"
    "out vec4 out_Colour;\n"
    "void main() { out_Colour = texture(qw_BaseTexture, v_TexCoord) * v_Colour; }\n";

TEST(ShaderInputNames, SemanticAndIndexComeFromTheName)
{
    // The "in_" prefix is optional, case does not matter and a trailing digit is the index. A name
    // that matches no semantic falls back to texture coordinate 0, as "in_Colour" does because
    // only the spelling "Color" is known.
    const struct {
        const char* name;
        int32_t usage;
        int32_t index;
    } cases[] = {
        {"in_Position", SHADER_USAGE_POSITION, 0},
        {"in_Color", SHADER_USAGE_COLOR, 0},
        {"in_Normal", SHADER_USAGE_NORMAL, 0},
        {"in_TexCoord1", SHADER_USAGE_TEXCOORD, 1},
        {"fog", SHADER_USAGE_FOG, 0},
        {"in_FoG", SHADER_USAGE_FOG, 0},
        {"in_Colour", SHADER_USAGE_TEXCOORD, 0},
        {"in_Tangent2", 8, 2},
        {"in_Depth", SHADER_USAGE_TEXCOORD, 0},
        {"in_", SHADER_USAGE_TEXCOORD, 0},
    };
    for (const auto& c : cases) {
        const ShaderInput input = ShaderInput_FromName(c.name);
        EXPECT_EQ(input.usage, c.usage) << c.name;
        EXPECT_EQ(input.semanticIndex, c.index) << c.name;
    }
}

TEST(ShaderDescriptionJson, ShadersAreReadWithTheirTextsAndAttributes)
{
    gamedata::GameDescription description;
    std::string error;
    ASSERT_TRUE(gamedata::ParseGameDescription(
        R"({"shaders": [null, {"name": "sh_tint", "type": 1, "vertex": "v", "pixel": "p",
            "attributes": ["in_Position", "in_Color"]}, {"name": "sh_failed", "pixel": "ERROR"}]})",
        &description, &error))
        << error;
    ASSERT_EQ(description.shaders.size(), 3u);
    // A null keeps its place in the list as an empty entry, so later shaders keep their positions.
    EXPECT_FALSE(description.shaders[0]);
    EXPECT_EQ(description.shaders[1]->type, 1u);
    EXPECT_EQ(description.shaders[1]->vertex, "v");
    EXPECT_EQ(description.shaders[1]->attributes, (std::vector<std::string>{"in_Position", "in_Color"}));
    // A text left out stays unset, which is not the same as an empty string.
    EXPECT_FALSE(description.shaders[2]->vertex);
    // In turn: no name, an unknown key, an attribute that is not a string, and a shaders value
    // that is not an array.
    for (const char* wrong : {R"({"shaders": [{"vertex": "v"}]})", R"({"shaders": [{"name": "s", "colour": 1}]})",
                              R"({"shaders": [{"name": "s", "attributes": [1]}]})", R"({"shaders": {}})"}) {
        gamedata::GameDescription ignored;
        EXPECT_FALSE(gamedata::ParseGameDescription(wrong, &ignored, &error)) << wrong;
    }
}

TEST_F(ShaderTest, WriterMadeChunkRoundTripsWithHolesAndErrorTexts)
{
    gamedata::ShaderDescription failed;
    failed.name = "failed";
    // A text that starts with "ERROR" stands for a failed compile and ends up as the record's
    // error text. The "empty" shader below has no text at all and gets "Invalid shader" instead.
    failed.pixel = "ERROR: 0:3: 'vec5' : undeclared identifier";
    gamedata::ShaderDescription empty;
    empty.name = "empty";
    ASSERT_TRUE(Load({std::nullopt, ShaderWith("plain", kChunkPlainPixel, 7), failed, std::nullopt, empty}));

    ASSERT_EQ(Shader_Count(), 3);  // holes take no index
    const ShaderRecord* plain = Shader_Get(0);
    EXPECT_STREQ(plain->name, "plain");
    EXPECT_EQ(plain->type, 7);
    EXPECT_STREQ(plain->texts[SHADER_TEXT_VERTEX], kShaderTexturedVertex);
    EXPECT_STREQ(plain->texts[SHADER_TEXT_PIXEL], kChunkPlainPixel);
    ASSERT_EQ(plain->attributeCount, 3);
    EXPECT_STREQ(plain->attributes[2], "in_TexCoord");
    EXPECT_EQ(plain->errorText, nullptr);
    EXPECT_GE(plain->baseTextureSlot, 0);
    EXPECT_GE(plain->builtinUniforms[SHADER_UNIFORM_MATRICES], 0);
    // A built-in uniform the program does not have is stored as -1.
    EXPECT_EQ(plain->builtinUniforms[SHADER_UNIFORM_AMBIENT_COLOUR], -1);

    EXPECT_STREQ(Shader_Get(1)->errorText, "ERROR: 0:3: 'vec5' : undeclared identifier");
    // Stage 1 is the pixel stage, where the error text was given.
    EXPECT_EQ(Shader_Get(1)->errorStage, 1);
    EXPECT_STREQ(Shader_Get(2)->errorText, "Invalid shader");
    EXPECT_NE(console.text.find("Invalid shader (is it marked as incompatible type for this target?) \"empty\":\n"),
              std::string::npos);

    EXPECT_EQ(Shader_Find("failed"), 1);
    EXPECT_EQ(Shader_Find("missing"), -1);
    EXPECT_STREQ(Shader_GetName(-1), "<undefined>");
    EXPECT_STREQ(Shader_GetName(3), "<undefined>");
    // The same lookup through the built-in raises an error for a bad index, where Shader_GetName
    // returns a placeholder.
    EXPECT_EQ(Call("shader_get_name", {R(2)}).text, "empty");
    EXPECT_EQ(Call("shader_get_name", {R(3)}).error, "Illegal shader index 3");
    EXPECT_EQ(Call("shader_is_compiled", {R(0)}).number, 1.0);
    // A shader that failed still has a valid index, so the answer is 0 and not an error.
    EXPECT_EQ(Call("shader_is_compiled", {R(1)}).number, 0.0);
    EXPECT_EQ(Call("shader_is_compiled", {R(9)}).error, "Illegal shader handle");
    EXPECT_EQ(Call("shaders_are_supported").number, 1.0);
    std::vector<int32_t> indices;
    Shader_ListIndices(&indices);
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(ShaderTest, ChunkWhoseOffsetsOrCountsDoNotFitFailsTheLoad)
{
    const auto shaders = std::vector<std::optional<gamedata::ShaderDescription>>{ShaderWith("s", kChunkPlainPixel)};
    // Word positions: from the chunk start (-1: the entry count) or from the entry.
    const struct {
        const char* what;
        bool inEntry;
        // Counted in bytes, not words: 4 from the chunk start is the first entry's offset.
        uint32_t at;
        // Large enough to wrap 32-bit sums: 0x40000000 items of 4 bytes come to 0, and 0xFFFFFF00
        // plus 0x100 does too.
        uint32_t value;
    } cases[] = {
        {"entry count", false, 0, 0x40000000u},
        {"entry offset", false, 4, 0xFFFFFF00u},
        {"name offset", true, 0, 0x7FFFFFF0u},
        {"vertex text offset", true, 8, 0x7FFFFFF0u},
        {"other target's program", true, 24, 0x7FFFFFF0u},
        {"attribute count", true, 40, 0x40000000u},
        {"attribute name", true, 44, 0x7FFFFFF0u},
    };
    for (const auto& c : cases) {
        // Written anew for each case, so only one word is wrong at a time.
        ShaderChunkFile file = ShaderChunk_Write(shaders);
        const ChunkView view = file.View();
        uint32_t entry = 0;
        // Entry offsets count from the start of the file, so the value indexes the bytes directly,
        // without adding the chunk's start.
        std::memcpy(&entry, &file.bytes[view.start + 4], 4);
        const uint32_t at = c.inEntry ? entry + c.at : view.start + c.at;
        uint32_t value = c.value;
        std::memcpy(&file.bytes[at], &value, 4);
        EXPECT_FALSE(Shader_Load(file.View())) << c.what;
        // Drops whatever the failed load left behind before the next case.
        Shader_FreeAll();
    }
    // A failed load also marks the game data as failed, and Shader_FreeAll leaves that mark
    // standing.
    EXPECT_TRUE(GameData_Failed());
}

}  // namespace
