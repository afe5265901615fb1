// The collision queries against a tilemap element of the room: every shape
// finds the cells that draw a tile and misses the empty ones.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runner/core/error_settings.h"
#include "runner/draw/background.h"
#include "runner/draw/sprite.h"
#include "runner/instance/collision_tree.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/object_def.h"
#include "runner/instance/object_event_lists.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/script/compiled_code.h"
#include "runner/script/link_record.h"
#include "runner/shell/function_lists.h"
#include "runner/shell/game_data.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace tilemap_collision_test {

// Builds a room with a single tilemap by hand and checks what the runner's collision built-ins
// find in it. SetUp ties the pieces together by index: the box sprite goes into both the object
// and the tileset, and the map names its tileset by number. The tests call built-ins by name with
// the handle from Map and compare the number that Answer draws from the result. A shape query is
// expected to give the map's element id or -4, place_meeting 1 or 0.
constexpr double kNoOne = -4.0;
OVCVarRow* g_tilemapCollisionNoRows[] = {nullptr};

// A 4 x 2 map of 16-pixel tiles at (100, 50) on a layer offset by (4, 2):
// row 0 holds tiles in columns 0 and 3 (the second mirrored), row 1 a tile
// whose only frame draws nothing and one masked off by the map's mask.
class TilemapCollision : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        Sprite_FreeAll();
        // The sprite comes first because its index is written into the object description and
        // later into the tileset as its collision sprite.
        const int32_t sprite = test_support::AddBoxSprite();
        m_record.varNames = g_tilemapCollisionNoRows;
        m_record.builtinRefs = g_tilemapCollisionNoRows;
        // This global points into the fixture, so TearDown clears it before m_record goes away.
        g_pLinkRecord = &m_record;
        gamedata::GameDescription game;
        gamedata::ObjectDescription object;
        object.name = "obj_box";
        object.sprite = sprite;
        game.objects.push_back(object);
        // A failure here ends SetUp and skips the test body, but TearDown still runs, with m_room
        // still null.
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        Object_BuildEventLists();
        Builtin_FreeTable();
        Function_Game_Register();

        auto* tileset = new CBackground();
        tileset->tileWidth = tileset->tileHeight = 16;
        tileset->tileColumns = 1;
        tileset->framesPerTile = 1;
        tileset->tileCount = 5;
        tileset->collisionSprite = sprite;
        // With one frame per tile, a tile's number is its index in this array: tile 3 reads entry
        // 3, which is 0.
        tileset->tileFrames = m_frames;
        Background_Add(tileset, "ts_solid");

        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        CLayer* layer = Room_CreateLayer(m_room.get(), 0, "Walls");
        layer->xoffset = 4.0f;
        layer->yoffset = 2.0f;
        auto* map = static_cast<CLayerTilemapElement*>(LayerPool_TakeElement(LAYER_ELEMENT_TILEMAP));
        // Index 0 relies on ts_solid being the first background added.
        map->tileset_index = 0;
        map->x = 100.0f;
        map->y = 50.0f;
        map->width = 4;
        map->height = 2;
        // The mask drops bits 31 and 2, so the last tile, 4, becomes 0 and counts as empty, while
        // tile 3 and the mirror bit 0x10000000 come through.
        map->data_mask = 0x7FFFFFFF & ~0x4u;
        // Cells run row by row, width times height of them: index 3 is column 3 of row 0, index 5
        // is column 1 of row 1.
        map->tiles = new uint32_t[8]{1, 0, 0, 0x10000001, 0, 3, 0, 4};
        m_map = Room_AddLayerElement(m_room.get(), layer, map, true);
        // Comes last, so the rebuild happens with the finished map already in the room.
        CollisionTree_Rebuild(true);
    }

    void TearDown() override
    {
        test_support::FreeRoomAndInstances(m_room);
        g_RunRoom = nullptr;
        delete g_CollisionTree;
        g_CollisionTree = nullptr;
        Background_Clear();
        Builtin_FreeTable();
        Object_FreeEventLists();
        Object_FreeAll();
        GameData_Release();
        Sprite_FreeAll();
        g_pLinkRecord = nullptr;
    }

    qwl::Value Map() const
    {
        RValue value;
        RValue_InitRefTyped(&value, REFTYPE_BACKGROUND, m_map);
        value.flags = 0;
        return qwl::Value(value);
    }

    // Reduces a result to one number: a reference gives its index, a real its value. Any other
    // kind gives -999, which no row expects, so a result of the wrong kind fails the comparison.
    static double Answer(const qwl::Value& result)
    {
        if (RValue_Kind(result.get()) == VALUE_REF) return RValue_RefIndex(result.get());
        return RValue_Kind(result.get()) == VALUE_REAL ? result.get()->real : -999.0;
    }

    // Tile 3 shows image 0: nothing.
    int32_t m_frames[5] = {0, 1, 2, 0, 4};
    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
    int32_t m_map = -1;
};

// A point's cell is (x - 104) / 16 and (y - 52) / 16, rounded down: (125, 75) falls in column 1 of
// row 1, tile 3. The point (102, 53) is right of the map's own x of 100 and misses only if the
// layer offset is counted. The circle at (100, 48) is about 5.7 from the corner (104, 52), just
// within its radius of 6.
TEST_F(TilemapCollision, EveryShapeFindsTheCellsThatDrawATile)
{
    // The map spans (104, 52) to (168, 84).
    struct Row {
        const char* what;
        const char* name;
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
        {"rectangle over empty cells", "collision_rectangle", {121, 70, 150, 83}, {0, 0}, false},
        {"rectangle reaching the last cell", "collision_rectangle", {150, 40, 200, 53}, {0, 0}, true},
        {"circle around the first cell", "collision_circle", {100, 48, 6}, {0, 0}, true},
        {"circle inside empty cells", "collision_circle", {128, 76, 4}, {0, 0}, false},
        {"line crossing the first cell", "collision_line", {90, 40, 110, 60}, {0, 0}, true},
        {"line below the map", "collision_line", {90, 90, 200, 90}, {0, 0}, false},
        {"ellipse over the mirrored tile", "collision_ellipse", {160, 52, 175, 60}, {0, 0}, true},
    };
    for (const Row& row : rows) {
        std::vector<test_support::BuiltinArg> args(row.shape.begin(), row.shape.end());
        // The shapes take two to four numbers, so the tilemap's place in the argument list shifts
        // with them.
        args.emplace_back(Map());
        args.insert(args.end(), row.after.begin(), row.after.end());
        EXPECT_EQ(Answer(test_support::CallBuiltin(row.name, nullptr, args)), row.hit ? m_map : kNoOne) << row.what;
    }
}

TEST_F(TilemapCollision, AnInstanceMeetsTheTilesAtItsTrialPosition)
{
    CInstance* box = Command_CreateInstanceDepth(0, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    struct Row {
        double x, y;
        bool meets;
    } rows[] = {{96, 40, true}, {60, 40, false}, {150, 52, true}, {120, 70, false}};
    // The last trial position lies in the cell of tile 3, below row 0, which ends at y 84 - 16 =
    // 68.
    for (const Row& row : rows) {
        EXPECT_EQ(Answer(test_support::CallBuiltin("place_meeting", box, {row.x, row.y, Map()})), row.meets ? 1.0 : 0.0)
            << row.x << "," << row.y;
        EXPECT_EQ(box->i_x, 0.0f);  // put back after the test
    }
}

}  // namespace tilemap_collision_test
