// Saving the frame image: the presented frame read back and written as a
// PNG the right way up, and no file at all when there is nothing to save.
#include <string>
#include <vector>

#include "runner/gfx/frame_image.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "tests/image/png_test_support.h"
#include "tests/support/gfx_test_support.h"

namespace {

class FrameImageTest : public GraphicsTest {
protected:
    ScratchFolder folder{"frame-image-test"};
};

TEST_F(FrameImageTest, SavesThePresentedFrameTopRowFirst)
{
    Start(RenderDeviceKind::OpenGL, 160, 120);
    ASSERT_TRUE(GR_D3D_StartFrame());
    const float colour[4] = {0.0f, 0.5f, 1.0f, 1.0f};
    GR_D3D_Device->Clear(CLEAR_COLOUR, colour, 1.0f, 0);
    // A 10 x 5 red block in the top left corner shows which way up the file is.
    const std::vector<uint32_t> red(10 * 5, 0xFF0000FFu);
    GR_D3D_Device->UpdateTexture(FrameTarget_Texture(), 0, 0, 0, 10, 5, red.data(), 10 * 4);
    ASSERT_TRUE(GR_D3D_EndFrame(true));

    const std::string path = folder.File("frame.png");
    ASSERT_TRUE(GR_SaveFrameImage(path.c_str())) << console.text;
    const PngPixels png = ReadPngFile(path);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 160u);
    EXPECT_EQ(png.height, 120u);
    struct Case {
        uint32_t x, y, rgba;
    };
    const Case cases[] = {
        {0, 0, 0xFF0000FFu},   {9, 4, 0xFF0000FFu},   {10, 0, 0x0080FFFFu},    {0, 5, 0x0080FFFFu},
        {159, 0, 0x0080FFFFu}, {0, 119, 0x0080FFFFu}, {159, 119, 0x0080FFFFu},
    };
    for (const Case& c : cases) EXPECT_EQ(png.At(c.x, c.y), c.rgba) << c.x << "," << c.y;
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"frame.png"});
}

// A device that discards pixels takes every call; clears and draws leave the
// frame as it was, while uploads still reach it.
TEST_F(FrameImageTest, ADeviceThatDiscardsPixelsIgnoresClearsButKeepsUploads)
{
    GR_D3D_SetPixelsDiscarded(true);
    Start(RenderDeviceKind::OpenGL, 32, 32);
    ASSERT_TRUE(GR_D3D_StartFrame());
    const float colour[4] = {0.0f, 0.5f, 1.0f, 1.0f};
    GR_D3D_Device->Clear(CLEAR_COLOUR, colour, 1.0f, 0);
    const std::vector<uint32_t> red(10 * 5, 0xFF0000FFu);
    GR_D3D_Device->UpdateTexture(FrameTarget_Texture(), 0, 0, 0, 10, 5, red.data(), 10 * 4);
    ASSERT_TRUE(GR_D3D_EndFrame(true));

    const std::string path = folder.File("frame.png");
    ASSERT_TRUE(GR_SaveFrameImage(path.c_str())) << console.text;
    const PngPixels png = ReadPngFile(path);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.At(0, 0), 0xFF0000FFu);
    EXPECT_NE(png.At(20, 20), 0x0080FFFFu);
}

TEST_F(FrameImageTest, TheNullDeviceOfAHeadlessRunSavesNothing)
{
    Start(RenderDeviceKind::Null, 64, 48);
    ASSERT_TRUE(GR_D3D_StartFrame());
    ASSERT_TRUE(GR_D3D_EndFrame(true));
    EXPECT_FALSE(GR_SaveFrameImage(folder.File("frame.png").c_str()));
    EXPECT_NE(console.text.find("No frame image saved"), std::string::npos) << console.text;
    EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

TEST_F(FrameImageTest, NoDeviceOrAnUnwritablePathSavesNothing)
{
    EXPECT_FALSE(GR_SaveFrameImage(folder.File("frame.png").c_str()));  // before any device exists

    Start(RenderDeviceKind::OpenGL, 32, 32);
    ASSERT_TRUE(GR_D3D_StartFrame());
    ASSERT_TRUE(GR_D3D_EndFrame(true));
    console.text.clear();
    EXPECT_FALSE(GR_SaveFrameImage(folder.File("missing/frame.png").c_str()));
    EXPECT_NE(console.text.find("No frame image saved to " + folder.File("missing/frame.png") +
                                ": the file could not be written\n"),
              std::string::npos)
        << console.text;
    EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

}  // namespace
