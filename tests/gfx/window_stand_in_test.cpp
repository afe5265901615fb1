// The window standing in for the application surface: while the room is
// drawn, the picture of a surface the window's size goes straight on the
// back buffer. Every way of reading the surface or the frame must see the
// very pixels drawing into the surface's texture leaves, so each read is
// taken on both roads and compared.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/value/value.h"
#include "runner/gfx/batcher/batcher_device.h"
#include "runner/gfx/frame_copy.h"
#include "runner/gfx/frame_image.h"
#include "runner/gfx/gr_present.h"
#include "runner/gfx/render_targets.h"
#include "runner/gfx/shader/constant_buffers.h"
#include "runner/gfx/surface/surface_pixels.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture_internal.h"
#include "runner/gfx/texture/texture_pages.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/image/png_test_support.h"
#include "tests/support/scratch_folder.h"

namespace window_stand_in_test {

using Pixels = std::vector<uint32_t>;

class WindowStandInTest : public BatcherTest {
protected:
    void TearDown() override
    {
        GR_Surface_FreeAll();
        BatcherTest::TearDown();
    }

    bool StandingIn() const
    {
        const Texture* texture = GR_Texture_GetDeviceTexture(GR_Surface_GetTexture(surface));
        return texture != nullptr && texture->resources != nullptr &&
               GR_D3D_Device->StandingInFor().id == texture->resources->texture.id;
    }

    // One frame's room drawing as DrawRoom does it: the surface cleared
    // whole and drawn into with blending (part alpha, edges off the pixel
    // grid), the frame target cleared whole, and the surface put on it.
    // `during` runs while the surface is the target, after its clear.
    void DrawRoom(bool standIn, uint32_t background, const std::function<void()>& during = {})
    {
        if (standIn) GR_Surface_AllowWindowStandIn(surface);
        GR_Surface_SetTarget(0, surface);
        Graphics::Clear(background, 1.0f, 0, 3);
        if (during) during();
        BatcherStates_Set(RS_BLENDENABLE, 1);
        ColourQuad(3.5f, 2.25f, 40.5f, 30.75f, 0x80FF0000u);
        ColourQuad(20.0f, 10.0f, 63.0f, 44.0f, 0x4000FF80u);
        Graphics::Flush();
        BatcherStates_Set(RS_BLENDENABLE, 0);
        GR_Surface_ResetTarget();
        GR_Surface_AllowWindowStandIn(-1);
        Graphics::Clear(kBatcherBlack, 1.0f, 0, 3);
        ASSERT_TRUE(GR_Surface_CopyToTarget(surface));
    }

    static Pixels Words(const uint8_t* block)
    {
        Pixels words(static_cast<size_t>(kWidth * kHeight), 0xDEADBEEFu);
        if (block != nullptr) std::memcpy(words.data(), block, words.size() * 4);
        return words;
    }

    static Pixels ReadSurface(int32_t id)
    {
        std::unique_ptr<uint8_t[]> block(GR_Surface_ReadPixels(GR_Surface_GetTexture(id), 0, 0, kWidth, kHeight));
        return Words(block.get());
    }

    static Pixels ReadWindow()
    {
        Pixels window(static_cast<size_t>(kWidth * kHeight), 0xDEADBEEFu);
        EXPECT_EQ(GR_D3D_Device->ReadPixels(TextureHandle{}, 0, 0, kWidth, kHeight, window.data(), 0), RENDER_OK);
        return window;
    }

    int32_t surface = -1;
    int road = 0;
};

TEST_F(WindowStandInTest, EveryReadSeesWhatTheTextureRoadLeaves)
{
    struct Case {
        const char* what;
        std::function<Pixels(int32_t surface)> read;
    } cases[] = {
        {"surface read back", [](int32_t id) { return ReadSurface(id); }},
        {"screen grab",
         [](int32_t) {
             const int32_t width = kWidth, height = kHeight;
             std::unique_ptr<uint8_t[]> block(Graphics::GrabScreen(0, 0, &width, &height, nullptr));
             return Words(block.get());
         }},
        {"screen read pixel",
         [](int32_t) {
             Pixels pixels;
             for (const auto& [x, y] : {std::pair{0, 0}, {5, 7}, {30, 20}, {63, 47}}) {
                 RValue value{};
                 EXPECT_TRUE(GR_ReadScreenPixel(x, y, &value));
                 pixels.push_back(static_cast<uint32_t>(value.real));
                 RValue_Free(&value);
             }
             return pixels;
         }},
        {"read pixel of the surface as target",
         [](int32_t id) {
             GR_Surface_SetTarget(0, id);
             Pixels pixels;
             for (const auto& [x, y] : {std::pair{4, 3}, {40, 30}}) {
                 uint8_t pixel[16] = {};
                 uint32_t format = 0;
                 EXPECT_TRUE(GR_ReadTargetPixel(x, y, pixel, &format));
                 uint32_t word = 0;
                 std::memcpy(&word, pixel, 4);
                 pixels.push_back(word);
             }
             GR_Surface_ResetTarget();
             return pixels;
         }},
        {"frame image",
         [](int32_t) {
             EXPECT_TRUE(GR_D3D_EndFrame(true));
             ScratchFolder folder{"window-stand-in-test"};
             const std::string path = folder.File("frame.png");
             EXPECT_TRUE(GR_SaveFrameImage(path.c_str()));
             const PngPixels png = ReadPngFile(path);
             Pixels pixels;
             for (uint32_t y = 0; png.ok && y < png.height; ++y)
                 for (uint32_t x = 0; x < png.width; ++x) pixels.push_back(png.At(x, y));
             return pixels;
         }},
        {"the window after the present",
         [](int32_t) {
             GR_D3D_DrawFullscreenQuad();
             return ReadWindow();
         }},
        {"the surface and the frame after presenting",
         [](int32_t id) {
             EXPECT_TRUE(GR_D3D_EndFrame(true));
             Pixels pixels = ReadSurface(id);
             const Pixels frame = ReadFrame();
             pixels.insert(pixels.end(), frame.begin(), frame.end());
             return pixels;
         }},
        {"the surface drawn as a texture",
         [](int32_t id) {
             GR_Surface_DrawStretched(id, 4.0f, 2.0f, 40.0f, 30.0f, 0xFFFFFF, 1.0f);
             return ReadFrame();
         }},
        {"the surface copied into another",
         [](int32_t id) {
             const int32_t other = GR_Surface_Create(kWidth, kHeight, -1, 6);
             GR_Surface_SetTarget(0, other);
             Graphics::Clear(kBatcherWhite, 1.0f, 0, 3);
             GR_Surface_Copy(GR_Surface_GetTexture(other), 2, 3, GR_Surface_GetTexture(id), 0, 0, kWidth - 4,
                             kHeight - 5);
             GR_Surface_ResetTarget();
             return ReadSurface(other);
         }},
        {"drawing on the frame over the put surface",
         [](int32_t id) {
             ColourQuad(8, 4, 24, 12, kBatcherRed);
             Pixels pixels = ReadFrame();
             const Pixels surfacePixels = ReadSurface(id);
             pixels.insert(pixels.end(), surfacePixels.begin(), surfacePixels.end());
             return pixels;
         }},
        {"drawing into the surface with a depth test",
         [](int32_t id) {
             GR_Surface_SetTarget(0, id);
             BatcherStates_Set(RS_ZTESTENABLE, 1);
             ColourQuad(10, 10, 30, 30, kBatcherGreen);
             Graphics::Flush();
             BatcherStates_Set(RS_ZTESTENABLE, 0);
             GR_Surface_ResetTarget();
             return ReadSurface(id);
         }},
        {"a second frame drawn over the first",
         [this](int32_t id) {
             EXPECT_TRUE(GR_D3D_EndFrame(true));
             EXPECT_TRUE(GR_D3D_StartFrame());
             DrawRoom(GR_D3D_Device->StandingInFor().id != 0, 0xFF8040C0u);
             GR_D3D_DrawFullscreenQuad();
             Pixels pixels = ReadWindow();
             const Pixels surfacePixels = ReadSurface(id);
             pixels.insert(pixels.end(), surfacePixels.begin(), surfacePixels.end());
             return pixels;
         }},
    };
    for (const Case& c : cases) {
        Pixels seen[2];
        for (road = 0; road < 2; ++road) {
            GR_Surface_FreeAll();
            if (g_Frame.open == 0) {
                ASSERT_TRUE(GR_D3D_StartFrame());
            }
            FrameTarget_Bind();
            surface = GR_Surface_Create(kWidth, kHeight, -1, 6);
            ASSERT_GE(surface, 0);
            DrawRoom(road == 1, 0xFF204060u);
            ASSERT_EQ(StandingIn(), road == 1) << c.what;
            seen[road] = c.read(surface);
        }
        EXPECT_FALSE(seen[0].empty()) << c.what;
        EXPECT_EQ(seen[1], seen[0]) << c.what;
    }
}

// A picture the window lets go (the surface's at a present that loses the
// window's picture) is let go only until something needs it: the first use
// of it marks the run, and from then on the present keeps it, so each later
// read sees what the texture road leaves. Where the present keeps the
// window's picture nothing is let go and nothing is marked.
TEST_F(WindowStandInTest, APictureLetGoIsKeptOnceSomethingUsesIt)
{
    const bool kept = GR_D3D_Device->Info().keptBackBuffer;
    struct Case {
        const char* what;
        bool uses;
        std::function<Pixels()> next;
    } cases[] = {
        {"nothing but the next frame", false,
         [this]() {
             DrawRoom(road == 1, 0xFF8040C0u);
             GR_D3D_DrawFullscreenQuad();
             Pixels pixels = ReadWindow();
             const Pixels surfacePixels = ReadSurface(surface);
             pixels.insert(pixels.end(), surfacePixels.begin(), surfacePixels.end());
             return pixels;
         }},
        {"the surface read back", true, [this]() { return ReadSurface(surface); }},
        {"the screen read back", true,
         []() {
             const int32_t width = kWidth, height = kHeight;
             std::unique_ptr<uint8_t[]> block(Graphics::GrabScreen(0, 0, &width, &height, nullptr));
             return Words(block.get());
         }},
        {"the surface drawn as a texture", true,
         [this]() {
             FrameTarget_Bind();
             Graphics::Clear(kBatcherWhite, 1.0f, 0, 3);
             GR_Surface_DrawStretched(surface, 4.0f, 2.0f, 40.0f, 30.0f, 0xFFFFFF, 1.0f);
             return ReadFrame();
         }},
        {"a frame drawn on the surface without clearing it", true,
         [this]() {
             GR_Surface_SetTarget(0, surface);
             ColourQuad(8, 4, 24, 12, kBatcherRed);
             Graphics::Flush();
             GR_Surface_ResetTarget();
             return ReadSurface(surface);
         }},
    };
    for (const Case& c : cases) {
        Pixels seen[2];
        for (road = 0; road < 2; ++road) {
            GR_Surface_FreeAll();
            FrameCopy_Reset();
            if (g_Frame.open == 0) {
                ASSERT_TRUE(GR_D3D_StartFrame());
            }
            FrameTarget_Bind();
            surface = GR_Surface_Create(kWidth, kHeight, -1, 6);
            ASSERT_GE(surface, 0);
            // Two frames: the first use may find the picture gone; the
            // second frame's picture must then be kept.
            for (int frame = 0; frame < 2; ++frame) {
                DrawRoom(road == 1, 0xFF204060u + static_cast<uint32_t>(frame));
                FrameCopy_AllowDropAtPresent(true);
                ASSERT_TRUE(GR_D3D_EndFrame(true));
                if (frame == 0) {
                    EXPECT_EQ(StandingIn(), road == 1 && kept) << c.what;
                }
                ASSERT_TRUE(GR_D3D_StartFrame());
                seen[road] = c.next();
            }
            EXPECT_EQ(FrameCopy_PictureNeeded(), road == 1 && !kept && c.uses) << c.what;
        }
        EXPECT_FALSE(seen[0].empty()) << c.what;
        EXPECT_EQ(seen[1], seen[0]) << c.what;
    }
}

// While the room is drawn on the window, the frame target's old picture goes
// under it; a read of the screen at that point marks the run, and from then
// on the frame target keeps its picture until its own clear.
TEST_F(WindowStandInTest, AScreenReadWhileTheRoomIsDrawnKeepsTheFramesPicture)
{
    Pixels seen[2];
    for (road = 0; road < 2; ++road) {
        GR_Surface_FreeAll();
        FrameCopy_Reset();
        FrameTarget_Bind();
        surface = GR_Surface_Create(kWidth, kHeight, -1, 6);
        ASSERT_GE(surface, 0);
        DrawRoom(road == 1, 0xFF204060u);
        ASSERT_TRUE(GR_D3D_EndFrame(true));
        for (int frame = 0; frame < 2; ++frame) {
            ASSERT_TRUE(GR_D3D_StartFrame());
            DrawRoom(road == 1, 0xFF8040C0u + static_cast<uint32_t>(frame), [&] {
                const int32_t width = kWidth, height = kHeight;
                std::unique_ptr<uint8_t[]> block(Graphics::GrabScreen(0, 0, &width, &height, nullptr));
                seen[road] = Words(block.get());
            });
            ASSERT_TRUE(GR_D3D_EndFrame(true));
        }
        const bool kept = GR_D3D_Device->Info().keptBackBuffer;
        EXPECT_EQ(FrameCopy_PictureNeeded(), road == 1 && kept);
    }
    EXPECT_FALSE(seen[0].empty());
    EXPECT_EQ(seen[1], seen[0]);
}

// A game whose code names a surface read keeps the surface's picture at the
// present from its first frame: the first read after the present already
// sees what the texture road leaves.
TEST_F(WindowStandInTest, AGameNamingASurfaceReadKeepsItsPictureFromTheFirstFrame)
{
    Pixels seen[2];
    for (road = 0; road < 2; ++road) {
        GR_Surface_FreeAll();
        FrameCopy_Reset();
        FrameCopy_NoteGameFunction("surface_getpixel");
        if (g_Frame.open == 0) {
            ASSERT_TRUE(GR_D3D_StartFrame());
        }
        FrameTarget_Bind();
        surface = GR_Surface_Create(kWidth, kHeight, -1, 6);
        ASSERT_GE(surface, 0);
        DrawRoom(road == 1, 0xFF204060u);
        FrameCopy_AllowDropAtPresent(true);
        ASSERT_TRUE(GR_D3D_EndFrame(true));
        ASSERT_TRUE(GR_D3D_StartFrame());
        seen[road] = ReadSurface(surface);
        EXPECT_FALSE(FrameCopy_PictureNeeded());
    }
    FrameCopy_ForgetGameFunctions();
    EXPECT_FALSE(seen[0].empty());
    EXPECT_EQ(seen[1], seen[0]);
}

}  // namespace window_stand_in_test
