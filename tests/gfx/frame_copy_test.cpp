// The application surface copied onto the frame target is only recorded
// until something needs it: every read of the frame, every drawing on it and
// every change of the surface must see what the copy made at once would
// give, and the window must show the surface.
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
#include "runner/gfx/render_targets.h"
#include "runner/gfx/shader/constant_buffers.h"
#include "runner/gfx/surface/surface_pixels.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/image/png_test_support.h"
#include "tests/support/scratch_folder.h"

namespace frame_copy_test {

// Each test begins with a surface full of known pixels and a copy of it onto the frame target that
// is recorded but not yet made. The tests then do one thing and compare pixels.
class FrameCopyTest : public BatcherTest {
protected:
    void SetUp() override
    {
        BatcherTest::SetUp();
        // Without blending, a drawn quad replaces what lies under it, so expected pictures can be
        // written down exactly.
        BatcherStates_Set(RS_BLENDENABLE, 0);
        // Every pixel different, so a flipped row or a lost channel shows.
        pattern.resize(static_cast<size_t>(kWidth * kHeight));
        // The factor is odd, so the low 24 bits differ between pixels as long as there are fewer
        // than 2^24 of them. Alpha is forced to full: index 0 gives 0xFF000000 and index 1 gives
        // 0xFF3779B1.
        for (uint32_t i = 0; i < pattern.size(); ++i) pattern[i] = (i * 2654435761u) | 0xFF000000u;
        Prepare();
    }

    // A fresh surface holding the pattern, copied onto the frame target
    // (bound, and blue until then).
    void Prepare()
    {
        // Tests call this again between cases, so the surface of the case before has to go first.
        GR_Surface_FreeAll();
        surface = GR_Surface_Create(kWidth, kHeight, -1, 6);
        ASSERT_GE(surface, 0);
        Graphics::WritePixels(reinterpret_cast<const uint8_t*>(pattern.data()), GR_Surface_GetTexture(surface), 0, 0,
                              kWidth, kHeight);
        // Blue is not the pattern, so a copy that gets lost shows up as a blue frame.
        Graphics::Clear(kBatcherBlue, 1.0f, 0, 3);
        ASSERT_TRUE(GR_Surface_CopyToTarget(surface));
        // Without a recorded copy the tests would still pass but check nothing about the delay.
        ASSERT_NE(FrameCopy_Source(), nullptr) << "the copy onto the frame target is recorded, not made";
    }

    void TearDown() override
    {
        GR_Surface_FreeAll();
        BatcherTest::TearDown();
    }

    // The frame through screen grabbing, as screen_save reads it.
    std::vector<uint32_t> Grab() const
    {
        // GrabScreen takes the size through pointers, so the constants need locals with an
        // address.
        const int32_t width = kWidth, height = kHeight;
        std::unique_ptr<uint8_t[]> block(Graphics::GrabScreen(0, 0, &width, &height, nullptr));
        // The filler's alpha is not 0xFF, so a read that returned nothing can never equal an
        // expected picture.
        std::vector<uint32_t> words(pattern.size(), 0xDEADBEEFu);
        if (block != nullptr) std::memcpy(words.data(), block.get(), words.size() * 4);
        return words;
    }

    // Reads the surface's own texture and not the frame, to tell a change of one from a change of
    // the other.
    std::vector<uint32_t> ReadSurface(int32_t id) const
    {
        std::unique_ptr<uint8_t[]> block(GR_Surface_ReadPixels(GR_Surface_GetTexture(id), 0, 0, kWidth, kHeight));
        std::vector<uint32_t> words(pattern.size(), 0xDEADBEEFu);
        if (block != nullptr) std::memcpy(words.data(), block.get(), words.size() * 4);
        return words;
    }

    // A red block drawn over [8, 24) x [4, 12) of the bound target.
    static void RedBlock()
    {
        ColourQuad(8, 4, 24, 12, kBatcherRed);
        // Quads are batched. Flushing here makes the drawing happen while the intended target is
        // still bound.
        Graphics::Flush();
    }
    // The same block in an expected picture, 16 by 8 pixels. Its bounds have to stay equal to
    // those in RedBlock.
    static void PutRedBlock(std::vector<uint32_t>* pixels)
    {
        for (int32_t y = 4; y < 12; ++y)
            for (int32_t x = 8; x < 24; ++x) (*pixels)[static_cast<size_t>(y * kWidth + x)] = kBatcherRed;
    }

    std::vector<uint32_t> pattern;
    int32_t surface = -1;
};

TEST_F(FrameCopyTest, EveryReadOfTheFrameSeesTheCopy)
{
    // The pixel comes back as a real, which holds every 32-bit word exactly, so casting it back
    // loses nothing. Column 5 of row 7 is at index 7 * kWidth + 5.
    RValue value{};
    ASSERT_TRUE(GR_ReadScreenPixel(5, 7, &value));
    EXPECT_EQ(static_cast<uint32_t>(value.real), pattern[7 * kWidth + 5]) << "read-pixel of the window";
    RValue_Free(&value);
    Graphics::SetRenderTarget(0, nullptr);
    // The buffer has room for wider formats, but only the first four bytes are compared.
    uint8_t pixel[16] = {};
    uint32_t format = 0;
    ASSERT_TRUE(GR_ReadTargetPixel(9, 3, pixel, &format));
    uint32_t word = 0;
    std::memcpy(&word, pixel, 4);
    EXPECT_EQ(word, pattern[3 * kWidth + 9]) << "read-pixel with no target set";
    // Puts the frame target back, since Prepare clears and copies onto whatever is bound.
    FrameTarget_Bind();

    for (const char* reader : {"grab", "frame image"}) {
        // An earlier read may already have made the copy, so each reader gets a newly recorded
        // one.
        Prepare();
        if (std::strcmp(reader, "grab") == 0) {
            EXPECT_EQ(Grab(), pattern) << reader;
            continue;
        }
        ASSERT_TRUE(GR_D3D_EndFrame(true));
        ScratchFolder folder{"frame-copy-test"};
        const std::string path = folder.File("frame.png");
        ASSERT_TRUE(GR_SaveFrameImage(path.c_str())) << console.text;
        const PngPixels png = ReadPngFile(path);
        ASSERT_TRUE(png.ok);
        // A sample of every fifth row and third column is enough, as neighbouring pixels differ.
        for (int32_t y = 0; y < kHeight; y += 5)
            for (int32_t x = 0; x < kWidth; x += 3) {
                const uint32_t abgr = pattern[static_cast<size_t>(y * kWidth + x)];
                // Reverses the four bytes, because the PNG helper gives red in the top byte:
                // 0xFF3779B1 becomes 0xB17937FF.
                const uint32_t rgba =
                    (abgr & 0xFFu) << 24 | (abgr >> 8 & 0xFFu) << 16 | (abgr >> 16 & 0xFFu) << 8 | abgr >> 24;
                ASSERT_EQ(png.At(x, y), rgba) << reader << " " << x << "," << y;
            }
    }
}

TEST_F(FrameCopyTest, DrawingOnTheFrameOrChangingTheSurfaceKeepsThePicture)
{
    // The expected pictures are locals that the cases point to, so they have to outlive the table.
    std::vector<uint32_t> withBlock = pattern;
    PutRedBlock(&withBlock);
    std::vector<uint32_t> cleared(pattern.size(), kBatcherGreen);
    struct Case {
        const char* what;
        std::function<void(int32_t surface)> act;
        const std::vector<uint32_t>* frame;    // what the frame target holds after
        const std::vector<uint32_t>* surface;  // and the surface, null: gone
    } cases[] = {
        {"drawing on the frame", [](int32_t) { RedBlock(); }, &withBlock, &pattern},
        {"drawing into the surface",
         [](int32_t id) {
             // The frame still depends on the surface here. The copy has to be made before the
             // block lands, or the frame would show the block too.
             GR_Surface_SetTarget(0, id);
             RedBlock();
             GR_Surface_ResetTarget();
         },
         &pattern, &withBlock},
        {"clearing the surface whole",
         [](int32_t id) {
             GR_Surface_SetTarget(0, id);
             Graphics::Clear(kBatcherGreen, 1.0f, 0, 3);
             GR_Surface_ResetTarget();
         },
         &pattern, &cleared},
        {"writing pixels into the surface",
         [&cleared](int32_t id) {
             // This changes the texture without binding it as a target, so the pending copy must
             // be noticed on this path as well.
             Graphics::WritePixels(reinterpret_cast<const uint8_t*>(cleared.data()), GR_Surface_GetTexture(id), 0, 0,
                                   kWidth, kHeight);
         },
         &pattern, &cleared},
        {"freeing the surface", [](int32_t id) { GR_Surface_Free(id, false); }, &pattern, nullptr},
        {"clearing the frame whole", [](int32_t) { Graphics::Clear(kBatcherGreen, 1.0f, 0, 3); }, &cleared, &pattern},
    };
    // SetUp has already prepared the first case.
    bool first = true;
    for (const Case& c : cases) {
        if (!first) Prepare();
        first = false;
        c.act(surface);
        // The frame is compared before the surface is copied again, since that second copy
        // replaces the picture.
        EXPECT_EQ(ReadFrame(), *c.frame) << c.what;
        // The surface itself, and a second frame through it.
        if (c.surface != nullptr) {
            EXPECT_EQ(ReadSurface(surface), *c.surface) << c.what;
            // A new copy must pick up the changed surface and not the picture recorded earlier.
            ASSERT_TRUE(GR_Surface_CopyToTarget(surface)) << c.what;
            EXPECT_EQ(ReadFrame(), *c.surface) << c.what;
        }
    }
}

TEST_F(FrameCopyTest, TheWindowShowsTheSurfaceAndTheFrameTargetStillHoldsIt)
{
    // The present can take its picture straight from the recorded surface, so the copy stays
    // pending.
    GR_D3D_DrawFullscreenQuad();
    std::vector<uint32_t> window(pattern.size(), 0xDEADBEEFu);
    // An empty texture handle stands for the window and not for the frame target.
    ASSERT_EQ(GR_D3D_Device->ReadPixels(TextureHandle{}, 0, 0, kWidth, kHeight, window.data(), 0), RENDER_OK);
    EXPECT_EQ(window, pattern);
    EXPECT_NE(FrameCopy_Source(), nullptr) << "the present alone needs no copy";
    // Reading the frame target does need the pixels, so this makes the copy, and afterwards no
    // source is recorded.
    EXPECT_EQ(ReadFrame(), pattern);
    EXPECT_EQ(FrameCopy_Source(), nullptr);
}

// The frame target's whole clear waits too: whatever comes next must find
// the frame as the clear made at once would have left it.
TEST_F(FrameCopyTest, AClearOfTheFrameIsMadeBeforeAnythingUsesTheFrame)
{
    const std::vector<uint32_t> green(pattern.size(), kBatcherGreen);
    const std::vector<uint32_t> blue(pattern.size(), kBatcherBlue);
    std::vector<uint32_t> greenWithBlock = green;
    PutRedBlock(&greenWithBlock);
    std::vector<uint32_t> greenWithBlueBand = green;
    // Rows are stored from the top, so the first kWidth * 10 entries are the top ten rows, the
    // band the narrowed viewport covers below.
    for (size_t i = 0; i < static_cast<size_t>(kWidth * 10); ++i) greenWithBlueBand[i] = kBatcherBlue;
    struct Case {
        const char* what;
        std::function<void()> act;
        const std::vector<uint32_t>* frame;
    } cases[] = {
        {"nothing but the read", [] {}, &green},
        {"a grab", [this, &green] { EXPECT_EQ(Grab(), green); }, &green},
        {"drawing on the frame", [] { RedBlock(); }, &greenWithBlock},
        {"a clear drawn over part of the frame",
         [] {
             // With this viewport the second clear reaches only ten rows. The waiting green clear
             // has to be made over the whole frame first, or the rest would keep its old picture.
             GR_SetViewport(0, 0, kWidth, 10);
             Graphics::Clear(kBatcherBlue, 1.0f, 0, 1);
             GR_SetViewport(0, 0, kWidth, kHeight);
         },
         &greenWithBlueBand},
        {"drawing into a surface first",
         [this] {
             // The waiting clear belongs to the frame and must not end up on the surface bound
             // here.
             GR_Surface_SetTarget(0, surface);
             RedBlock();
             GR_Surface_ResetTarget();
         },
         &green},
        {"another whole clear", [] { Graphics::Clear(kBatcherBlue, 1.0f, 0, 1); }, &blue},
        {"the surface copied over it",
         [this] { ASSERT_TRUE(GR_Surface_CopyToTarget(surface)); }, &pattern},
        {"the window at the present",
         [&green] {
             // The present must show green even though nothing has read or drawn on the frame
             // since the clear.
             GR_D3D_DrawFullscreenQuad();
             std::vector<uint32_t> window(green.size(), 0xDEADBEEFu);
             ASSERT_EQ(GR_D3D_Device->ReadPixels(TextureHandle{}, 0, 0, kWidth, kHeight, window.data(), 0), RENDER_OK);
             EXPECT_EQ(window, green);
         },
         &green},
    };
    for (const Case& c : cases) {
        Prepare();
        Graphics::Clear(kBatcherGreen, 1.0f, 0, 1);
        // Prepare left a copy waiting. A whole clear covers it completely, so the record has to be
        // dropped, or the pattern could later be written over the green.
        ASSERT_EQ(FrameCopy_Source(), nullptr) << c.what;
        c.act();
        // Reading the frame makes whatever still waits, so even the case that does nothing tests
        // the delayed clear.
        EXPECT_EQ(ReadFrame(), *c.frame) << c.what;
    }
}

}  // namespace frame_copy_test
