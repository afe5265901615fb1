// Sprites written by the game-data writer read back with their frames on
// the texture pages, their box and their masks.
#include <gtest/gtest.h>

#include <vector>

#include "runner/draw/sprite.h"
#include "runner/gfx/texture_pages.h"
#include "runner/shell/game_data.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace sprite_writer_test {

constexpr uint32_t kWriterSolid = 0xFF3060C0u;

// 10 x 3 frames: frame 0 solid in columns 1-2, frame 1 in column 9 of row 2.
gamedata::GameDescription SpritesGame(bool separateMasks)
{
    std::vector<uint32_t> first(30, 0), second(30, 0);
    for (int row = 0; row < 3; ++row) first[static_cast<size_t>(row * 10 + 1)] = first[static_cast<size_t>(row * 10 + 2)] = kWriterSolid;
    second[29] = kWriterSolid;
    gamedata::SpriteDescription sprite;
    sprite.name = "spr_written";
    sprite.width = 10;
    sprite.height = 3;
    sprite.xOrigin = 5;
    sprite.yOrigin = 1;
    sprite.separateMasks = separateMasks;
    sprite.playbackSpeed = 12.0f;
    sprite.frames = {{"", first}, {"", second}};
    gamedata::GameDescription game;
    game.sprites = {std::nullopt, sprite};
    return game;
}

class SpriteWriter : public ::testing::Test {
protected:
    void SetUp() override { TexturePages_Reset(); }
    void TearDown() override
    {
        Sprite_FreeAll();  // the sprites point into the file
        GameData_Release();
        TexturePages_Reset();
    }
};


TEST_F(SpriteWriter, FramesBoxAndMasksRoundTrip)
{
    ASSERT_TRUE(test_support::LoadWriterGame(SpritesGame(true)));
    EXPECT_FALSE(Sprite_Exists(0));
    ASSERT_EQ(Sprite_Find("spr_written"), 1);
    const CSprite* sprite = Sprite_Get(1);
    EXPECT_EQ(sprite->width, 10);
    EXPECT_EQ(sprite->height, 3);
    EXPECT_EQ(sprite->xOrigin, 5);
    EXPECT_EQ(sprite->playbackSpeed, 12.0f);
    ASSERT_EQ(sprite->frameCount, 2);
    for (int32_t frame = 0; frame < 2; ++frame) {
        const TexturePageEntry* entry = sprite->GetFrameEntry(frame);
        ASSERT_EQ(entry, TPAG_GetEntry(frame));
        EXPECT_EQ(entry->originalWidth, 10);
        EXPECT_NE(GR_Texture_GetPage(entry->texture), nullptr);
    }
    // The automatic box holds the opaque pixels of both frames.
    EXPECT_EQ(sprite->bboxLeft, 1.0f);
    EXPECT_EQ(sprite->bboxRight, 9.0f);
    EXPECT_EQ(sprite->bboxTop, 0.0f);
    EXPECT_EQ(sprite->bboxBottom, 2.0f);
    // One mask a frame, two bytes a row.
    EXPECT_TRUE(sprite->separateMasks);
    EXPECT_EQ(sprite->GetMask(0)[0], 0x60);
    EXPECT_EQ(sprite->GetMask(0)[1], 0x00);
    EXPECT_EQ(sprite->GetMask(1)[4], 0x00);
    EXPECT_EQ(sprite->GetMask(1)[5], 0x40);
}

TEST_F(SpriteWriter, ASharedMaskHoldsEveryFrame)
{
    ASSERT_TRUE(test_support::LoadWriterGame(SpritesGame(false)));
    const CSprite* sprite = Sprite_Get(1);
    EXPECT_FALSE(sprite->separateMasks);
    EXPECT_EQ(sprite->GetMask(1), sprite->GetMask(0));
    EXPECT_EQ(sprite->GetMask(0)[4], 0x60);
    EXPECT_EQ(sprite->GetMask(0)[5], 0x40);
}

}  // namespace sprite_writer_test
