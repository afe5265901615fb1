// Sprites drawn on the OpenGL device: the transformed, tiled, part,
// stretched, four-colour and four-corner forms against golden images, and
// the frame and culling rules.
#include <gtest/gtest.h>

#include <vector>

#include "runner/assets/sprite.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/matrices.h"
#include "runner/image/bitmap32.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/support/golden_image.h"

namespace sprite_draw_test {

constexpr uint32_t kSpriteRed = 0xFF0000FFu;
constexpr uint32_t kSpriteGreen = 0xFF00FF00u;
constexpr uint32_t kSpriteBlue = 0xFFFF0000u;

class SpriteDrawTest : public BatcherTest {
protected:
    void TearDown() override
    {
        delete m_sprite;
        BatcherTest::TearDown();
    }

    // An 8 x 8 run-time sprite of `frames` frames: quarters red, green, blue
    // and white, with a transparent top-left pixel; frame k has k + 1 green
    // pixels down its right edge painted black, so frames tell apart.
    CSprite* MakeSprite(int32_t frames, int32_t xOrigin = 0, int32_t yOrigin = 0)
    {
        m_sprite = new CSprite();
        CSprite& sprite = *m_sprite;
        sprite.width = sprite.height = 8;
        sprite.xOrigin = xOrigin;
        sprite.yOrigin = yOrigin;
        sprite.frameCount = sprite.bitmapCount = frames;
        sprite.bitmaps = new CBitmap32*[static_cast<size_t>(frames)];
        for (int32_t k = 0; k < frames; ++k) {
            std::vector<uint32_t> pixels(64);
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 8; ++x)
                    pixels[static_cast<size_t>(y * 8 + x)] =
                        y < 4 ? (x < 4 ? kSpriteRed : kSpriteGreen) : (x < 4 ? kSpriteBlue : kBatcherWhite);
            pixels[0] = 0;
            for (int32_t y = 0; y <= k && y < 4; ++y) pixels[static_cast<size_t>(y * 8 + 7)] = kBatcherBlack;
            sprite.bitmaps[k] = new CBitmap32(8, 8, pixels.data());
        }
        sprite.CreateTextures(true);
        sprite.BuildFrameEntries();
        sprite.ComputeCullRadius();
        return m_sprite;
    }

    CSprite* m_sprite = nullptr;
};

TEST_F(SpriteDrawTest, TransformedDrawsMatchTheirGoldenImage)
{
    const CSprite* sprite = MakeSprite(1);
    const CSprite* centred = sprite;
    Sprite_Draw(sprite, 0, 2, 2, 1, 1, 0, 0xFFFFFF, 1);      // as it is
    Sprite_Draw(sprite, 0, 12, 2, 2, 1.5f, 0, 0xFFFFFF, 1);  // scaled
    m_sprite->xOrigin = m_sprite->yOrigin = 4;
    Sprite_Draw(centred, 0, 40, 8, 1.5f, 1.5f, 45, 0xFFFFFF, 1);  // turned about its centre
    Sprite_Draw(centred, 0, 56, 8, -1, 1, 90, 0xFFFFFF, 1);       // mirrored, then turned
    Sprite_Draw(centred, 0, 8, 30, 2, 2, 0, 0x00FFFF, 1);         // blended yellow
    Sprite_Draw(centred, 0, 30, 30, 2, 2, 0, 0xFFFFFF, 0.5f);     // half transparent
    Sprite_Draw(centred, 0, 52, 30, 1, 2, -30, 0xFF00FF, 0.75f);  // all at once
    golden::Expect("sprite_draw_ext", ReadFrame(), kWidth, kHeight);
}

TEST_F(SpriteDrawTest, PartStretchedGeneralAndCornerDrawsMatchTheirGoldenImage)
{
    const CSprite* sprite = MakeSprite(1, 4, 4);
    Sprite_DrawPart(sprite, 0, 2, 2, 4, 4, 2, 2, 2, 2, 0xFFFFFF, 1);  // the middle, doubled; the origin is not used
    Sprite_DrawStretched(sprite, 0, 14, 2, 30, 10, 0xFFFFFF, 1);      // top-left corner at (14, 2) whatever the origin
    Sprite_DrawGeneral(sprite, 0, 0, 0, 8, 8, 48, 2, 1.5f, 1.5f, 0, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 1);
    Sprite_DrawGeneral(sprite, 0, 4, 0, 4, 8, 6, 40, 2, 1, 30, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
    Sprite_DrawPos(sprite, 0, 24, 20, 44, 24, 40, 44, 20, 40, 0xFFFFFF, 1);
    golden::Expect("sprite_draw_part", ReadFrame(), kWidth, kHeight);
}

TEST_F(SpriteDrawTest, TiledDrawsRepeatAcrossTheView)
{
    const CSprite* sprite = MakeSprite(1, 4, 4);
    Sprite_DrawTiled(sprite, 0, 3, 2, 1.5f, 1, true, true, 0, 0, kWidth, kHeight, 0xFFFFFF, 1);
    golden::Expect("sprite_draw_tiled", ReadFrame(), kWidth, kHeight);
}

TEST_F(SpriteDrawTest, FramesWrapByTheRulesOfEachForm)
{
    // Frame k blackens k + 1 pixels of the right edge's top: the black count tells the frame.
    const CSprite* sprite = MakeSprite(4);
    auto frameDrawn = [&](auto draw) {
        Graphics::Clear(kBatcherBlack, 1.0f, 0, 3);
        draw();
        const std::vector<uint32_t> pixels = ReadFrame();
        int32_t black = 0;
        for (int32_t y = 0; y < 4; ++y) black += PixelAt(pixels, 17, 10 + y) == kBatcherBlack ? 1 : 0;
        return black - 1;
    };
    struct Case {
        const char* form;
        float frame;
        bool simple;
        int32_t expected;
    } cases[] = {
        {"Draw -1", -1.0f, false, 3},        {"Draw 5.7", 5.7f, false, 1},        {"Draw -0.5", -0.5f, false, 3},
        {"DrawSimple -0.5", -0.5f, true, 0}, {"DrawSimple -1.1", -1.1f, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const int32_t drawn = frameDrawn([&] {
            if (c.simple)
                Sprite_DrawSimple(sprite, c.frame, 10, 10);
            else
                Sprite_Draw(sprite, c.frame, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
        });
        EXPECT_EQ(drawn, c.expected);
    }
    EXPECT_EQ(GR_WrapFloat(-1, 4), 3.0f);
    EXPECT_EQ(GR_WrapFloat(5, 4), 1.0f);
    EXPECT_EQ(GR_WrapFloat(2.5f, 0), 2.5f);
}

TEST_F(SpriteDrawTest, SpritesWhollyOutsideTheViewAreCulledUnlessCullingIsOff)
{
    const CSprite* sprite = MakeSprite(1);
    const uint32_t before = g_BatcherStats.allocRequests;
    Sprite_Draw(sprite, 0, -40, 10, 1, 1, 0, 0xFFFFFF, 1);        // radius 12 about x = -40
    Sprite_DrawStretched(sprite, 0, 100, 10, 0, 8, 0xFFFFFF, 1);  // no width: nothing
    EXPECT_EQ(g_BatcherStats.allocRequests, before);
    Sprite_Draw(sprite, 0, -40, 10, 4, 4, 0, 0xFFFFFF, 1);  // scaled, the circle reaches the view
    EXPECT_EQ(g_BatcherStats.allocRequests, before + 1);
    g_GR_NoCulling = true;
    Sprite_Draw(sprite, 0, -40, 10, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(g_BatcherStats.allocRequests, before + 2);
    g_GR_NoCulling = false;

    // The world matrix's scale widens the circle too, and is read afresh
    // after every change of the matrix, by either setter: at x = -40 x 4 +
    // 130 = -30 only the scaled radius of 48 reaches the view.
    float saved[16];
    Graphics::GetMatrix(MATRIX_WORLD, saved);
    const float shifted[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -60, 0, 0, 1};
    const float scaled[16] = {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 130, 0, 0, 1};
    struct Step {
        const float* world;
        bool bothSetter;
        bool drawn;
    } steps[] = {{shifted, false, false}, {scaled, false, true}, {shifted, true, false}, {scaled, true, true}};
    for (const Step& step : steps) {
        if (step.bothSetter)
            Graphics::SetMatrices(step.world, nullptr, nullptr);
        else
            Graphics::SetMatrix(MATRIX_WORLD, step.world);
        const uint32_t count = g_BatcherStats.allocRequests;
        Sprite_Draw(sprite, 0, -40, 10, 1, 1, 0, 0xFFFFFF, 1);
        EXPECT_EQ(g_BatcherStats.allocRequests, count + (step.drawn ? 1u : 0u)) << step.world[0] << step.bothSetter;
    }
    Graphics::SetMatrix(MATRIX_WORLD, saved);
}

}  // namespace sprite_draw_test
