// The debug font's image from the resource pack, drawn through the 2-D mode
// on the OpenGL device: each glyph of the table shows a letter of its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runner/gfx/debug2d/debug_2d.h"
#include "runner/gfx/runner_resources.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/support/golden_image.h"

namespace debug_font_image_test {

class DebugFontImage : public BatcherTest {
protected:
    void SetUp() override
    {
        BatcherTest::SetUp();
        RunnerResources_Init();
        DebugOverlay_LoadFontTexture();
    }
    void TearDown() override
    {
        DebugOverlay_ReleaseFontTexture();
        BatcherTest::TearDown();
    }

    // Which pixels of a glyph's cell the text lit.
    static std::vector<bool> Lit(const std::vector<uint32_t>& frame, int32_t left, int32_t top, int32_t width,
                                 int32_t height)
    {
        std::vector<bool> lit;
        for (int32_t y = top; y < top + height; ++y)
            for (int32_t x = left; x < left + width; ++x) lit.push_back((PixelAt(frame, x, y) & 0xFF) > 128);
        return lit;
    }
};

TEST_F(DebugFontImage, OkDrawsTwoDistinctLetters)
{
    ASSERT_NE(DebugOverlay_FontTexture(), nullptr);
    DebugOverlay_Begin2D();
    EXPECT_EQ(DebugOverlay_DrawText(4, 4, 1, 1, kBatcherWhite, "OK", -1), 21);
    DebugOverlay_End2D();
    const std::vector<uint32_t> frame = ReadFrame();
    golden::Expect("debug_text_ok", frame, kWidth, kHeight);

    const DebugGlyph* o = DebugFont_Glyph('O');
    const DebugGlyph* k = DebugFont_Glyph('K');
    const std::vector<bool> oLit = Lit(frame, 4, 4, o->width, o->height);
    const std::vector<bool> kLit = Lit(frame, 4 + o->width, 4, k->width, k->height);
    int32_t oCount = 0;
    int32_t kCount = 0;
    int32_t differing = 0;
    for (size_t i = 0; i < oLit.size(); ++i) {
        oCount += oLit[i];
        kCount += kLit[i];
        differing += oLit[i] != kLit[i];
    }
    // Strokes, not filled cells: each letter lights some of its cell, not most of it.
    EXPECT_GT(oCount, 10);
    EXPECT_LT(oCount, static_cast<int32_t>(oLit.size()) / 2);
    EXPECT_GT(kCount, 10);
    EXPECT_LT(kCount, static_cast<int32_t>(kLit.size()) / 2);
    EXPECT_GT(differing, 15);
    // The O is a ring: its middle is dark, its sides at mid-height are lit.
    const int32_t middle = 4 + o->height / 2 - 1;
    EXPECT_FALSE(oLit[static_cast<size_t>((middle - 4) * o->width + o->width / 2)]);
    int32_t litAcross = 0;
    for (int32_t x = 0; x < o->width; ++x) litAcross += oLit[static_cast<size_t>((middle - 4) * o->width + x)];
    EXPECT_GE(litAcross, 2);
    // Nothing lies outside the text's two cells.
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            if (y < 4 || y >= 4 + o->height || x < 4 || x >= 4 + o->width + k->width) {
                EXPECT_EQ(PixelAt(frame, x, y) & 0xFFFFFF, 0u) << x << ", " << y;
            }
        }
    }
}

}  // namespace debug_font_image_test
