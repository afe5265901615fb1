// Game shaders drawing on the OpenGL device: uniforms of each kind set through
// the built-ins, a shader that does not compile, and the choice of shader.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runner/core/console.h"
#include "runner/gfx/batcher/vertex_formats.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_pages.h"
#include "tests/gfx/shader/shader_test_support.h"
#include "tests/support/capturing_console.h"
#include "tests/support/golden_image.h"

namespace {

// The base texture's colour run through a colour matrix, tinted, and a
// second texture added at a strength.
constexpr const char* kDrawMixPixel =
    "#version 330 core\n"
    "uniform sampler2D qw_BaseTexture;\n"
    "uniform sampler2D u_Second;\n"
    "uniform float u_Strength;\n"
    "uniform vec4 u_Tint;\n"
    "uniform mat4 u_ColourMatrix;\n"
    "in vec4 v_Colour;\n"
    "in vec2 v_TexCoord;\n"
    "out vec4 out_Colour;\n"
    "void main()\n"
    "{\n"
    "    vec4 base = u_ColourMatrix * (texture(qw_BaseTexture, v_TexCoord) * v_Colour);\n"
    "    out_Colour = clamp(base * u_Tint + texture(u_Second, v_TexCoord) * u_Strength, 0.0, 1.0);\n"
    "}\n";

// Uniforms of the shapes whose layout the writers care about.
constexpr const char* kDrawLayoutPixel =
    "#version 330 core\n"
    "uniform vec2 u_Pairs[3];\n"
    "uniform mat4 u_Matrix;\n"
    "uniform float _x;\n"
    "uniform int u_Count;\n"
    "out vec4 out_Colour;\n"
    "void main()\n"
    "{\n"
    "    out_Colour = u_Matrix * vec4(u_Pairs[0] + u_Pairs[1] + u_Pairs[2], _x, float(u_Count));\n"
    "}\n";

constexpr const char* kDrawBrokenPixel =
    "#version 330 core\nout vec4 out_Colour;\nvoid main() { out_Colour = vec5(1); }\n";

// A 2 x 2 page: rows from the top, 0xAABBGGRR words.
int32_t DrawPage(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    const uint32_t pixels[4] = {a, b, c, d};
    return GR_Texture_Create(2, 2, 6, pixels, sizeof pixels);  // 6: RGBA8
}

TEST_F(ShaderTest, UniformsOfEveryKindSetThroughTheBuiltinsDrawTheGoldenImage)
{
    ASSERT_TRUE(Load({ShaderWith("mix", kDrawMixPixel)}));
    ASSERT_EQ(Call("shader_is_compiled", {R(0)}).number, 1.0) << console.text;
    const int32_t base = DrawPage(kBatcherRed, kBatcherGreen, kBatcherBlue, kBatcherWhite);
    const int32_t second = DrawPage(0xFF404040u, 0xFF000000u, 0xFF000000u, 0xFF404040u);
    ASSERT_GE(base, 0);
    ASSERT_GE(second, 0);

    ASSERT_EQ(Call("shader_set", {R(0)}).error, "");
    const double strength = Call("shader_get_uniform", {R(0), S("u_Strength")}).number;
    const double tint = Call("shader_get_uniform", {R(0), S("u_Tint")}).number;
    const double matrix = Call("shader_get_uniform", {R(0), S("u_ColourMatrix")}).number;
    const double sampler = Call("shader_get_sampler_index", {R(0), S("u_Second")}).number;
    ASSERT_GE(strength, 0);
    ASSERT_GE(tint, 0);
    ASSERT_GE(matrix, 0);
    ASSERT_GE(sampler, 1);  // stage 0 went to the base texture
    EXPECT_EQ(Call("shader_get_sampler_index", {R(0), S("qw_BaseTexture")}).number, 0.0);

    // Left quad: the matrix's rows send red to green, green to blue and blue
    // to red; green tinted to half strength; the second texture added at full
    // strength.
    Call("shader_set_uniform_f", {R(strength), R(1.0)});
    Call("shader_set_uniform_f", {R(tint), R(1.0), R(0.5), R(1.0), R(1.0)});
    Call("shader_set_uniform_matrix_array", {R(matrix), Array({0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1})});
    Call("texture_set_stage", {R(sampler), R(second)});
    TexturedQuad(GR_Texture_GetDeviceTexture(base), 0, 0, 32, 48, kBatcherWhite);
    // Right quad: the matrix left as it is, the tint and the strength changed
    // between the quads, which must keep the left quad's values.
    Call("shader_set_uniform_f_array", {R(tint), Array({0.25, 1.0, 1.0, 1.0})});
    Call("shader_set_uniform_f", {R(strength), R(0.0)});
    TexturedQuad(GR_Texture_GetDeviceTexture(base), 32, 0, 64, 48, kBatcherWhite);
    const std::vector<uint32_t> frame = ReadFrame();
    EXPECT_EQ(PixelAt(frame, 8, 8), 0xFF40C040u);    // red made green, half strength, plus grey
    EXPECT_EQ(PixelAt(frame, 40, 40), 0xFF000040u);  // blue made red, a quarter strength
    golden::Expect("shader_uniforms", frame, kWidth, kHeight);

    // Back to the built-in programs: the texture as it is.
    Call("shader_reset", {R(0)});
    EXPECT_EQ(Call("shader_current").number, -1.0);
    TexturedQuad(GR_Texture_GetDeviceTexture(base), 0, 0, 64, 48, kBatcherWhite);
    EXPECT_EQ(PixelAt(ReadFrame(), 8, 8), kBatcherRed);
}

TEST_F(ShaderTest, ShaderThatDoesNotCompileReportsWhenChosenAndDrawingGoesOnWithTheDefault)
{
    gamedata::ShaderDescription badVertex = ShaderWith("bad_vertex", kDrawMixPixel);
    badVertex.vertex = "#version 330 core\nvoid main() { gl_Position = vec5(0); }\n";
    ASSERT_TRUE(Load({ShaderWith("bad_pixel", kDrawBrokenPixel), badVertex}));
    EXPECT_NE(console.text.find("Shader \"bad_pixel\" did not compile"), std::string::npos);
    EXPECT_EQ(Call("shader_is_compiled", {R(0)}).number, 0.0);
    EXPECT_EQ(Call("shader_is_compiled", {R(1)}).number, 0.0);
    EXPECT_EQ(Call("shader_get_uniform", {R(0), S("u_Tint")}).number, -1.0);

    EXPECT_EQ(Call("shader_set", {R(1)}).error, "Vertex shader not compatible with this device");
    EXPECT_EQ(Call("shader_set", {R(0)}).error, "Pixel shader not compatible with this device");
    EXPECT_EQ(Call("shader_current").number, 0.0);
    Call("shader_set_uniform_f", {R(0), R(1.0)});  // no program: nothing to write
    ColourQuad(0, 0, 64, 48, kBatcherRed);
    EXPECT_EQ(PixelAt(ReadFrame(), 30, 20), kBatcherRed);
    EXPECT_EQ(Call("shader_set", {R(5)}).error, "Illegal shader handle");
    EXPECT_EQ(Call("shader_current").number, 0.0);
}

TEST_F(ShaderTest, UniformWritesLandWhereTheShaderReadsThem)
{
    ASSERT_TRUE(Load({ShaderWith("layout", kDrawLayoutPixel), ShaderWith("transposing", kDrawLayoutPixel, 1)}));
    Call("shader_set", {R(0)});
    const auto pairs = static_cast<int32_t>(Call("shader_get_uniform", {R(0), S("u_Pairs")}).number);
    const auto matrix = static_cast<int32_t>(Call("shader_get_uniform", {R(0), S("u_Matrix")}).number);
    const auto count = static_cast<int32_t>(Call("shader_get_uniform", {R(0), S("u_Count")}).number);
    ASSERT_GE(pairs, 0);
    EXPECT_GE(Call("shader_get_uniform", {R(0), S("x")}).number, 0.0);  // declared as "_x"
    EXPECT_EQ(CurrentProgram()->uniforms[static_cast<size_t>(pairs)].size, 40u);

    // A vec2[3] takes one 16-byte register an element.
    Call("shader_set_uniform_f_array", {R(pairs), Array({1, 2, 3, 4, 5, 6})});
    EXPECT_EQ(Shadow(pairs, 10), (std::vector<float>{1, 2, 0, 0, 3, 4, 0, 0, 5, 6}));
    console.text.clear();
    Call("shader_set_uniform_f", {R(pairs), R(9.0)});
    EXPECT_EQ(console.text, "Trying to set too little data for shader uniform u_Pairs...\n");
    const float eight[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    ShaderProgram_WriteUniform(CurrentProgram(), pairs, eight, sizeof eight, false);
    EXPECT_NE(console.text.find("Trying to set too much data for shader uniform u_Pairs...\n"), std::string::npos);
    EXPECT_EQ(Shadow(pairs, 2), (std::vector<float>{1, 2}));  // neither refusal wrote
    EXPECT_EQ(Call("shader_set_uniform_f_array", {R(pairs), Array(std::vector<double>(7, 0.0))}).error,
              "shader_set_uniform_f_array: Array too large for shader");
    EXPECT_EQ(Call("shader_set_uniform_f_array", {R(pairs), Array({})}).error, "Illegal array count");
    EXPECT_EQ(Call("shader_set_uniform_f_array", {R(pairs), R(1.0)}).error, "Illegal argument type");

    Call("shader_set_uniform_i", {R(count), R(7.9)});
    int32_t written = 0;
    std::memcpy(&written, Shadow(count, 1).data(), 4);
    EXPECT_EQ(written, 7);
    // Past the int range, or no number: the lowest int, as the processor converts it.
    for (const double far : {-1.0e10, 3.0e9, static_cast<double>(NAN), static_cast<double>(INFINITY)}) {
        Call("shader_set_uniform_i", {R(count), R(far)});
        std::memcpy(&written, Shadow(count, 1).data(), 4);
        EXPECT_EQ(written, INT32_MIN) << far;
    }

    // 20 elements make one matrix; only a type-1 shader takes it transposed.
    std::vector<double> twenty;
    for (int32_t i = 0; i < 20; ++i) twenty.push_back(i);
    EXPECT_EQ(Call("shader_set_uniform_matrix_array", {R(matrix), Array(twenty)}).error, "");
    EXPECT_EQ(Shadow(matrix, 16)[1], 1.0f);
    EXPECT_EQ(Call("shader_set_uniform_matrix_array", {R(matrix), Array({1, 2})}).error, "Illegal array count");
    Call("shader_set", {R(1)});
    Call("shader_set_uniform_matrix_array", {R(matrix), Array(twenty)});
    EXPECT_EQ(Shadow(matrix, 16)[1], 4.0f);
    // The built-in matrices follow the current ones.
    const float world[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
    Graphics::SetMatrix(MATRIX_WORLD, world);
    Call("shader_set_uniform_matrix", {R(matrix)});
    EXPECT_EQ(Shadow(matrix, 16)[3], 5.0f);

    // Writers without a uniform or without a current shader do nothing.
    EXPECT_FALSE(Shader_SetUniformFloatValues(-1, 1, 1, 0, 0, 0));
    EXPECT_FALSE(Shader_SetUniformFloatValues(99, 1, 1, 0, 0, 0));
    Call("shader_set", {R(-1)});
    EXPECT_FALSE(Shader_SetUniformFloatValues(pairs, 2, 1, 0, 0, 0));
}

TEST_F(ShaderTest, ChoosingAShaderAppliesItOnceAndLayoutsFollowTheVertexFormat)
{
    gamedata::ShaderDescription withNormal = ShaderWith("normal", kDrawMixPixel);
    withNormal.attributes.push_back("in_Normal");
    ASSERT_TRUE(Load({ShaderWith("mix", kDrawMixPixel), withNormal}));

    EXPECT_EQ(Call("shader_set", {R(-1)}).error, "");  // none current: nothing happens
    EXPECT_EQ(Call("shader_current").number, -1.0);
    Call("shader_set", {R(0)});
    EXPECT_EQ(Call("shader_current").number, 0.0);
    ColourQuad(0, 0, 8, 8, kBatcherRed);
    const uint32_t drawn = g_BatcherStats.drawCalls;
    Call("shader_set", {R(0)});  // already current: the batch is not flushed
    EXPECT_EQ(g_BatcherStats.drawCalls, drawn);
    Call("shader_set", {R(1)});
    EXPECT_EQ(g_BatcherStats.drawCalls, drawn + 1);

    // Format 24 carries no normal: the layout leaves that input out.
    const VertexLayout* layout = ShaderProgram_GetInputLayout(CurrentProgram(), VERTEX_FORMAT_TEXTURED);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->count, 3);
    EXPECT_EQ(ShaderProgram_GetInputLayout(CurrentProgram(), VERTEX_FORMAT_FULL)->count, 4);
    EXPECT_EQ(ShaderProgram_GetInputLayout(CurrentProgram(), VERTEX_FORMAT_CUSTOM_BIT | 3), nullptr);

    // A buffer whose format feeds none of the shader's inputs (only a
    // normal, which "mix" does not read) has no layout, made without a word,
    // and its draw is refused.
    test_support::CapturingConsole console;
    tagIConsole* savedConsole = g_OutputConsole;
    g_OutputConsole = &console;
    Call("shader_set", {R(0)});
    Call("vertex_format_begin");
    Call("vertex_format_add_normal");
    const RValue normalsOnly = Call("vertex_format_end").reference;
    const RValue buffer = Call("vertex_create_buffer").reference;
    Call("vertex_begin", {buffer, normalsOnly});
    for (int32_t i = 0; i < 3; ++i) Call("vertex_normal", {buffer, R(0), R(0), R(1)});
    Call("vertex_end", {buffer});
    const uint32_t drawCalls = g_BatcherStats.drawCalls;
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(Call("vertex_submit", {buffer, R(4), R(-1)}).error, "");
    Graphics::Flush();
    EXPECT_EQ(g_BatcherStats.drawCalls, drawCalls);
    EXPECT_EQ(console.text, "Draw failed due to invalid input layout\n");
    Call("vertex_delete_buffer", {buffer});
    console.text.clear();

    // A format feeding more inputs than a device layout holds cannot have
    // one made: the mismatch is told once, as the format is not tried again.
    Call("vertex_format_begin");
    for (int32_t i = 0; i <= RENDER_MAX_VERTEX_ELEMENTS; ++i)
        Call("vertex_format_add_custom", {R(VERTEX_TYPE_FLOAT1), R(VERTEX_USAGE_TEXCOORD)});
    const RValue wide = Call("vertex_format_end").reference;
    ShaderProgram many;
    for (int32_t i = 0; i <= RENDER_MAX_VERTEX_ELEMENTS; ++i)
        many.inputs.push_back(ShaderInput_FromName(("in_TexCoord" + std::to_string(i)).c_str()));
    const auto wideId = static_cast<int32_t>(wide.v32);
    EXPECT_EQ(ShaderProgram_GetInputLayout(&many, wideId), nullptr);
    EXPECT_EQ(ShaderProgram_GetInputLayout(&many, wideId), nullptr);
    many.inputs.pop_back();
    many.layouts.clear();
    many.lastLayout = -1;
    ASSERT_NE(ShaderProgram_GetInputLayout(&many, wideId), nullptr);
    EXPECT_EQ(ShaderProgram_GetInputLayout(&many, wideId)->count, RENDER_MAX_VERTEX_ELEMENTS);
    g_OutputConsole = savedConsole;
    EXPECT_EQ(console.text,
              "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n");

    // A page bound to a stage, then -1 unbinding it.
    const int32_t page = DrawPage(kBatcherRed, kBatcherRed, kBatcherRed, kBatcherRed);
    Call("texture_set_stage", {R(2), R(page)});
    EXPECT_EQ(Graphics::GetAppliedTexture(2), GR_Texture_GetDeviceTexture(page));
    Call("texture_set_stage", {R(2), R(-1)});
    EXPECT_EQ(Graphics::GetAppliedTexture(2), nullptr);
    EXPECT_EQ(Call("texture_get_texel_width", {R(page)}).number, 0.5);
    EXPECT_EQ(Call("texture_get_texel_height", {R(-1)}).number, 1.0);
}

// A texture argument is the value that names the texture, of whatever kind
// it comes: the 64-bit integer of surface_get_texture, the pointer of
// sprite_get_texture (a handle to a page entry), a 32-bit integer or a real.
TEST_F(ShaderTest, TextureArgumentsOfEveryKindBindTheirTexture)
{
    const int32_t page = DrawPage(kBatcherRed, kBatcherRed, kBatcherRed, kBatcherRed);
    const ShaderOutcome surface = Call("surface_create", {R(8), R(4)});
    const RValue surfaceTexture = Call("surface_get_texture", {surface.reference}).integer;
    ASSERT_EQ(RValue_Kind(&surfaceTexture), VALUE_INT64);
    TexturePageEntry entry{};
    entry.texture = static_cast<int16_t>(page);
    RValue pointer{};
    pointer.kind = VALUE_PTR;
    pointer.v64 = TexturePageEntry_Register(&entry);
    RValue int32{};
    int32.kind = VALUE_INT32;
    int32.v32 = page;
    struct TextureCase {
        const char* name;
        RValue value;
        int32_t page;
        double texelWidth;
    };
    const TextureCase cases[] = {
        {"surface_get_texture", surfaceTexture, static_cast<int32_t>(surfaceTexture.v64), 1.0 / 8},
        {"an entry's pointer", pointer, page, 0.5},
        {"a 32-bit page index", int32, page, 0.5},
        {"a real page index", R(page), page, 0.5},
    };
    for (const TextureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Call("texture_set_stage", {R(3), R(-1)});
        ASSERT_EQ(Graphics::GetAppliedTexture(3), nullptr);
        Call("texture_set_stage", {R(3), c.value});
        EXPECT_NE(Graphics::GetAppliedTexture(3), nullptr);
        EXPECT_EQ(Graphics::GetAppliedTexture(3), GR_Texture_GetDeviceTexture(c.page));
        EXPECT_EQ(Call("texture_get_texel_width", {c.value}).number, c.texelWidth);
    }
    Call("texture_set_stage", {R(3), R(-1)});
    TexturePageEntry_Unregister(&entry);
    Call("surface_free", {surface.reference});
}

}  // namespace
