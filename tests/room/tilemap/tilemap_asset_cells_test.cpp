// A tilemap of a room that is not being played, reached with
// layer_set_target_room: its cells come packed in the game data, and the
// cell built-ins and the collision tests see the cells they describe, while
// writes land in the room asset and never in the game data.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runner/assets/background.h"
#include "runner/assets/sprite.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/conversions.h"
#include "runner/gamedata/game_data.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace tilemap_asset_cells_test {

using test_support::BuiltinArg;
using test_support::CallBuiltin;

// Room 1 holds a 4 x 2 map of 16-pixel tiles at (0, 0); room 0 is played.
const std::vector<uint32_t> kCells = {5, 5, 5, 0,  //
                                      0, 2, 0, 7};

// The map is written into game data and loaded back, so the element starts out with packed cells.
// Room 1 is then made the target of the layer built-ins. The fixture keeps both the address of the
// packed bytes and a copy of them, which lets a test prove that a write left them alone.
class TilemapAssetCells : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        Sprite_FreeAll();
        const int32_t sprite = test_support::AddBoxSprite();
        gamedata::GameDescription game;
        gamedata::RoomDescription here;
        here.name = "rm_here";
        gamedata::RoomDescription there;
        there.name = "rm_there";
        there.recordVersion = 2;
        gamedata::RoomLayerDescription tiles;
        tiles.name = "Tiles";
        tiles.id = 3;
        tiles.type = gamedata::ROOM_LAYER_TILEMAP;
        tiles.tileset = 0;
        tiles.tilemapWidth = 4;
        tiles.tilemapHeight = 2;
        tiles.cells = kCells;
        there.layers = {tiles};
        game.rooms = {here, there};
        // Loading builds the rooms from the description. The map names tileset 0, which is only
        // added below.
        ASSERT_TRUE(test_support::LoadWriterGame(game));

        auto* tileset = new CBackground();
        tileset->tileWidth = tileset->tileHeight = 16;
        tileset->tileColumns = 1;
        tileset->framesPerTile = 1;
        tileset->tileCount = 8;
        // The box sprite gives the tiles the shape that the collision tests meet.
        tileset->collisionSprite = sprite;
        tileset->tileFrames = m_frames;
        Background_Add(tileset, "ts_solid");

        const CLayer* layer = Room_GetLayerById(Room_Get(1), 3);
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->firstElement, nullptr);
        m_map = layer->firstElement->id;
        m_element = static_cast<CLayerTilemapElement*>(layer->firstElement);
        // The write test means something only if the cells still lie inside the game data at this
        // point.
        ASSERT_TRUE(GameData_Contains(m_element->tiles));
        m_packedAt = reinterpret_cast<const uint8_t*>(m_element->tiles);
        m_packed.assign(m_packedAt, m_packedAt + m_element->packedBytes);
        // Comes last: from here on the layer built-ins look in room 1 instead of the room being
        // played.
        CallBuiltin("layer_set_target_room", nullptr, {1});
    }

    void TearDown() override
    {
        CallBuiltin("layer_reset_target_room", nullptr, {});
        // Rooms are freed before the game is released because their tilemap elements can point
        // into its data.
        Room_FreeLive();
        Room_FreeAll();
        Background_Clear();
        test_support::ReleaseGame();
        Sprite_FreeAll();
    }

    // Builds the map id as a typed reference, the form in which layer_tilemap_get_id hands it out.
    qwl::Value Map() const
    {
        RValue value;
        RValue_InitRefTyped(&value, REFTYPE_BACKGROUND, m_map);
        value.flags = 0;
        return qwl::Value(value);
    }

    // Lets references and plain numbers be compared alike: a reference gives its index, anything
    // else its real value.
    static double Number(const qwl::Value& result)
    {
        if (RValue_Kind(result.get()) == VALUE_REF) return RValue_RefIndex(result.get());
        return RValue_ToReal(result.get());
    }

    double Get(int32_t column, int32_t row) const
    {
        return Number(CallBuiltin("tilemap_get", nullptr, {Map(), static_cast<double>(column), static_cast<double>(row)}));
    }

    int32_t m_frames[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    int32_t m_map = -1;
    CLayerTilemapElement* m_element = nullptr;
    // m_packedAt points into the game data itself, while m_packed is the copy taken before any
    // write.
    const uint8_t* m_packedAt = nullptr;
    std::vector<uint8_t> m_packed;
};

TEST_F(TilemapAssetCells, CellBuiltinsReadTheCellsThePackedDataDescribes)
{
    // Cells lie row by row, so column 3 of row 1 is kCells[1 * 4 + 3], which is 7.
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 4; ++column)
            EXPECT_EQ(Get(column, row), kCells[static_cast<size_t>(row * 4 + column)]) << column << "," << row;
    // Dividing by the tile size of 16 gives the cell: (50, 1) is column 3, row 0, which is empty,
    // and (63, 31) is the last pixel of the map, in column 3, row 1.
    struct Point {
        double x, y, cell;
    } points[] = {{1, 1, 5}, {50, 1, 0}, {20, 20, 2}, {63, 31, 7}};
    for (const Point& p : points)
        EXPECT_EQ(Number(CallBuiltin("tilemap_get_at_pixel", nullptr, {Map(), p.x, p.y})), p.cell)
            << p.x << "," << p.y;
}

TEST_F(TilemapAssetCells, WritesLandInTheAssetAndTheRoomStartedFromIt)
{
    // The arguments after the map are value, column, row. The second call names a pixel instead:
    // (60, 1) lies in column 3, row 0.
    EXPECT_EQ(Number(CallBuiltin("tilemap_set", nullptr, {Map(), 6, 1, 1})), 1);
    EXPECT_EQ(Number(CallBuiltin("tilemap_set_at_pixel", nullptr, {Map(), 3, 60, 1})), 1);
    EXPECT_EQ(Get(1, 1), 6);
    EXPECT_EQ(Get(3, 0), 3);
    EXPECT_EQ(Get(0, 0), 5);
    // The game data still holds the packets it was read with.
    EXPECT_EQ(std::memcmp(m_packedAt, m_packed.data(), m_packed.size()), 0);

    // Copying the asset is how its changed cells reach a live room. All eight must arrive, with 3
    // at index 3 and 6 at index 5 and the rest as loaded.
    CRoom live;
    live.CopyFrom(Room_Get(1), false, false);
    const auto* copy = static_cast<const CLayerTilemapElement*>(Room_GetElementById(&live, m_map));
    ASSERT_NE(copy, nullptr);
    std::vector<uint32_t> cells(copy->tiles, copy->tiles + 8);
    EXPECT_EQ(cells, (std::vector<uint32_t>{5, 5, 5, 3, 0, 6, 0, 7}));
}

TEST_F(TilemapAssetCells, CollisionTestsMeetTheTilesOfTheAsset)
{
    // The answer of a collision test that met nothing; a hit answers with the id of the map.
    constexpr double kNoOne = -4.0;
    // Only cells with a tile are solid: (40, 8) falls on a 5 in column 2, while (56, 8) and (8,
    // 24) fall inside the map but on empty cells.
    struct Row {
        double x, y;
        bool hit;
    } rows[] = {{1, 1, true}, {40, 8, true}, {56, 8, false}, {8, 24, false}, {24, 24, true}, {60, 30, true}};
    for (const Row& row : rows)
        EXPECT_EQ(Number(CallBuiltin("collision_point", nullptr, {row.x, row.y, Map(), 0, 0})),
                  row.hit ? m_map : kNoOne)
            << row.x << "," << row.y;
}

}  // namespace tilemap_asset_cells_test
