// SDF text drawn through the text-effect shaders of the game data, which the
// load looks up once every chunk is read: the plain shader without effects,
// the effect shader with its uniforms once effects are on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/draw/font/font.h"
#include "runner/gfx/shader/shader.h"
#include "tests/draw/text/text_draw_support.h"
#include "tests/gfx/shader/shader_test_support.h"

namespace text_sdf_draw_test {

// Every fragment green, whatever the distance field says.
constexpr const char* kPlainPixel =
    "#version 330 core\n"
    "out vec4 out_Colour;\n"
    "void main() { out_Colour = vec4(0.0, 1.0, 0.0, 1.0); }\n";
// The core threshold the runner sent, in red, on blue.
constexpr const char* kEffectPixel =
    "#version 330 core\n"
    "uniform float qw_SDF_Core_Thresh;\n"
    "out vec4 out_Colour;\n"
    "void main() { out_Colour = vec4(qw_SDF_Core_Thresh, 0.0, 1.0, 1.0); }\n";

class TextSdfDraw : public TextDrawTest {
protected:
    void TearDown() override
    {
        Shader_FreeAll();
        GameData_Release();
        TextDrawTest::TearDown();
    }

    // How many pixels of "HH" drawn at (4, 4) pass the test.
    template <typename Test>
    int32_t DrawnPixels(Test test)
    {
        Graphics::Clear(0xFF000000u, 1.0f, 0, 3);
        Call("draw_text", 4.0, 4.0, Text("HH"));
        int32_t count = 0;
        for (const uint32_t pixel : ReadFrame()) count += test(pixel) ? 1 : 0;
        return count;
    }
};

TEST_F(TextSdfDraw, AnSdfFontOfTheGameDataDrawsThroughItsShaders)
{
    gamedata::GameDescription game;
    gamedata::FontDescription font;
    font.name = "fnt_sdf";
    font.file = std::string(kDejaVuFolder) + "DejaVuSans.ttf";
    font.size = 16.0f;
    font.sdfSpread = 8;
    game.fonts.push_back(font);
    game.shaders = {ShaderWith("__ov_sdf_shader", kPlainPixel), ShaderWith("__ov_sdf_effect_shader", kEffectPixel)};
    ASSERT_TRUE(test_support::LoadWriterGame(game)) << console.text;
    ASSERT_TRUE(Font_Get(0)->IsSDF());
    GR_Text_SetFont(0);

    EXPECT_GT(DrawnPixels([](uint32_t pixel) { return pixel == 0xFF00FF00u; }), 20);
    // Spread 8 and thickness 0 put the core threshold at 0.5.
    Call("font_enable_effects", 0.0, 1.0);
    EXPECT_GT(DrawnPixels([](uint32_t pixel) {
                  const uint32_t red = pixel & 0xFF;
                  return (pixel & 0xFFFFFF00u) == 0xFFFF0000u && red >= 127 && red <= 128;
              }),
              20);
    EXPECT_EQ(g_CurrentShader, nullptr) << "each pass puts the shader back";
}

}  // namespace text_sdf_draw_test
