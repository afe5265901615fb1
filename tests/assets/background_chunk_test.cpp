// The BGND chunk: empty slots, the version-1 and version-2 record layouts,
// records that do not fit the file, and the writer's records read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/assets/background.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/capturing_console.h"
#include "tests/support/chunk_file.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace background_chunk_test {

// The BGND chunk's file, with the record pieces the tests use.
class BgndFile : public ChunkFile {
public:
    // A 40 x 24 image's entry.
    uint32_t Entry() { return ChunkFile::Entry({2, 3, 40, 24, 0, 0, 40, 24, 40, 24, 0, 0}); }
    // The words up to the record version.
    uint32_t Record(const std::string& name, uint32_t entry, uint32_t version)
    {
        // The text goes in before the record's first word, because the record's words must lie
        // together. The returned offset is that of the name word, which a slot is patched to and
        // which one test overwrites.
        const uint32_t nameAt = Text(name);
        const uint32_t at = Word(nameAt);
        // The three words ahead of the entry are flags; the first test reads them back as
        // transparent, not smooth and preload. An entry of 0 means the record has no image.
        for (uint32_t word : {1u, 0u, 1u, entry, version}) Word(word);
        return at;
    }
    // The tile fields of version 2: 8 x 8 tiles, border 1, 4 columns, the
    // given frames per tile and tiles, collision sprite 3, 100 ms a frame.
    void TileFields(uint32_t framesPerTile, uint32_t tiles)
    {
        // These ten words continue the record, so the call must come straight after Record, with
        // nothing written between them. A frame table, if any, follows directly.
        for (uint32_t word : {8u, 8u, 1u, 1u, 4u, framesPerTile, tiles, 3u}) Word(word);
        Word(100000);
        Word(0);
    }
    bool Load() const { return Background_Load(View()); }
};

// Captures console output, so a test can look for the loader's messages, and empties the
// background table after each test, as that table is global and would otherwise carry over.
class BackgroundChunk : public test_support::RunnerTest {
protected:
    void SetUp() override { g_DebugConsole = &m_console; }
    void TearDown() override { Background_Clear(); }

    test_support::CapturingConsole m_console;
};

TEST_F(BackgroundChunk, VersionOneAndTwoRecordsAndAnEmptySlot)
{
    BgndFile file;
    // Three slots are reserved but only 0 and 2 are patched, which leaves slot 1 empty.
    const std::vector<uint32_t> slots = file.Slots(3);
    // Written before the record that names it, so its offset is known and its words do not split
    // the record.
    const uint32_t entry = file.Entry();
    file.Patch(slots[0], file.Record("bg_sky", entry, 1));
    file.Patch(slots[2], file.Record("ts_ground", 0, 2));
    file.TileFields(2, 3);
    // Three tiles of two frames, row by row: tile 0 shows 0, 0; tile 1 shows 1, 2; tile 2 shows 2,
    // 2.
    for (uint32_t tile : {0u, 0u, 1u, 2u, 2u, 2u}) file.Word(tile);
    ASSERT_TRUE(file.Load());

    // The count takes in the empty slot, so ids run from 0 to 2; 1 is empty and 3 is past the end,
    // and both give the same placeholder name.
    EXPECT_EQ(Background_Count(), 3);
    EXPECT_FALSE(Background_Exists(1));
    EXPECT_STREQ(Background_GetName(1), "<undefined>");
    EXPECT_STREQ(Background_GetName(3), "<undefined>");
    EXPECT_EQ(Background_Find("ts_ground"), 2);
    // The lookup is case-sensitive.
    EXPECT_EQ(Background_Find("TS_GROUND"), -1);
    std::vector<int32_t> ids;
    Background_GetIds(&ids);
    // Ids are slot positions: the empty slot is left out, but the record after it keeps id 2.
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2}));

    // Version 1: the entry gives the size, the tile fields stay empty.
    const CBackground* sky = Background_Get(0);
    EXPECT_EQ(sky->width, 40);
    EXPECT_EQ(sky->height, 24);
    EXPECT_TRUE(sky->transparent);
    EXPECT_FALSE(sky->smooth);
    EXPECT_TRUE(sky->preload);
    EXPECT_EQ(sky->pageEntry->x, 2);
    EXPECT_EQ(sky->tileWidth, 0);
    EXPECT_EQ(sky->tileCount, 0);
    // No collision sprite is -1 rather than 0, since 0 is a usable sprite id, as the writer's
    // tileset below shows.
    EXPECT_EQ(sky->collisionSprite, -1);
    EXPECT_EQ(sky->tileFrames, nullptr);

    // Version 2: no entry (size 0), the tile grid and its frame table.
    const CBackground* ground = Background_Get(2);
    EXPECT_EQ(ground->width, 0);
    EXPECT_EQ(ground->pageEntry, nullptr);
    EXPECT_EQ(ground->tileWidth, 8);
    EXPECT_EQ(ground->tileHSep, 1);
    EXPECT_EQ(ground->tileColumns, 4);
    EXPECT_EQ(ground->framesPerTile, 2);
    EXPECT_EQ(ground->tileCount, 3);
    EXPECT_EQ(ground->collisionSprite, 3);
    EXPECT_EQ(ground->frameLength, 100000);
    // The arguments are tile, then frame. With two frames per tile, (1, 0) is table entry 1 * 2 +
    // 0 = 2, holding 1, and (1, 1) is entry 3, holding 2. Frame 3 wraps to 3 % 2 = 1 and so gives
    // 2 again.
    EXPECT_EQ(ground->FrameTile(1, 0), 1);
    EXPECT_EQ(ground->FrameTile(1, 1), 2);
    EXPECT_EQ(ground->FrameTile(1, 3), 2);  // frames past the row wrap
    EXPECT_EQ(ground->FrameTile(3, 0), 0);  // no such tile: nothing
}

TEST_F(BackgroundChunk, RecordsThatDoNotFitTheFileFailTheLoad)
{
    // The builders are plain function pointers, so the lambdas must capture nothing; all they need
    // comes through the BgndFile argument.
    struct Case {
        const char* what;
        void (*build)(BgndFile&);
        const char* message;
    } cases[] = {
        {"a count larger than the chunk", [](BgndFile& f) { f.Word(1000); }, "The BGND chunk's count does not fit"},
        {"a record offset past the end",
         [](BgndFile& f) {
             const std::vector<uint32_t> slots = f.Slots(1);
             // The test file is far shorter than 4000 bytes, so the slot points past its end.
             f.Patch(slots[0], 4000);
         },
         "runs past the end of the file"},
        {"an entry outside the file",
         [](BgndFile& f) {
             const std::vector<uint32_t> slots = f.Slots(1);
             f.Patch(slots[0], f.Record("bg", 90000, 1));
         },
         "names a texture-page entry outside the file"},
        {"a frame table longer than the file",
         [](BgndFile& f) {
             const std::vector<uint32_t> slots = f.Slots(1);
             f.Patch(slots[0], f.Record("ts", 0, 2));
             // The fields promise 1000 * 4 = 4000 table entries, but none is written. The message
             // must quote both numbers.
             f.TileFields(4, 1000);
         },
         "has a tile frame table (1000 tiles of 4 frames) that does not fit the file"},
        {"a negative tile count",
         [](BgndFile& f) {
             const std::vector<uint32_t> slots = f.Slots(1);
             f.Patch(slots[0], f.Record("ts", 0, 2));
             // As a signed 32-bit number this is -1, which must be refused rather than taken as an
             // empty table.
             f.TileFields(1, 0xFFFFFFFFu);
         },
         "that does not fit the file"},
        {"tile fields cut off",
         [](BgndFile& f) {
             const std::vector<uint32_t> slots = f.Slots(1);
             f.Patch(slots[0], f.Record("ts", 0, 2));
             // Only the first of the ten tile words is present, so the file ends inside the
             // version-2 record.
             f.Word(8);
         },
         "runs past the end of the file"},
        {"a name outside the file",
         [](BgndFile& f) {
             const std::vector<uint32_t> slots = f.Slots(1);
             const uint32_t at = f.Record("bg", 0, 1);
             f.Patch(slots[0], at);
             // The record is built whole, then its first word, the name's offset, is replaced; the
             // name is thus the only fault in it.
             f.Patch(at, 70000);
         },
         "names a text outside the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so a message left by an earlier one cannot satisfy the search
        // below.
        m_console.text.clear();
        BgndFile file;
        c.build(file);
        EXPECT_FALSE(file.Load());
        EXPECT_NE(m_console.text.find(c.message), std::string::npos) << m_console.text;
        // A failed load must leave no backgrounds behind, not even part of a table.
        EXPECT_EQ(Background_Count(), 0);
    }
}

// Takes descriptions through the writer and a load of the whole game, so the writer's record
// layout and the loader's are checked against each other.
TEST_F(BackgroundChunk, TheWritersTilesetsReadBack)
{
    gamedata::GameDescription game;
    gamedata::BackgroundDescription tileset;
    tileset.name = "ts_walls";
    tileset.width = 20;
    tileset.height = 10;
    // One value per pixel: 20 * 10 = 200.
    tileset.pixels.assign(200, 0xFF336699u);
    tileset.tileWidth = 8;
    tileset.tileHeight = 8;
    tileset.tileBorderX = 1;
    tileset.tileBorderY = 1;
    tileset.tileColumns = 2;
    tileset.framesPerTile = 2;
    tileset.tileCount = 2;
    tileset.collisionSprite = 0;
    tileset.frameLength = 250000;
    // Must hold tileCount * framesPerTile = 4 entries: tile 0 shows 0, 0 and tile 1 shows 1, 0.
    tileset.frames = {0, 0, 1, 0};
    game.backgrounds.push_back(tileset);
    // Adds an empty optional, which the writer turns into an empty slot with id 1.
    game.backgrounds.emplace_back();
    gamedata::BackgroundDescription plain;
    plain.name = "bg_plain";
    plain.width = plain.height = 4;
    plain.pixels.assign(16, 0xFFFFFFFFu);
    // A version-1 record carries no tile fields, so the tile count and collision sprite checked
    // below are the loader's defaults.
    plain.recordVersion = 1;
    plain.smooth = true;
    game.backgrounds.push_back(plain);
    ASSERT_TRUE(test_support::LoadWriterGame(game));

    ASSERT_EQ(Background_Count(), 3);
    const CBackground* walls = Background_Get(Background_Find("ts_walls"));
    ASSERT_NE(walls, nullptr);
    EXPECT_EQ(walls->width, 20);
    EXPECT_EQ(walls->height, 10);
    EXPECT_EQ(walls->pageEntry->cropWidth, 20);
    EXPECT_EQ(walls->tileVSep, 1);
    EXPECT_EQ(walls->tileColumns, 2);
    EXPECT_EQ(walls->tileCount, 2);
    // Sprite 0 must come back as 0 and not be mistaken for "none".
    EXPECT_EQ(walls->collisionSprite, 0);
    EXPECT_EQ(walls->frameLength, 250000);
    EXPECT_EQ(walls->FrameTile(1, 0), 1);
    EXPECT_EQ(walls->FrameTile(1, 1), 0);
    EXPECT_FALSE(Background_Exists(1));
    const CBackground* bg = Background_Get(2);
    EXPECT_TRUE(bg->smooth);
    EXPECT_EQ(bg->width, 4);
    EXPECT_EQ(bg->tileCount, 0);
    EXPECT_EQ(bg->collisionSprite, -1);
    // walls and bg must not be read after this call.
    GameData_Release();
    // The records pointed into the released data; the table went with it.
    EXPECT_EQ(Background_Count(), 0);
}

TEST_F(BackgroundChunk, TheJsonDescriptionNamesEveryTilesetField)
{
    gamedata::GameDescription game;
    std::string error;
    // The null element stands for an empty slot. Width and height differ, as do the two borders,
    // so a key read into the wrong axis fails a check below.
    ASSERT_TRUE(gamedata::ParseGameDescription(
        R"({"backgrounds": [null, {"name": "ts", "file": "tiles.png", "trimmed": true, "version": 2,
            "tile_width": 16, "tile_height": 12, "tile_border_x": 2, "tile_border_y": 3, "tile_columns": 5,
            "frames_per_tile": 2, "tile_count": 3, "collision_sprite": 4, "frame_length": 500000,
            "frames": [0, 0, 1, 2, 2, 2], "smooth": true}]})",
        &game, &error))
        << error;
    // Stops the test if the count is wrong, as the lines below index both elements.
    ASSERT_EQ(game.backgrounds.size(), 2u);
    EXPECT_FALSE(game.backgrounds[0].has_value());
    const gamedata::BackgroundDescription& ts = *game.backgrounds[1];
    EXPECT_EQ(ts.file, "tiles.png");
    EXPECT_TRUE(ts.trimmed);
    EXPECT_TRUE(ts.smooth);
    EXPECT_EQ(ts.tileWidth, 16);
    EXPECT_EQ(ts.tileHeight, 12);
    EXPECT_EQ(ts.tileBorderX, 2);
    EXPECT_EQ(ts.tileBorderY, 3);
    EXPECT_EQ(ts.tileColumns, 5);
    EXPECT_EQ(ts.framesPerTile, 2);
    EXPECT_EQ(ts.tileCount, 3);
    EXPECT_EQ(ts.collisionSprite, 4);
    EXPECT_EQ(ts.frameLength, 500000);
    EXPECT_EQ(ts.frames, (std::vector<int32_t>{0, 0, 1, 2, 2, 2}));
    // A misspelt key must fail the parse and be named in the error; ignoring it would leave a
    // field at its default with no sign of why.
    EXPECT_FALSE(
        gamedata::ParseGameDescription(R"({"backgrounds": [{"name": "a", "file": "b", "colums": 2}]})", &game, &error));
    EXPECT_NE(error.find("unknown key \"colums\""), std::string::npos);
}

}  // namespace background_chunk_test
