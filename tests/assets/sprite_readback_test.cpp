// Frames of game-data sprites read back from their texture pages as bitmaps
// of the untrimmed frame, and the automatic box worked out from them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/assets/sprite_masks.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/bitmap32.h"
#include "tests/support/gfx_test_support.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace sprite_readback_test {

// 6 x 4 frames: frame 0 a 2 x 2 block of four colours at (1, 1), frame 1
// one half-clear pixel at (5, 3).
std::vector<std::vector<uint32_t>> ReadbackFrames()
{
    std::vector<uint32_t> block(24, 0), corner(24, 0);
    // A pixel's index is y * 6 + x, so 7, 8, 13 and 14 are (1, 1), (2, 1), (1, 2) and (2, 2). The
    // four colours differ, so a readback that swapped rows, columns or colour channels would not
    // compare equal.
    block[7] = 0xFF0000FFu;
    block[8] = 0xFF00FF00u;
    block[13] = 0xFFFF0000u;
    block[14] = 0xFFFFFFFFu;
    // Index 23 is 3 * 6 + 5, the last pixel of the frame. With alpha 0x80 and three different
    // colour bytes, a readback that scaled the colour by its alpha would show.
    corner[23] = 0x80204060u;
    return {block, corner};
}

class SpriteReadback : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        Start(RenderDeviceKind::OpenGL, 64, 64);
        TexturePages_Reset();
        gamedata::GameDescription game;
        // The order fixes the indexes the tests use: sprite 0 is stored whole, sprite 1 trimmed,
        // both from the same pixels.
        for (const bool trim : {false, true}) {
            gamedata::SpriteDescription sprite;
            sprite.name = trim ? "spr_trimmed" : "spr_whole";
            sprite.width = 6;
            sprite.height = 4;
            sprite.trim = trim;
            for (const std::vector<uint32_t>& pixels : ReadbackFrames()) sprite.frames.push_back({"", pixels});
            game.sprites.push_back(sprite);
        }
        ASSERT_TRUE(test_support::LoadWriterGame(game)) << console.text;
    }
    void TearDown() override
    {
        // Sprites go before the game data they were loaded from, and the base fixture is taken
        // down last, the reverse of SetUp.
        Sprite_FreeAll();
        GameData_Release();
        TexturePages_Reset();
        GraphicsTest::TearDown();
    }
};

TEST_F(SpriteReadback, FramesComeBackWholeWhetherOrNotTheirEntriesWereTrimmed)
{
    const std::vector<std::vector<uint32_t>> frames = ReadbackFrames();
    for (const int32_t index : {0, 1}) {
        const CSprite* sprite = Sprite_Get(index);
        SCOPED_TRACE(sprite->name);
        for (int32_t frame = 0; frame < 2; ++frame) {
            // The caller owns the bitmap it gets, so the unique_ptr deletes it after each frame.
            const std::unique_ptr<CBitmap32> bitmap(Sprite_GenerateBitmapDataForFrame(sprite, frame));
            ASSERT_NE(bitmap, nullptr) << "frame " << frame;
            ASSERT_EQ(bitmap->Width(), 6);
            ASSERT_EQ(bitmap->Height(), 4);
            const std::vector<uint32_t> read(bitmap->Pixels(), bitmap->Pixels() + 24);
            // Both sprites are held to the same 24 pixels, so the clear margin cut from a trimmed
            // entry has to be filled in again at the right offset.
            EXPECT_EQ(read, frames[static_cast<size_t>(frame)]) << "frame " << frame;
        }
        // Frame numbers are not wrapped here, unlike in GetFrameEntry, where -1 is the last frame.
        EXPECT_EQ(Sprite_GenerateBitmapDataForFrame(sprite, 2), nullptr);
        EXPECT_EQ(Sprite_GenerateBitmapDataForFrame(sprite, -1), nullptr);
    }
    EXPECT_EQ(Sprite_GenerateBitmapDataForFrame(nullptr, 0), nullptr);
}

TEST_F(SpriteReadback, AnAutomaticBoxOfAGameDataSpriteHoldsTheOpaquePixelsOfEveryFrame)
{
    CSprite* sprite = Sprite_Get(1);
    // The full-image box comes first so that the left edge has to move from 0 to 1 below; the
    // right edge is 5 in both modes and would prove nothing alone.
    sprite->bboxMode = SPRITE_BBOX_FULL_IMAGE;
    sprite->ComputeBoundingBox();
    EXPECT_EQ(sprite->bboxRight, 5.0f);
    EXPECT_EQ(sprite->bboxLeft, 0.0f);
    sprite->bboxMode = SPRITE_BBOX_AUTOMATIC;
    sprite->ComputeBoundingBox();
    // Frame 0 covers (1, 1) to (2, 2) and frame 1 only (5, 3), so the union is 1, 1, 5, 3 with
    // inclusive edges. The half-clear pixel counts.
    EXPECT_EQ(sprite->bboxLeft, 1.0f);
    EXPECT_EQ(sprite->bboxTop, 1.0f);
    EXPECT_EQ(sprite->bboxRight, 5.0f);
    EXPECT_EQ(sprite->bboxBottom, 3.0f);
    EXPECT_EQ(sprite->bitmapCount, 0);  // the bitmaps read back are not kept
}

}  // namespace sprite_readback_test
