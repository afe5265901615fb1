// Frames of many shapes drawn through the built-ins, each batch written into
// the ring buffer it is drawn from: the frames run batches past a buffer's
// end and into buffers of earlier frames, with fans (staged, expanded at
// their flush) and vertices given back in between.
#include <gtest/gtest.h>

#include "tests/gfx/batcher/batcher_test_support.h"

namespace {

class BatcherRingFramesTest : public BatcherBuiltinsTest {
protected:
    // Opaque, different for each pixel and frame.
    static uint32_t ColourOf(int32_t x, int32_t y, int32_t frame)
    {
        return 0xFF000000u | static_cast<uint32_t>((x * 4 + frame * 16) & 0xFF) << 16 | static_cast<uint32_t>(y * 5) << 8 |
               static_cast<uint32_t>((x + y + frame * 7) & 0xFF);
    }

    // A fan of four corners over row y, one colour.
    static void FanRow(int32_t y, uint32_t colour)
    {
        auto* v =
            static_cast<VertexColour*>(Graphics::AllocVerts(PRIMITIVE_TRIANGLE_FAN, nullptr, VERTEX_FORMAT_COLOUR, 4));
        const auto top = static_cast<float>(y);
        v[0] = {0, top, 0, colour};
        v[1] = {kWidth, top, 0, colour};
        v[2] = {kWidth, top + 1, 0, colour};
        v[3] = {0, top + 1, 0, colour};
    }
};

TEST_F(BatcherRingFramesTest, EveryPixelOfEveryFrameIsDrawnOnceWhereverItsBatchLands)
{
    // A frame's rectangles are some 440 KB of vertices against the smallest
    // ring buffer's 576 KiB, so most frames run a batch past a buffer's end.
    constexpr int32_t kFrames = 6;
    constexpr int32_t kFanRow = 20;
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        for (int32_t y = 0; y < kHeight; ++y) {
            if (y == kFanRow) {
                FanRow(y, ColourOf(0, y, frame));
                continue;
            }
            const double top = y;
            for (int32_t x = 0; x < kWidth; ++x) {
                const double left = x;
                const double colour = ColourOf(x, y, frame) & 0xFFFFFF;
                Call("draw_rectangle_colour", {left, top, left, top, colour, colour, colour, colour, false});
            }
            // A rectangle given back leaves the rest of the batch as it was.
            Call("draw_rectangle_colour", {0.0, top, double{kWidth}, top, 0.0, 0.0, 0.0, 0.0, false});
            Graphics::UnallocVerts(6);
        }
        const std::vector<uint32_t> pixels = ReadFrame();
        int32_t wrong = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint32_t wanted = ColourOf(y == kFanRow ? 0 : x, y, frame);
                if (PixelAt(pixels, x, y) != wanted && ++wrong <= 3)
                    ADD_FAILURE() << "frame " << frame << " pixel " << x << "," << y << ": " << std::hex
                                  << PixelAt(pixels, x, y) << " not " << wanted;
            }
        }
        ASSERT_EQ(wrong, 0) << "frame " << frame;
        ASSERT_TRUE(GR_D3D_EndFrame(false));
        ASSERT_TRUE(GR_D3D_StartFrame());
        GR_SetViewport(0, 0, kWidth, kHeight);
        UsePixelSpace();
    }
}

}  // namespace
