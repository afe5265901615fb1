// The collision queries against a tilemap element of the room: every shape
// finds the cells that draw a tile and misses the empty ones.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "runner/assets/background.h"
#include "runner/assets/sprite.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/profile_marks.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/script/link_record.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace tilemap_collision_test {

// What the collision functions answer when the shape touches nothing; a hit answers with the
// element id of the map.
constexpr double kNoOne = -4.0;
// A list whose first entry is already null. The link record takes it both as its variable names
// and as its builtin references, as this game has neither.
OVCVarRow* g_tilemapCollisionNoRows[] = {nullptr};

// A 4 x 2 map of 16-pixel tiles at (100, 50) on a layer offset by (4, 2):
// row 0 holds tiles in columns 0 and 3 (the second mirrored), row 1 a tile
// whose only frame draws nothing and one masked off by the map's mask.
class TilemapCollision : public test_support::RunnerTest {
protected:
    // The sprite comes first because the object description and the tileset both refer to it by
    // index, and the room comes before the layer and map that are placed in it.
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        Sprite_FreeAll();
        const int32_t sprite = test_support::AddBoxSprite();
        m_record.varNames = g_tilemapCollisionNoRows;
        m_record.builtinRefs = g_tilemapCollisionNoRows;
        g_pLinkRecord = &m_record;
        gamedata::GameDescription game;
        gamedata::ObjectDescription object;
        object.name = "obj_box";
        object.sprite = sprite;
        game.objects.push_back(object);
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        Object_BuildEventLists();
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();

        // Five tiles, 0 to 4, with one frame each, so m_frames needs exactly five entries. Raising
        // tileCount or framesPerTile means lengthening that array too.
        auto* tileset = new CBackground();
        tileset->tileWidth = tileset->tileHeight = 16;
        tileset->tileColumns = 1;
        tileset->framesPerTile = 1;
        tileset->tileCount = 5;
        tileset->collisionSprite = sprite;
        // The tileset points into the fixture, so the array has to stay alive until TearDown has
        // cleared the backgrounds.
        tileset->tileFrames = m_frames;
        // The index it gets is not kept: the map below names tileset 0, so this has to be the
        // first background added.
        Background_Add(tileset, "ts_solid");

        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        CLayer* layer = Room_CreateLayer(m_room.get(), 0, "Walls");
        // The layer's offset adds to the map's own position: 100 + 4 and 50 + 2 put the first
        // cell's corner at (104, 52). A point at x 102 is therefore right of map->x and still
        // outside the map.
        layer->xoffset = 4.0f;
        layer->yoffset = 2.0f;
        auto* map = static_cast<CLayerTilemapElement*>(LayerPool_TakeElement(LAYER_ELEMENT_TILEMAP));
        map->tileset_index = 0;
        map->x = 100.0f;
        map->y = 50.0f;
        map->width = 4;
        map->height = 2;
        // Clearing bit 2 turns tile 4 into 0, an empty cell, while 1 and 3 do not use that bit and
        // keep their values. The mirror flag in bit 28 also survives the mask.
        map->data_mask = 0x7FFFFFFF & ~0x4u;
        // Cells row by row, four to a row. 0x10000001 is tile 1 with the mirror flag set; in the
        // second row, 3 is the tile that shows image 0 and 4 the one the mask removes.
        map->tiles = new uint32_t[8]{1, 0, 0, 0x10000001, 0, 3, 0, 4};
        // The id returned here is what a collision function must answer on a hit, so the tests
        // compare against it.
        m_map = Room_AddLayerElement(m_room.get(), layer, map, true);
        CollisionTree_Rebuild(true);
    }

    // The room and its instances go while the tileset and sprite that they refer to by index still
    // exist; the sprites go last, after the backgrounds and the game.
    void TearDown() override
    {
        test_support::FreeRoomAndInstances(m_room);
        Background_Clear();
        Builtin_FreeTable();
        Object_FreeEventLists();
        test_support::ReleaseGame();
        Sprite_FreeAll();
    }

    // Wraps the element id in a typed reference, the form in which a script hands a tilemap to the
    // collision functions. The id alone would be a plain number, which those functions could take
    // for something else.
    qwl::Value Map() const
    {
        RValue value;
        RValue_InitRefTyped(&value, REFTYPE_BACKGROUND, m_map);
        value.flags = 0;
        return qwl::Value(value);
    }

    // Brings both kinds of answer down to one number: the index of a reference, or the value of a
    // real. Any other kind gives -999, which matches no map id, no kNoOne and neither answer of
    // place_meeting, so an unexpected kind fails the comparison.
    static double Answer(const qwl::Value& result)
    {
        if (RValue_Kind(result.get()) == VALUE_REF) return RValue_RefIndex(result.get());
        return RValue_Kind(result.get()) == VALUE_REAL ? result.get()->real : -999.0;
    }

    // Tile 3 shows image 0: nothing.
    int32_t m_frames[5] = {0, 1, 2, 0, 4};
    // A member because g_pLinkRecord points at it for as long as the test runs.
    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
    int32_t m_map = -1;
};

// To follow a row, take (104, 52) off and divide by 16: the point (125, 75) gives column 1, row 1,
// which is tile 3 and draws nothing. The circle at (100, 48) reaches the first cell because its
// corner is about 5.7 pixels away, less than the radius of 6. The line at y 68 misses because 52 +
// 16 = 68 already belongs to the second row, whose first cell is empty.
TEST_F(TilemapCollision, EveryShapeFindsTheCellsThatDrawATile)
{
    // The map spans (104, 52) to (168, 84).
    struct Row {
        const char* what;
        const char* name;
        // Two numbers for a point, three for a circle and four for a rectangle, line or ellipse.
        std::vector<double> shape;  // the arguments before the tilemap
        std::vector<double> after;  // the arguments after it
        bool hit;
    } rows[] = {
        {"point in the first cell", "collision_point", {105, 53}, {0, 0}, true},
        {"point in an empty cell", "collision_point", {125, 53}, {0, 0}, false},
        {"point left of the map's own position", "collision_point", {102, 53}, {0, 0}, false},
        {"point in the mirrored tile", "collision_point", {167, 60}, {0, 0}, true},
        {"point in a tile that draws nothing", "collision_point", {125, 75}, {0, 0}, false},
        {"point in a tile the mask removes", "collision_point", {160, 75}, {0, 0}, false},
        {"point that is no number", "collision_point", {NAN, 53}, {0, 0}, false},
        {"point in no row", "collision_point", {105, NAN}, {0, 0}, false},
        {"rectangle over empty cells", "collision_rectangle", {121, 70, 150, 83}, {0, 0}, false},
        {"rectangle reaching the last cell", "collision_rectangle", {150, 40, 200, 53}, {0, 0}, true},
        // Its first column is the lowest int, as the processor converts it.
        {"rectangle that is no number", "collision_rectangle", {NAN, 53, NAN, 60}, {0, 0}, false},
        {"circle around the first cell", "collision_circle", {100, 48, 6}, {0, 0}, true},
        {"circle inside empty cells", "collision_circle", {128, 76, 4}, {0, 0}, false},
        {"line crossing the first cell", "collision_line", {90, 40, 110, 60}, {0, 0}, true},
        {"line below the map", "collision_line", {90, 90, 200, 90}, {0, 0}, false},
        {"ellipse over the mirrored tile", "collision_ellipse", {160, 52, 175, 60}, {0, 0}, true},
        // Without a mask the cell is sampled by whole room pixels, its edges included.
        {"ellipse whose right end touches the first cell", "collision_ellipse", {88, 52, 104, 68}, {0, 0}, true},
        {"line along the first cell's top edge", "collision_line", {90, 52, 110, 52}, {0, 0}, true},
        {"line along the first cell's bottom edge", "collision_line", {90, 68, 110, 68}, {0, 0}, false},
        {"vertical line down the first cell's left edge", "collision_line", {104, 40, 104, 60}, {0, 0}, true},
    };
    for (const Row& row : rows) {
        // The arguments are of a general type rather than double because the map's reference has
        // to stand between the numbers.
        std::vector<test_support::BuiltinArg> args(row.shape.begin(), row.shape.end());
        args.emplace_back(Map());
        args.insert(args.end(), row.after.begin(), row.after.end());
        EXPECT_EQ(Answer(test_support::CallBuiltin(row.name, nullptr, args)), row.hit ? m_map : kNoOne) << row.what;
    }
}

// At namespace scope because the hook that fills it is a lambda without captures, which can reach
// nothing local to the test.
std::vector<uint32_t> g_openedBlocks;

// The ellipse has its centre at (106, 54) and a radius of 6, so it overlaps the first cell and a
// tile's shape does get tested. The comparison with a one-element list also fails if the block is
// opened twice or another block is opened.
TEST_F(TilemapCollision, TheTileShapeTestsRunInsideThePreciseCollisionBlock)
{
    // The hooks are global, so they are saved here and put back before the results are checked.
    const ProfileMarkHooks saved = g_ProfileMarkHooks;
    g_openedBlocks.clear();
    g_ProfileMarkHooks.push = [](uint32_t kind, uint32_t id) {
        if (kind == PROFILE_KIND_BLOCK) g_openedBlocks.push_back(id);
    };
    g_ProfileMarkHooks.pop = [] {};
    // On for this single call, so that blocks opened elsewhere do not end up in the list.
    g_ProfilerActive = true;
    const double hit = Answer(test_support::CallBuiltin("collision_ellipse", nullptr, {100, 48, 112, 60, Map(), 0, 0}));
    g_ProfilerActive = false;
    g_ProfileMarkHooks = saved;
    EXPECT_EQ(hit, m_map);
    EXPECT_EQ(g_openedBlocks, std::vector<uint32_t>{PROFILE_BLOCK_PRECISE_COLLISION});
}

// The box is 16 pixels wide and high from its position. At (96, 40) it reaches past (104, 52) into
// the first cell; at (60, 40) it ends before x 104. At (150, 52) it reaches the mirrored tile,
// which begins at 152, and at (120, 70) it covers just the second row's tile that draws nothing.
TEST_F(TilemapCollision, AnInstanceMeetsTheTilesAtItsTrialPosition)
{
    CInstance* box = Command_CreateInstanceDepth(0, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    struct Row {
        double x, y;
        bool meets;
    } rows[] = {{96, 40, true}, {60, 40, false}, {150, 52, true}, {120, 70, false}};
    for (const Row& row : rows) {
        EXPECT_EQ(Answer(test_support::CallBuiltin("place_meeting", box, {row.x, row.y, Map()})), row.meets ? 1.0 : 0.0)
            << row.x << "," << row.y;
        EXPECT_EQ(box->i_x, 0.0f);  // put back after the test
    }
}

// A precise tileset: a 32 x 16 sprite holding two tile images side by side,
// whose second image is opaque in its left half (x 16-23) and transparent in
// its right half. A 3 x 1 map at (0, 200) on a layer of its own draws that
// image in cell 0, nothing in cell 1 and the image mirrored in cell 2.
class PreciseTilemapCollision : public TilemapCollision {
protected:
    void SetUp() override
    {
        // The base has to run first: it frees all sprites, which would take this one too, and it
        // makes the room the second map is added to.
        TilemapCollision::SetUp();
        // A mask row is 32 pixels in 4 bytes, so byte 2 of each row covers x 16 to 23. The other
        // bytes stay 0, transparent.
        for (int row = 0; row < 16; ++row) m_maskBits[row * 4 + 2] = 0xFF;
        auto* sprite = new CSprite();
        sprite->width = 32;
        sprite->height = 16;
        // The box edges are inclusive, hence 31 and 15 for a 32 x 16 sprite.
        sprite->bboxRight = 31.0f;
        sprite->bboxBottom = 15.0f;
        sprite->frameCount = 1;
        sprite->collisionKind = SPRITE_COLLISION_PRECISE;
        sprite->fileMaskData = m_maskBits;
        sprite->fileMaskCount = 1;
        const int32_t spriteIndex = Sprite_Add(sprite);

        auto* tileset = new CBackground();
        tileset->tileWidth = tileset->tileHeight = 16;
        // Two images to a row of the sprite, so image 1 starts at x 16, where the opaque half is.
        tileset->tileColumns = 2;
        tileset->framesPerTile = 1;
        tileset->tileCount = 2;
        tileset->collisionSprite = spriteIndex;
        tileset->tileFrames = m_preciseFrames;
        const int32_t tilesetIndex = Background_Add(tileset, "ts_precise");

        CLayer* layer = Room_CreateLayer(m_room.get(), 10, "Precise");
        auto* map = static_cast<CLayerTilemapElement*>(LayerPool_TakeElement(LAYER_ELEMENT_TILEMAP));
        map->tileset_index = tilesetIndex;
        map->x = 0.0f;
        map->y = 200.0f;
        map->width = 3;
        map->height = 1;
        map->data_mask = 0x7FFFFFFF;
        // In room pixels cell 0 is opaque from x 0 to 7. Cell 2 starts at 32 and is mirrored, so
        // its opaque half is the right one, x 40 to 47.
        map->tiles = new uint32_t[3]{1, 0, 0x10000001};
        m_preciseMap = Room_AddLayerElement(m_room.get(), layer, map, true);
    }

    qwl::Value PreciseMap() const
    {
        RValue value;
        RValue_InitRefTyped(&value, REFTYPE_BACKGROUND, m_preciseMap);
        value.flags = 0;
        return qwl::Value(value);
    }

    // Like m_preciseFrames, lent to an asset by pointer, so it has to outlive the sprite.
    uint8_t m_maskBits[4 * 16] = {};
    int32_t m_preciseFrames[2] = {0, 1};
    int32_t m_preciseMap = -1;
};

// The mirrored cell is read from its far side: x 44 is 12 into the cell, mirrored 15 - 12 = 3,
// which is sprite column 19 and opaque; x 35 becomes 12, column 28, transparent. A point samples
// the mask even with the precise argument at 0, whereas the rectangle from 10 to 14 hits by its
// cell alone until that argument is 1.
TEST_F(PreciseTilemapCollision, ATileHitsOnItsOpaquePixelsAndMissesOnItsTransparentOnes)
{
    struct Row {
        const char* what;
        const char* name;
        std::vector<double> shape;
        std::vector<double> after;  // precise, not-me
        bool hit;
    } rows[] = {
        {"point on the opaque half", "collision_point", {3, 205}, {0, 0}, true},
        {"point on the transparent half", "collision_point", {12, 205}, {0, 0}, false},
        {"point on the mirrored tile's opaque half", "collision_point", {44, 205}, {0, 0}, true},
        {"point on the mirrored tile's transparent half", "collision_point", {35, 205}, {0, 0}, false},
        {"precise rectangle over the transparent half", "collision_rectangle", {10, 202, 14, 206}, {1, 0}, false},
        {"the same rectangle by cells", "collision_rectangle", {10, 202, 14, 206}, {0, 0}, true},
        {"precise rectangle reaching the opaque half", "collision_rectangle", {6, 202, 10, 206}, {1, 0}, true},
        {"precise circle in the transparent half", "collision_circle", {12, 208, 2}, {1, 0}, false},
        {"precise circle in the opaque half", "collision_circle", {4, 208, 2}, {1, 0}, true},
        {"precise line down the transparent half", "collision_line", {12, 200, 12, 215}, {1, 0}, false},
        {"precise line down the opaque half", "collision_line", {4, 200, 4, 215}, {1, 0}, true},
        {"precise line across both halves", "collision_line", {0, 210, 15, 212}, {1, 0}, true},
    };
    for (const Row& row : rows) {
        std::vector<test_support::BuiltinArg> args(row.shape.begin(), row.shape.end());
        args.emplace_back(PreciseMap());
        args.insert(args.end(), row.after.begin(), row.after.end());
        EXPECT_EQ(Answer(test_support::CallBuiltin(row.name, nullptr, args)), row.hit ? m_preciseMap : kNoOne)
            << row.what;
    }
}

// place_meeting takes no precise argument and still goes by pixels. At x 24 the box covers 24 to
// 39, the rest of the empty cell and the mirrored tile's transparent half, so it misses; at x -12
// it ends at 3, within the first tile's opaque half.
TEST_F(PreciseTilemapCollision, AnInstanceMeetsOnlyTheOpaquePixels)
{
    CInstance* box = Command_CreateInstanceDepth(0, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    // The 16-pixel box over the first cell's transparent half and the empty
    // cell meets nothing; reaching an opaque half, of either tile, it meets the map.
    struct Row {
        double x, y;
        bool meets;
    } rows[] = {{8, 200, false}, {0, 200, true}, {-12, 200, true}, {24, 200, false}, {40, 200, true}};
    for (const Row& row : rows)
        EXPECT_EQ(Answer(test_support::CallBuiltin("place_meeting", box, {row.x, row.y, PreciseMap()})),
                  row.meets ? 1.0 : 0.0)
            << row.x << "," << row.y;
}

}  // namespace tilemap_collision_test
