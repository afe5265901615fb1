// Sprites written by the game-data writer read back with their frames on
// the texture pages, their box and their masks.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/font_baker.h"
#include "tools/gamedata/game_description.h"

namespace sprite_writer_test {

// Alpha is the top byte, so this is fully opaque. The tests check where these pixels lie, not
// their colour.
constexpr uint32_t kWriterSolid = 0xFF3060C0u;

// 10 x 3 frames: frame 0 solid in columns 1-2, frame 1 in column 9 of row 2.
gamedata::GameDescription SpritesGame(bool separateMasks)
{
    std::vector<uint32_t> first(30, 0), second(30, 0);
    for (int row = 0; row < 3; ++row)
        first[static_cast<size_t>(row * 10 + 1)] = first[static_cast<size_t>(row * 10 + 2)] = kWriterSolid;
    // Index 29 is 2 * 10 + 9. Column 9 falls in the second mask byte of its row, so the masks also
    // test the step from one byte to the next.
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
    // The empty first slot must keep its place, which makes the sprite index 1 rather than 0.
    game.sprites = {std::nullopt, sprite};
    return game;
}

class SpriteWriter : public test_support::RunnerTest {
protected:
    // FramesBoxAndMasksRoundTrip expects its two frames to be page entries 0 and 1, so no entries
    // may be left from an earlier test.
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
        // The writer lays down entries in frame order, so with a single sprite the frame number is
        // also the entry number.
        ASSERT_EQ(entry, TPAG_GetEntry(frame));
        // The original width stays that of the whole frame, although frame 0 has only two opaque
        // columns and frame 1 only one.
        EXPECT_EQ(entry->originalWidth, 10);
        EXPECT_NE(GR_Texture_GetPage(entry->texture), nullptr);
    }
    // The automatic box holds the opaque pixels of both frames.
    EXPECT_EQ(sprite->bboxLeft, 1.0f);
    // Frame 0 gives columns 1 to 2 and rows 0 to 2, frame 1 gives column 9 of row 2; the union
    // runs from 1 to 9 and from 0 to 2, both ends included.
    EXPECT_EQ(sprite->bboxRight, 9.0f);
    EXPECT_EQ(sprite->bboxTop, 0.0f);
    EXPECT_EQ(sprite->bboxBottom, 2.0f);
    // One mask a frame, two bytes a row.
    EXPECT_TRUE(sprite->separateMasks);
    // The leftmost pixel is the top bit, so columns 1 and 2 are 0x40 | 0x20 = 0x60, and columns 8
    // and 9 in the next byte are clear.
    EXPECT_EQ(sprite->GetMask(0)[0], 0x60);
    EXPECT_EQ(sprite->GetMask(0)[1], 0x00);
    // Row 2 starts at byte 2 * 2 = 4. Column 9 is the second bit of the byte after it, 0x80 >> 1 =
    // 0x40.
    EXPECT_EQ(sprite->GetMask(1)[4], 0x00);
    EXPECT_EQ(sprite->GetMask(1)[5], 0x40);
}

TEST_F(SpriteWriter, ASharedMaskHoldsEveryFrame)
{
    ASSERT_TRUE(test_support::LoadWriterGame(SpritesGame(false)));
    const CSprite* sprite = Sprite_Get(1);
    EXPECT_FALSE(sprite->separateMasks);
    // The pointers themselves are compared: both frames must be served by one mask, not by two
    // equal copies.
    EXPECT_EQ(sprite->GetMask(1), sprite->GetMask(0));
    // Row 2 is the only row where both frames have pixels: 0x60 comes from frame 0 and 0x40 from
    // frame 1, so the two bytes together show the merge.
    EXPECT_EQ(sprite->GetMask(0)[4], 0x60);
    EXPECT_EQ(sprite->GetMask(0)[5], 0x40);
}

// A 4 x 2 PNG file, opaque only in column 2 of row 1; removed with the fixture.
class SpriteWriterJson : public SpriteWriter {
protected:
    void SetUp() override
    {
        SpriteWriter::SetUp();
        std::vector<uint8_t> rgba(4 * 2 * 4, 0);
        // Pixel 4 + 2 is column 2 of row 1, at four bytes a pixel in the order red, green, blue,
        // alpha. Bytes 24 and 27 make it opaque red, and the rest stays clear.
        rgba[4 * (4 + 2) + 0] = 0xFF;
        rgba[4 * (4 + 2) + 3] = 0xFF;
        const std::vector<uint8_t> png = gamedata::EncodePng(rgba, 4, 2);
        pngPath = m_folder.File("frame.png");
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a test reads it. Binary mode keeps newline bytes in the PNG from being
        // translated.
        std::ofstream(pngPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    void TearDown() override
    {
        std::remove(pngPath.c_str());
        SpriteWriter::TearDown();
    }
    ScratchFolder m_folder{"corvellan-sprite-writer"};
    std::string pngPath;
};

TEST_F(SpriteWriterJson, DescribedSpritesReadBack)
{
    // The leading null leaves index 0 empty, so the three sprites are 1, 2 and 3. JSON has no
    // hexadecimal numbers, so the opaque pixel 0xFF0000FF is written as 4278190335.
    const std::string json = R"({"sprites": [null,
        {"name": "spr_file", "frames": [")" +
                             pngPath + R"(", ")" + pngPath + R"("], "origin": [3, 1],
         "collision": "precise", "separate_masks": false, "playback_speed": 0.5,
         "playback_speed_type": "frames_per_game_frame"},
        {"name": "spr_pixels", "width": 2, "height": 1, "frames": [{"pixels": [4278190335, 0]}],
         "collision": "box", "bbox": [0, 0, 1, 0]},
        {"name": "spr_full", "frames": [")" +
                             pngPath + R"("], "collision": 2, "bbox_mode": "full_image"}]})";
    gamedata::GameDescription game;
    std::string error;
    ASSERT_TRUE(gamedata::ParseGameDescription(json, &game, &error)) << error;
    ASSERT_TRUE(test_support::LoadWriterGame(game));

    const CSprite* file = Sprite_Get(Sprite_Find("spr_file"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->index, 1);
    // The description gives no size for this sprite; 4 x 2 comes from the PNG.
    EXPECT_EQ(file->width, 4);
    EXPECT_EQ(file->height, 2);
    // Naming the same file twice still makes two frames.
    EXPECT_EQ(file->frameCount, 2);
    EXPECT_EQ(file->xOrigin, 3);
    EXPECT_EQ(file->yOrigin, 1);
    EXPECT_EQ(file->collisionKind, SPRITE_COLLISION_PRECISE);
    EXPECT_FALSE(file->separateMasks);
    EXPECT_EQ(file->playbackSpeed, 0.5f);
    EXPECT_EQ(file->playbackSpeedType, 1);
    // The automatic box is the one opaque pixel, and so is the mask.
    EXPECT_EQ(file->bboxLeft, 2.0f);
    EXPECT_EQ(file->bboxRight, 2.0f);
    EXPECT_EQ(file->bboxTop, 1.0f);
    EXPECT_EQ(file->bboxBottom, 1.0f);
    ASSERT_NE(file->GetMask(0), nullptr);
    EXPECT_EQ(file->GetMask(0)[0], 0x00);
    // A row 4 pixels wide takes one byte, so byte 1 is row 1, and column 2 is 0x80 >> 2 = 0x20.
    EXPECT_EQ(file->GetMask(0)[1], 0x20);

    const CSprite* pixels = Sprite_Get(2);
    EXPECT_EQ(pixels->width, 2);
    EXPECT_EQ(pixels->collisionKind, SPRITE_COLLISION_BOX);
    // The description names no bbox_mode; giving bbox is enough to make the box manual.
    EXPECT_EQ(pixels->bboxMode, SPRITE_BBOX_MANUAL);
    EXPECT_EQ(pixels->bboxRight, 1.0f);
    // Box collisions need no mask, so none is there to get.
    EXPECT_EQ(pixels->GetMask(0), nullptr);

    const CSprite* full = Sprite_Get(3);
    // The collision kind can be given as a number as well as a name; 2 is the rotated box, and the
    // error cases below show 3 refused.
    EXPECT_EQ(full->collisionKind, SPRITE_COLLISION_ROTATED_BOX);
    EXPECT_EQ(full->bboxLeft, 0.0f);
    // The full-image mode ignores the single opaque pixel, so the box spans the 4 x 2 frame, 0 to
    // 3 across and 0 to 1 down.
    EXPECT_EQ(full->bboxRight, 3.0f);
    EXPECT_EQ(full->bboxBottom, 1.0f);
}

TEST(SpriteWriterJsonErrors, MistakesAreNamed)
{
    // Each case is one sprite object with a single mistake and the complete message it must give.
    const struct {
        const char* sprite;
        const char* message;
    } cases[] = {
        {R"({"frames": ["a.png"]})", "every sprite has a name"},
        {R"({"name": "s"})", "sprite s has no frames"},
        {R"({"name": "s", "frames": []})", "sprite s has no frames"},
        {R"({"name": "s", "frames": ["a.png"], "mask": 1})", "sprite: unknown key \"mask\""},
        {R"({"name": "s", "frames": ["a.png"], "collision": "ellipse"})", "collision: unknown value \"ellipse\""},
        {R"({"name": "s", "frames": ["a.png"], "collision": 3})", "collision is out of range"},
        {R"({"name": "s", "frames": ["a.png"], "origin": [1]})", "origin must be a list of 2 integers"},
        {R"({"name": "s", "frames": ["a.png"], "bbox": [0, 0, 1, 1], "bbox_mode": "automatic"})",
         "sprite s: bbox is given only with bbox_mode \"manual\""},
        {R"({"name": "s", "frames": ["a.png"], "bbox_mode": "manual"})", "sprite s: a manual box needs bbox"},
        {R"({"name": "s", "frames": [{"pixels": [0]}]})", "sprite s: frames given as pixels need width and height"},
        {R"({"name": "s", "frames": [7]})", "every sprite frame is a PNG file name or an object with pixels"},
    };
    for (const auto& c : cases) {
        gamedata::GameDescription game;
        std::string error;
        // The sprite is wrapped into a whole description here, so a case holds only the object
        // itself. Parsing has to fail by itself, as nothing is loaded.
        EXPECT_FALSE(gamedata::ParseGameDescription(std::string(R"({"sprites": [)") + c.sprite + "]}", &game, &error))
            << c.sprite;
        // The full text is compared, so rewording a message in the parser means changing it here
        // too.
        EXPECT_EQ(error, c.message) << c.sprite;
    }
}

}  // namespace sprite_writer_test
