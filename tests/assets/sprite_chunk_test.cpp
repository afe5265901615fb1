// The SPRT chunk: slots, names, the legacy and versioned record layouts, and
// records whose offsets or counts do not fit the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/assets/vector_sprite.h"
#include "runner/core/console.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "tests/support/capturing_console.h"
#include "tests/support/chunk_file.h"
#include "tests/support/runner_fixture.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/vector_block_writer.h"

namespace sprite_chunk_test {

// The SPRT chunk's file, with the record pieces the tests use.
class SprtFile : public ChunkFile {
public:
    // An 8 x 8 texture-page entry whose x tells it apart.
    uint32_t Entry(int16_t x) { return ChunkFile::Entry({x, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0, 0}); }
    // The header words 0-13 of a 16 x 8 record with origin (3, 4).
    uint32_t Header(const std::string& name)
    {
        const uint32_t nameAt = Text(name);
        const uint32_t at = Word(nameAt);
        for (uint32_t word : {16u, 8u, 1u, 14u, 7u, 0u, 1u, 0u, 1u, 0u, 1u, 3u, 4u}) Word(word);
        return at;
    }
    bool Load() const { return Sprite_Load(View()); }
};

class SpriteChunk : public test_support::RunnerTest {
protected:
    void TearDown() override { Sprite_FreeAll(); }
};

TEST_F(SpriteChunk, EmptySlotsStayEmptyAndTheLaterOfTwoNamesWins)
{
    SprtFile file;
    const std::vector<uint32_t> slots = file.Slots(3);
    const uint32_t entry = file.Entry(5);
    for (const uint32_t slot : {slots[0], slots[2]}) {
        file.Patch(slot, file.Header("spr_twin"));
        file.Word(1);  // legacy: one frame
        file.Word(entry);
        file.Word(0);  // no masks
    }
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(Sprite_Count(), 3);
    EXPECT_TRUE(Sprite_Exists(0));
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_TRUE(Sprite_Exists(2));
    EXPECT_EQ(Sprite_Find("spr_twin"), 2);
    EXPECT_EQ(Sprite_Find("spr_none"), -1);
    EXPECT_STREQ(Sprite_GetName(0), "spr_twin");
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_STREQ(Sprite_GetName(-1), "<undefined>");
    EXPECT_EQ(Sprite_CountExisting(), 2);

    const CSprite* sprite = Sprite_Get(2);
    EXPECT_EQ(sprite->index, 2);
    EXPECT_EQ(sprite->width, 16);
    EXPECT_EQ(sprite->bboxRight, 14.0f);
    EXPECT_EQ(sprite->bboxBottom, 7.0f);
    EXPECT_EQ(sprite->xOrigin, 3);
    EXPECT_TRUE(sprite->fromGameData);
    EXPECT_EQ(sprite->GetFrameEntry(0)->x, 5);
    EXPECT_EQ(sprite->cullRadius, 14);  // ceil(sqrt(13^2 + 4^2))

    // Deleting a sprite frees its name for the next one.
    Sprite_Delete(2);
    EXPECT_EQ(Sprite_Find("spr_twin"), -1);
}

TEST_F(SpriteChunk, EveryLayoutFindsItsFramesAndMasks)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> afterHeader;  // word 14 onwards, up to the frame count
        int32_t kind;
        float speed;
    } cases[] = {
        {"legacy", {2}, SPRITE_KIND_BITMAP, 30.0f},
        {"legacy with the count in word 15", {0, 2}, SPRITE_KIND_BITMAP, 30.0f},
        {"version 1", {0xFFFFFFFFu, 1, 0, 0x41200000u /* 10.0 */, 1, 2}, SPRITE_KIND_BITMAP, 10.0f},
        {"version 2", {0xFFFFFFFFu, 2, 0, 0x41200000u, 1, 0, 2}, SPRITE_KIND_BITMAP, 10.0f},
        {"version 3", {0xFFFFFFFFu, 3, 0, 0x41200000u, 1, 0, 0, 2}, SPRITE_KIND_BITMAP, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SprtFile file;
        const uint32_t slot = file.Slots(1)[0];
        const uint32_t first = file.Entry(11), second = file.Entry(22);
        file.Patch(slot, file.Header(c.name));
        for (const uint32_t word : c.afterHeader) file.Word(word);
        file.Word(first);
        file.Word(second);
        file.Word(1);  // one 16 x 8 mask: 2 bytes a row
        for (int row = 0; row < 8; ++row) file.Bytes({static_cast<uint8_t>(row), 0xFF});
        ASSERT_TRUE(file.Load());
        const CSprite* sprite = Sprite_Get(0);
        EXPECT_EQ(sprite->kind, c.kind);
        EXPECT_EQ(sprite->playbackSpeed, c.speed);
        ASSERT_EQ(sprite->frameCount, 2);
        EXPECT_EQ(sprite->GetFrameEntry(0)->x, 11);
        EXPECT_EQ(sprite->GetFrameEntry(-1)->x, 22);
        // One mask for two frames: both collide with it.
        EXPECT_FALSE(sprite->separateMasks);
        EXPECT_EQ(sprite->GetMask(1)[2 * 5], 5);
        Sprite_FreeAll();
    }
}

TEST_F(SpriteChunk, NineSliceBordersAreReadWithTheirSwitch)
{
    SprtFile file;
    const uint32_t slot = file.Slots(1)[0];
    const uint32_t entry = file.Entry(1);
    const uint32_t slices = file.Here();
    for (const uint32_t word : {6u, 5u, 4u, 3u, 1u, 1u, 2u, 0u, 4u, 7u}) file.Word(word);  // borders, on, modes
    file.Patch(slot, file.Header("spr_sliced"));
    for (const uint32_t word : {0xFFFFFFFFu, 3u, 0u, 0x41200000u, 1u, 0u, slices, 1u, entry, 0u}) file.Word(word);
    test_support::CapturingConsole console;
    tagIConsole* const saved = g_DebugConsole;
    g_DebugConsole = &console;
    const bool loaded = file.Load();
    g_DebugConsole = saved;
    ASSERT_TRUE(loaded);
    const CSprite* sprite = Sprite_Get(0);
    ASSERT_NE(sprite->nineSlice, nullptr);
    EXPECT_TRUE(sprite->NineSliceOn());
    EXPECT_EQ(sprite->nineSlice->left, 6);
    EXPECT_EQ(sprite->nineSlice->top, 5);
    EXPECT_EQ(sprite->nineSlice->right, 4);
    EXPECT_EQ(sprite->nineSlice->bottom, 3);
    // The modes are the file's, an unknown one included, without a line about it.
    const int32_t modes[5] = {1, 2, 0, 4, 7};
    EXPECT_TRUE(std::equal(modes, modes + 5, sprite->nineSlice->tilemode));
    EXPECT_EQ(console.text.find("Invalid mode"), std::string::npos);
}

TEST_F(SpriteChunk, RecordsThatDoNotFitTheFileFailTheLoad)
{
    struct Case {
        const char* name;
        // Words after the header's word 13, then what to break.
        std::vector<uint32_t> afterHeader;
        int32_t corruptEntry;  // 0: sound entries; 1: an entry past the end; 2: an odd offset
    } cases[] = {
        {"frame count past the end", {0x40000000u}, 0},
        {"mask count past the end", {1, 0, 0x10000000u}, 0},
        {"masks one byte short", {1, 0, 1}, 0},
        {"entry outside the file", {1, 0, 0}, 1},
        {"entry at an odd offset", {1, 0, 0}, 2},
        {"header cut short", {}, 0},
        {"versioned header cut short", {0xFFFFFFFFu, 3, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SprtFile file;
        const uint32_t slot = file.Slots(1)[0];
        const uint32_t entry = file.Entry(1);
        file.Patch(slot, file.Header("spr_bad"));
        uint32_t entryWord = 0;
        for (size_t i = 0; i < c.afterHeader.size(); ++i) {
            const uint32_t at = file.Word(c.afterHeader[i]);
            if (i == 1) entryWord = at;
        }
        if (entryWord != 0) file.Patch(entryWord, c.corruptEntry == 1 ? 0x7FFFFFF0u : entry + (c.corruptEntry == 2));
        // 15 bytes of a 16-byte mask (the case with one mask).
        if (std::string(c.name) == "masks one byte short") file.Raw().resize(file.Raw().size() + 15);
        EXPECT_FALSE(file.Load());
        EXPECT_EQ(Sprite_Count(), 0);
    }
    // A count larger than the chunk fails before any record is read.
    SprtFile huge;
    huge.Word(1000);
    EXPECT_FALSE(huge.Load());
}

TEST_F(SpriteChunk, VectorRecordsReadTheirArtAndRefuseDamagedBlocks)
{
    // Two frames of one 12 x 10 triangle; the bitmap item of format 8 and
    // above names entry 0 of the record's list.
    gamedata::VectorArtDescription art;
    art.bounds[1] = 12.0f;
    art.bounds[3] = 10.0f;
    gamedata::VectorMeshDescription mesh;
    mesh.fillStyle = 0;
    mesh.fillVertices = {0, 0, 240, 0, 0, 200};
    mesh.fillTriangles = {0, 1, 2};
    gamedata::VectorSubshapeDescription sub;
    sub.fills.resize(1);
    sub.meshes = {mesh};
    gamedata::VectorItemDescription shape;
    shape.subshapes = {sub};
    gamedata::VectorItemDescription bitmap;
    bitmap.type = 2;
    bitmap.atlasEntry = 0;
    art.items = {shape, bitmap};
    gamedata::VectorFrameDescription frame;
    frame.objects.resize(1);
    art.frames = {frame, frame};
    struct Case {
        const char* name;
        uint32_t format;
        // 0 none, 1 a triangle index past its vertices, 2 an entry outside the file, 3 masks of
        // 524288 x 65536 pixels, whose 32-bit byte count wraps to 0
        int32_t damage;
    } cases[] = {{"format 6", 6, 0},
                 {"format 8 with entries", 8, 0},
                 {"bad mesh index", 6, 1},
                 {"bad entry", 8, 2},
                 {"mask too large", 6, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gamedata::VectorArtDescription written = art;
        written.version = c.format;
        if (c.damage == 1) written.items[0].subshapes[0].meshes[0].fillTriangles[2] = 3;
        if (c.damage == 3) {
            written.maskWidth = 524288;
            written.maskHeight = 65536;
            written.masks = {{0xFF, 0xFF}, {0xFF}};
        }
        SprtFile file;
        const uint32_t slot = file.Slots(1)[0];
        const uint32_t entry = file.Entry(11);
        file.Patch(slot, file.Header("spr_vector"));
        for (const uint32_t word : {0xFFFFFFFFu, 1u, 1u, 0x41200000u, 0u, c.format}) file.Word(word);
        if (c.format >= 8) {
            file.Word(2);
            file.Word(c.damage == 2 ? 0x7FFFFFF0u : entry);
            file.Word(0);
        }
        const std::vector<uint8_t> block = gamedata::WriteVectorBlock(written);
        file.Raw().insert(file.Raw().end(), block.begin(), block.end());
        if (c.damage != 0) {
            EXPECT_FALSE(file.Load());
            continue;
        }
        ASSERT_TRUE(file.Load());
        const CSprite* sprite = Sprite_Get(0);
        EXPECT_EQ(sprite->kind, SPRITE_KIND_VECTOR);
        EXPECT_EQ(sprite->frameCount, 2);
        EXPECT_EQ(sprite->width, 12);
        EXPECT_EQ(sprite->GetFrameEntry(0), nullptr);
        ASSERT_NE(sprite->vectorArt, nullptr);
        // A precise game-data sprite takes the timeline's box (the record says 14).
        EXPECT_EQ(sprite->xOrigin, 3);
        EXPECT_FLOAT_EQ(sprite->bboxRight, 12.0f);
        if (c.format >= 8) {
            ASSERT_EQ(sprite->vectorArt->entries.size(), 2u);
            EXPECT_EQ(sprite->vectorArt->entries[0]->x, 11);
            EXPECT_EQ(sprite->vectorArt->entries[1], nullptr);
            EXPECT_EQ(sprite->vectorArt->items[1].bitmap.atlasEntry, 0);
        }
        Sprite_FreeAll();
    }
}

}  // namespace sprite_chunk_test
