// Nine-slice sprites on the OpenGL device: the frame's grid stretched or
// clamped into the target, mirrored, and edges and centre tiled, read back
// at half scale so a 100 by 50 box fits the frame.
#include <gtest/gtest.h>

#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/console.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/draw/sprite/sprite_nineslice_internal.h"
#include "runner/image/bitmap32.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/support/capturing_console.h"
#include "tests/support/golden_image.h"

namespace sprite_nineslice_test {

// The colours of the nine cells, row by row; the centre's right half is kOrange.
constexpr uint32_t kCells[9] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFF00FFFFu,
                                0xFFFF00FFu, 0xFFFFFF00u, 0xFF808080u, 0xFF004080u};
constexpr uint32_t kOrange = 0xFF0080FFu;

class NineSliceTest : public BatcherTest {
protected:
    void SetUp() override
    {
        BatcherTest::SetUp();
        // World units at half size: the frame shows 128 by 96.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        float projection[16] = {};
        projection[0] = 1.0f / kWidth;
        projection[5] = -1.0f / kHeight;
        projection[10] = 1.0f;
        projection[12] = -1.0f;
        projection[13] = 1.0f;
        projection[15] = 1.0f;
        Graphics::SetMatrix(0, identity);
        Graphics::SetMatrix(2, identity);
        Graphics::SetMatrix(1, projection);
        NineSlice_ResetCache();
    }

    void TearDown() override
    {
        delete m_sprite;
        BatcherTest::TearDown();
    }

    // A 32 x 32 sprite with borders 8 whose cells have the colours above.
    CSprite* MakeSprite(int32_t xOrigin = 0, int32_t yOrigin = 0)
    {
        m_sprite = new CSprite();
        CSprite& sprite = *m_sprite;
        sprite.width = sprite.height = 32;
        sprite.xOrigin = xOrigin;
        sprite.yOrigin = yOrigin;
        sprite.frameCount = sprite.bitmapCount = 1;
        sprite.bitmaps = new CBitmap32*[1];
        std::vector<uint32_t> pixels(32 * 32);
        auto cell = [](int32_t v) { return v < 8 ? 0 : v < 24 ? 1 : 2; };
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                const int32_t k = cell(y) * 3 + cell(x);
                pixels[static_cast<size_t>(y * 32 + x)] = k == 4 && x >= 16 ? kOrange : kCells[k];
            }
        sprite.bitmaps[0] = new CBitmap32(32, 32, pixels.data());
        sprite.CreateTextures(true);
        sprite.BuildFrameEntries();
        auto* slices = new CNineSliceData();
        slices->enabled = true;
        slices->left = slices->top = slices->right = slices->bottom = 8;
        sprite.SetNineSlice(slices);
        return m_sprite;
    }

    // The colour at a world point (the frame pixel whose centre it is).
    static uint32_t At(const std::vector<uint32_t>& frame, int32_t worldX, int32_t worldY)
    {
        return PixelAt(frame, worldX / 2, worldY / 2);
    }

    CSprite* m_sprite = nullptr;
};

TEST_F(NineSliceTest, StretchedAndClampedBoxesMatchTheirGoldenImage)
{
    const CSprite* sprite = MakeSprite(16, 16);
    Sprite_DrawNineSlice(sprite, 0, 0, 100, 50, 0, 0xFFFFFF, 1, 0, false);
    Sprite_DrawNineSlice(sprite, 104, 0, 12, 50, 0, 0xFFFFFF, 1, 0, false);
    Sprite_DrawNineSlice(sprite, 120, 0, 6, 50, 0, 0xFFFFFF, 1, 0, false);
    // With the origin the box's point (50, 25) lands on (x, y); mirrored, it lies left of x.
    Sprite_DrawNineSlice(sprite, 50, 79, 100, 30, 0, 0xFFFFFF, 1, 0, true);
    const std::vector<uint32_t> frame = ReadFrame();
    golden::Expect("sprite_nineslice", frame, kWidth, kHeight);

    // Columns 0, 8, 92, 100 and rows 0, 8, 42, 50: each sample one world unit inside its side of an edge.
    const int32_t xs[6] = {1, 7, 9, 91, 93, 99}, ys[6] = {1, 7, 9, 41, 43, 49};
    const int32_t column[6] = {0, 0, 1, 1, 2, 2};
    for (int32_t j = 0; j < 6; ++j)
        for (int32_t i = 0; i < 6; ++i) {
            const int32_t k = column[j] * 3 + column[i];
            const uint32_t expected = k == 4 && xs[i] >= 50 ? kOrange : kCells[k];
            EXPECT_EQ(At(frame, xs[i], ys[j]), expected) << xs[i] << ", " << ys[j];
        }
    EXPECT_EQ(At(frame, 101, 25), kBatcherBlack);
    EXPECT_EQ(At(frame, 25, 51), kBatcherBlack);

    // 12 wide: the left column 8 wide, 4 of the right border, no centre.
    EXPECT_EQ(At(frame, 111, 25), kCells[3]);
    EXPECT_EQ(At(frame, 113, 25), kCells[5]);
    EXPECT_EQ(At(frame, 115, 1), kCells[2]);
    EXPECT_EQ(At(frame, 117, 25), kBatcherBlack);
    // 6 wide: only 6 of the left column.
    EXPECT_EQ(At(frame, 125, 25), kCells[3]);
    EXPECT_EQ(At(frame, 127, 25), kBatcherBlack);

    // The origin (16, 16) scales to (50, 15) for 100 by 30: the box spans 0..100 by 64..94.
    EXPECT_EQ(At(frame, 1, 65), kCells[0]);
    EXPECT_EQ(At(frame, 99, 93), kCells[8]);
    EXPECT_EQ(At(frame, 1, 61), kBatcherBlack);
}

TEST_F(NineSliceTest, MirroredBoxesLieLeftOfOrAboveTheirPoint)
{
    const CSprite* sprite = MakeSprite();
    // Mirrored across, then up from the bottom edge.
    Sprite_DrawNineSlice(sprite, 100, 0, -100, 50, 0, 0xFFFFFF, 1, 0, false);
    Sprite_DrawNineSlice(sprite, 0, 96, 40, -40, 0, 0xFFFFFF, 1, 0, false);
    const std::vector<uint32_t> frame = ReadFrame();
    EXPECT_EQ(At(frame, 1, 1), kCells[2]);
    EXPECT_EQ(At(frame, 99, 1), kCells[0]);
    EXPECT_EQ(At(frame, 45, 25), kOrange);
    EXPECT_EQ(At(frame, 55, 25), kCells[4]);
    EXPECT_EQ(At(frame, 1, 95), kCells[0]);
    EXPECT_EQ(At(frame, 39, 57), kCells[8]);

    // With one axis mirrored both triangles are written in reverse: their winding stays; with two it stays anyway.
    auto windings = [](float xSign, float ySign, bool reversed) {
        NineSliceVertex quad[6];
        NineSlice_Quad(quad, 0, 0, 10 * xSign, 10 * ySign, 0, 0, 1, 1, reversed);
        int32_t signs[2];
        for (int32_t t = 0; t < 2; ++t) {
            const NineSliceVertex *a = &quad[t * 3], *b = a + 1, *c = a + 2;
            signs[t] = (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x) > 0 ? 1 : -1;
        }
        EXPECT_EQ(signs[0], signs[1]);
        return signs[0];
    };
    const int32_t plain = windings(1, 1, false);
    EXPECT_EQ(windings(-1, 1, true), plain);
    EXPECT_EQ(windings(1, -1, true), plain);
    EXPECT_EQ(windings(-1, -1, false), plain);
}

TEST_F(NineSliceTest, RepeatedAndMirroredCentresCutTheLastCopy)
{
    CSprite* sprite = MakeSprite();
    // The centre's 16 columns (8 yellow, 8 orange) into 40: three copies, the last cut after 8.
    struct Case {
        int32_t mode;
        uint32_t expected[5];  // at 12, 20, 28, 36, 44 across
    } cases[] = {
        {NINESLICE_REPEAT, {kCells[4], kOrange, kCells[4], kOrange, kCells[4]}},
        {NINESLICE_MIRROR, {kCells[4], kOrange, kOrange, kCells[4], kCells[4]}},
        {NINESLICE_ONCE, {kCells[4], kOrange, kBatcherBlack, kBatcherBlack, kBatcherBlack}},
        {NINESLICE_HIDDEN, {kBatcherBlack, kBatcherBlack, kBatcherBlack, kBatcherBlack, kBatcherBlack}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Graphics::Clear(kBatcherBlack, 1.0f, 0, 3);
        sprite->nineSlice->tilemode[4] = c.mode;
        Sprite_DrawNineSlice(sprite, 0, 0, 56, 32, 0, 0xFFFFFF, 1, 0, false);
        const std::vector<uint32_t> frame = ReadFrame();
        const int32_t xs[5] = {13, 21, 29, 37, 45};
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(At(frame, xs[i], 15), c.expected[i]) << xs[i];
        EXPECT_EQ(At(frame, 49, 15), kCells[5]);
        EXPECT_EQ(At(frame, 1, 1), kCells[0]);
    }
    // Eight stretched slices and three centre copies.
    sprite->nineSlice->tilemode[4] = NINESLICE_REPEAT;
    Sprite_DrawNineSlice(sprite, 0, 0, 56, 32, 0, 0xFFFFFF, 1, 0, false);
    EXPECT_EQ(NineSlice_CachedVertexCount(), 11 * 6);
    // A change of borders builds again: no left column, two centre copies of 24 into 48.
    sprite->nineSlice->left = 0;
    Sprite_DrawNineSlice(sprite, 0, 0, 56, 32, 0, 0xFFFFFF, 1, 0, false);
    EXPECT_EQ(NineSlice_CachedVertexCount(), 7 * 6);
}

TEST(NineSliceModes, AModeOutOfRangeIsReportedOnceAndStretches)
{
    test_support::CapturingConsole console;
    tagIConsole* previous = g_DebugConsole;
    g_DebugConsole = &console;
    int32_t modes[5] = {4, 4, 4, 4, 4};
    const int32_t values[5] = {1, 0, 0, 0, 7};
    NineSlice_SetTileModes(modes, values);
    g_DebugConsole = previous;
    EXPECT_EQ(console.text, "Invalid mode (7) passed to tilemode property in nineslice, defaulting to stretch mode\n");
    const int32_t expected[5] = {1, 0, 0, 0, 0};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(modes[i], expected[i]);
}

}  // namespace sprite_nineslice_test
