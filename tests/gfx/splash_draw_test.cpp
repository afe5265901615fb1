// The start-up splash on the OpenGL device: a 2:1 image shown in a 4:3
// window fills the width, with black bars above and below.
#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/command_line.h"
#include "runner/gamedata/save_area.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "runner/image/png_writer.h"
#include "runner/shell/command_line_options.h"
#include "runner/shell/splash.h"
#include "tests/support/gfx_test_support.h"
#include "tests/support/scratch_folder.h"

namespace splash_draw_test {

class SplashDraw : public GraphicsTest {
protected:
    void TearDown() override
    {
        std::remove(m_image.c_str());
        Runner_ResetOptions();
        Runner_ForgetGameFolder();
        GraphicsTest::TearDown();
    }
    // The game's folder, where the splash image is looked for.
    ScratchFolder m_folder{"corvellan-splash-draw"};
    std::string m_image;
};

TEST_F(SplashDraw, TheImageIsFittedIntoTheWindowWithBars)
{
    // An 8 x 4 image: red on the left, green on the right.
    std::vector<uint32_t> pixels(32);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 8 < 4 ? 0xFF0000FFu : 0xFF00FF00u;
    m_image = m_folder.File("splash.png");
    ASSERT_TRUE(Image_WritePng(m_image.c_str(), 8, 4, reinterpret_cast<const uint8_t*>(pixels.data()), 32));
    Runner_SetGameFile(m_folder.File("data.win").c_str());
    Runner_ForgetGameFolder();
    g_SplashFramePauseMs = 0;
    Start(RenderDeviceKind::OpenGL, 64, 48);

    Shell_ShowSplash();

    std::vector<uint32_t> frame(64 * 48, 0xDEADBEEFu);
    ASSERT_EQ(GR_D3D_Device->ReadPixels(FrameTarget_Texture(), 0, 0, 64, 48, frame.data(), 0), RENDER_OK);
    // The image spans rows 8 to 39; the points keep clear of where the filtered halves meet.
    struct Case {
        int32_t x, y;
        uint32_t colour;
    } cases[] = {{4, 12, 0xFF0000FFu},  {20, 35, 0xFF0000FFu}, {44, 12, 0xFF00FF00u},
                 {60, 35, 0xFF00FF00u}, {32, 3, 0xFF000000u},  {32, 44, 0xFF000000u}};
    for (const Case& c : cases) EXPECT_EQ(frame[static_cast<size_t>(c.y * 64 + c.x)], c.colour) << c.x << ", " << c.y;
}

}  // namespace splash_draw_test
