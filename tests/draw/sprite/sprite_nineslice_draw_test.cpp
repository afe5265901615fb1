// Nine-slice sprites drawn through draw_sprite_stretched when the borders
// meet or overlap inside the frame: the box still spans the whole target,
// the right border at its far end and read from the frame's own columns.
#include <gtest/gtest.h>

#include <vector>

#include "runner/assets/nineslice_data.h"
#include "runner/assets/sprite.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/image/bitmap32.h"
#include "tests/draw/shape/shape_test_support.h"
#include "tests/support/golden_image.h"

namespace sprite_nineslice_draw_test {

using draw_test::Arg;

constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFFFF0000u;
constexpr uint32_t kBlack = 0xFF000000u;

class NineSliceDraw : public draw_test::ShapeTest {
protected:
    void SetUp() override
    {
        ShapeTest::SetUp();
        Sprite_FreeAll();
        NineSlice_ResetCache();
    }
    void TearDown() override
    {
        Sprite_FreeAll();
        ShapeTest::TearDown();
    }

    // A 32 x 32 sprite whose columns are red below 12, green below 20 and
    // blue from there; its nine-slice settings from sprite_get_nineslice.
    int32_t Panel(int32_t left, int32_t right, int32_t centreMode)
    {
        auto* sprite = new CSprite();
        sprite->width = sprite->height = 32;
        sprite->frameCount = sprite->bitmapCount = 1;
        std::vector<uint32_t> pixels(32 * 32);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x)
                pixels[static_cast<size_t>(y * 32 + x)] = x < 12 ? kRed : x < 20 ? kGreen : kBlue;
        sprite->bitmaps = new CBitmap32* [1] { new CBitmap32(32, 32, pixels.data()) };
        sprite->CreateTextures(true);
        sprite->BuildFrameEntries();
        const int32_t id = Sprite_Add(sprite);
        draw_test::Outcome made = Call("sprite_get_nineslice", {id});
        EXPECT_EQ(RValue_Kind(made.value.get()), VALUE_OBJECT);
        auto* settings = static_cast<CNineSliceData*>(made.value->obj);
        settings->left = left;
        settings->right = right;
        settings->tilemode[4] = centreMode;
        settings->enabled = true;
        return id;
    }
};

TEST_F(NineSliceDraw, BordersThatMeetOrOverlapStillSpanTheTarget)
{
    // Borders 20 and 20 of 32 columns, 16 and 16, and 20 and 20 again with a
    // repeating centre; each drawn 100 wide.
    const int32_t overlapping = Panel(20, 20, NINESLICE_STRETCH);
    const int32_t meeting = Panel(16, 16, NINESLICE_STRETCH);
    const int32_t tiled = Panel(20, 20, NINESLICE_REPEAT);
    Call("draw_sprite_stretched", {overlapping, 0, 0, 0, 100, 20});
    Call("draw_sprite_stretched", {meeting, 0, 0, 30, 100, 20});
    Call("draw_sprite_stretched", {tiled, 0, 0, 60, 100, 20});
    const std::vector<uint32_t> frame = ReadFrame();
    golden::Expect("sprite_nineslice_overlapping_borders", frame, kWidth, kHeight);

    struct Sample {
        int32_t x, y;
        uint32_t colour;
    } samples[] = {
        // 20 | 60 | 20: the left border's columns 0-19, the right border's
        // columns 12-31 at 80..100 and between them the overlap turned round.
        {2, 10, kRed},   {16, 10, kGreen}, {50, 10, kGreen},  {84, 10, kGreen},
        {97, 10, kBlue}, {99, 10, kBlue},  {101, 10, kBlack},
        // 16 | 68 | 16: the centre has no columns of its own; the right border
        // is columns 16-31 at 84..100.
        {2, 40, kRed},   {86, 40, kGreen}, {97, 40, kBlue},   {99, 40, kBlue},  {101, 40, kBlack},
        // Tiled: the empty centre draws nothing; the borders as stretched.
        {2, 70, kRed},   {50, 70, kBlack}, {84, 70, kGreen},  {99, 70, kBlue},  {101, 70, kBlack},
    };
    for (const Sample& s : samples) EXPECT_EQ(PixelAt(frame, s.x, s.y), s.colour) << s.x << ", " << s.y;
}

}  // namespace sprite_nineslice_draw_test
