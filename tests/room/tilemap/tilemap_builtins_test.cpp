// The tile, tilemap and layer_tilemap built-ins on a hand-made live room:
// tile values, cells by position and under a point, the index checks, the
// neutral results for a missing tilemap, and the registration order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/assets/background.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/core/error/error_settings.h"
#include "runner/instance/collision/collision_queries_tilemap.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/room/tilemap/tilemap_draw.h"
#include "tests/draw/draw_test_support.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace tilemap_builtins_test {

using draw_test::Arg;
using draw_test::Outcome;

// A live room with the layer "Tiles" offset by (4, 0), holding a 10 x 10
// map of 16-pixel tiles at (100, 50); tileset 0 has 8 tiles.
class TilemapBuiltins : public test_support::RunnerTest {
protected:
    // Builds everything by hand instead of loading a game: the built-in table, one tileset, a room
    // and a map. The map is made last because its create looks up the layer by name in the room
    // that g_RunRoom points at.
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        // The table is emptied before the groups are registered, so rows from an earlier test
        // cannot stand beside the new ones and upset the order test.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        g_ErrorsThrow = true;
        // Console output goes to the fixture's own buffer, which TakeConsole reads and empties.
        g_DebugConsole = &m_console;
        auto* tileset = new CBackground();
        tileset->tileWidth = tileset->tileHeight = 16;
        tileset->tileColumns = 4;
        tileset->framesPerTile = 1;
        tileset->tileCount = 8;
        tileset->tileFrames = m_frames;
        Background_Add(tileset, "ts");
        m_room = std::make_unique<CRoom>();
        // The global only borrows the room; m_room owns it.
        g_RunRoom = m_room.get();
        m_layer = Room_CreateLayer(m_room.get(), 0, "Tiles");
        // The offset moves the map on screen without changing its own x, so its left edge is at
        // pixel 100 + 4 = 104.
        m_layer->xoffset = 4.0f;
        // The arguments are layer, x, y, tileset, then width and height in cells.
        m_map = Number(Call("layer_tilemap_create", {"Tiles", 100, 50, 0, 10, 10}).value);
    }
    void TearDown() override
    {
        m_room.reset();
        Builtin_FreeTable();
        Background_Clear();
    }

    // Returns both the value and the error text, for tests that expect a call to fail or that look
    // at the kind of the result.
    static Outcome Call(const char* name, std::vector<Arg> args)
    {
        return draw_test::DrawBuiltinsTest_Call(name, args);
    }
    static double Number(qwl::Value value) { return RValue_ToReal(value.get()); }
    // For calls that must succeed. An error is a failed expectation under the built-in's name but
    // does not stop the test, so the remaining rows of a table still run.
    double Num(const char* name, std::vector<Arg> args)
    {
        Outcome outcome = Call(name, std::move(args));
        EXPECT_EQ(outcome.error, "") << name;
        return Number(outcome.value);
    }
    // Emptying the buffer makes each check cover just the output since the previous one. A check
    // for an empty string therefore speaks for every call in between.
    std::string TakeConsole()
    {
        std::string text = m_console.text;
        m_console.text.clear();
        return text;
    }

    int32_t m_frames[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    std::unique_ptr<CRoom> m_room;
    CLayer* m_layer = nullptr;
    double m_map = -1;
    test_support::CapturingConsole m_console;
};

TEST_F(TilemapBuiltins, TileValuesKeepTheBitsTheyDoNotChange)
{
    // Index 3 with two flags set, 0x40000000 for rotate and 0x10000000 for mirror. The flip flag,
    // not set here, is 0x20000000.
    const double mirrorRotate = 0x50000003;
    // Setting an index replaces the low 19 bits and keeps the flags, so 0x50000003 with 5 gives
    // 0x50000005. Switches compare with one half: 0.5 clears the flip flag and 0.6 sets it. The
    // last row adds the rotate flag to 0x80000001, giving 0xC0000001, which comes back as a signed
    // 32-bit number and is therefore negative.
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    } cases[] = {
        {"tile_set_index", {mirrorRotate, 5}, 0x50000005},
        {"tile_set_index", {0, 0x80000}, 0x80000},  // the index is not cut to 19 bits
        {"tile_get_empty", {0x30000000}, 1},        // flags without an index are empty
        {"tile_get_empty", {1}, 0},
        {"tile_set_empty", {0x30000007}, 0x30000000},
        {"tile_get_index", {0x7FFFFFFF}, 0x7FFFF},
        {"tile_get_mirror", {0x10000000}, 1},
        {"tile_get_flip", {0x10000000}, 0},
        {"tile_get_rotate", {0x40000000}, 1},
        {"tile_set_flip", {0x20000001, 0.5}, 1},  // strictly above one half sets
        {"tile_set_flip", {1, 0.6}, 0x20000001},
        {"tile_set_mirror", {1, 1}, 0x10000001},
        {"tile_set_rotate", {static_cast<double>(0x80000001u), 1}, -static_cast<double>(0x3FFFFFFF)},
    };
    for (const Case& c : cases) {
        std::vector<Arg> args(c.args.begin(), c.args.end());
        EXPECT_EQ(Num(c.name, args), c.expected) << c.name << " " << c.args[0];
    }
    // Error texts are compared whole, so the prefix in front of the name counts too.
    EXPECT_EQ(Call("tile_get_index", {1, 2}).error, "tilemap_tile_get_index() - wrong number of arguments");
    EXPECT_EQ(Call("tile_set_index", {1}).error, "tile_set_index() - wrong number of arguments");
}

TEST_F(TilemapBuiltins, TheCellUnderAPointCountsTheLayerOffset)
{
    // The map covers x from 104 up to but not including 264, and y from 50 up to but not including
    // 210. Pixel 263 gives (263 - 104) / 16 = 9.9, so column 9, and 264 is already outside. A
    // point outside on one axis answers -1 for both column and row: 103 is left of the map, yet
    // its row is -1 as well.
    struct Case {
        float x, y;
        double column, row;
    } cases[] = {
        {104, 60, 0, 0},      {263, 60, 9, 0},     {264, 60, -1, -1},  {103, 60, -1, -1},
        {150, 49.9f, -1, -1}, {150, 209.9f, 2, 9}, {150, 210, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Num("tilemap_get_cell_x_at_pixel", {m_map, c.x, c.y}), c.column) << c.x << "," << c.y;
        EXPECT_EQ(Num("tilemap_get_cell_y_at_pixel", {m_map, c.x, c.y}), c.row) << c.x << "," << c.y;
    }
    // The cell operations write and read the cell under the point; outside nothing changes.
    const Outcome set = Call("tilemap_set_at_pixel", {m_map, 0x10000003, 263, 60});
    // The setter answers with a boolean, not a real, so the kind is checked apart from the value.
    EXPECT_EQ(RValue_Kind(set.value.get()), VALUE_BOOL);
    EXPECT_EQ(Number(set.value), 1.0);
    // Reading by column and row confirms which cell the pixel meant, and that the mirror flag was
    // stored along with index 3.
    EXPECT_EQ(Num("tilemap_get", {m_map, 9, 0}), 0x10000003);
    EXPECT_EQ(Num("tilemap_get_at_pixel", {m_map, 263, 60}), 0x10000003);
    // One pixel past the right edge: the write answers 0 and the read -1.
    EXPECT_EQ(Num("tilemap_set_at_pixel", {m_map, 3, 264, 60}), 0.0);
    EXPECT_EQ(Num("tilemap_get_at_pixel", {m_map, 264, 60}), -1.0);
    // With 8 tiles the valid indices are 0 to 7, so 9 is refused although the point is inside. The
    // single line expected next also shows that the write outside the map printed nothing.
    EXPECT_EQ(Num("tilemap_set_at_pixel", {m_map, 9, 150, 60}), 0.0);
    EXPECT_EQ(TakeConsole(), "tilemap_set_at_pixel() - tile index outside tile set count\n");
}

TEST_F(TilemapBuiltins, WritingACellChecksTheMaskedIndexAndStoresTheValueAsGiven)
{
    // Index 2 with the top bit set. The check looks at the index without that bit, finds 2 below 8
    // and lets the whole value through.
    const double bit31 = static_cast<double>(0x80000002u);
    EXPECT_EQ(Num("tilemap_set", {m_map, bit31, 1, 1}), 1.0);
    EXPECT_EQ(Num("tilemap_get", {m_map, 1, 1}), bit31);  // unsigned: 2^31 and more
    // 8 is the first index past the end of the tileset. The wording differs from that of the pixel
    // form, which says "count" where this one says "size".
    EXPECT_EQ(Num("tilemap_set", {m_map, 8, 1, 1}), 0.0);
    EXPECT_EQ(TakeConsole(), "tilemap_set() - tile index outside tile set size\n");
    // Columns run from 0 to 9, so 10 is the first one outside. Unlike a bad tile index, a bad
    // position leaves no line on the console.
    EXPECT_EQ(Num("tilemap_set", {m_map, 1, 10, 0}), 0.0);  // outside: silent
    EXPECT_EQ(Num("tilemap_get", {m_map, 10, 0}), -1.0);
    EXPECT_EQ(TakeConsole(), "");
    // With the map's mask 0 every value passes the check and is stored whole.
    Num("tilemap_set_mask", {m_map, 0});
    // 0x7FFFF is far beyond the 8 tiles, but masked with 0 it counts as index 0. The mask serves
    // the check alone; the cell receives the unmasked value.
    EXPECT_EQ(Num("tilemap_set", {m_map, 0x7FFFF, 2, 2}), 1.0);
    EXPECT_EQ(Num("tilemap_get", {m_map, 2, 2}), 0x7FFFF);
    EXPECT_EQ(Num("tilemap_get_mask", {m_map}), 0.0);
    Num("tilemap_set_global_mask", {static_cast<double>(0xFFFFFFFFu)});
    // The global mask keeps all 32 bits and reads back unsigned. The getter ignores its arguments,
    // so three of them raise no error.
    EXPECT_EQ(Num("tilemap_get_global_mask", {1, 2, 3}), static_cast<double>(0xFFFFFFFFu));
    EXPECT_EQ(Call("tilemap_set", {m_map, 1, 1}).error, "tilemap_set() - wrong number of arguments\n");

    // A map made without cells.
    const double empty = Number(Call("layer_tilemap_create", {m_layer->id, 0, 0, 0, 0, 5}).value);
    // A width of 0 leaves no cells even with a height of 5. tilemap_set treats this as a console
    // line and the answer 0, whereas the other three built-ins below raise an error.
    EXPECT_EQ(Num("tilemap_set", {empty, 1, 0, 0}), 0.0);
    EXPECT_EQ(TakeConsole(), "tilemap_set() - tilemap is 0 by 0, not setting anything\n");
    EXPECT_EQ(Call("tilemap_get", {empty, 0, 0}).error, "tilemap_get() - tilemap element corrupted");
    EXPECT_EQ(Call("tilemap_get_at_pixel", {empty, 0, 0}).error, "tilemap_get_at_pixel() - tilemap element corrupted");
    EXPECT_EQ(Call("tilemap_set_at_pixel", {empty, 1, 0, 0}).error,
              "tilemap_set_at_pixel() - tilemap element corrupted\n");
}

TEST_F(TilemapBuiltins, ElementsAreMadeFoundResizedAndDestroyed)
{
    // The layer was created as "Tiles", so finding it as "tiles" shows that case does not matter.
    EXPECT_EQ(Num("layer_tilemap_exists", {"tiles", m_map}), 1.0);
    // The id comes back as a typed reference rather than a real; its index is the same number that
    // the create returned.
    const Outcome id = Call("layer_tilemap_get_id", {"Tiles"});
    EXPECT_EQ(RValue_Kind(id.value.get()), VALUE_REF);
    EXPECT_EQ(RValue_RefType(id.value.get()), static_cast<uint32_t>(REFTYPE_BACKGROUND));
    EXPECT_EQ(RValue_RefIndex(id.value.get()), static_cast<int32_t>(m_map));
    // The tilemap nearest the end of the list wins, wherever the placement rule put the new one.
    const double later = Number(Call("layer_tilemap_create", {"Tiles", 0, 0, 0, 2, 2}).value);
    // The test does not assume whether a new element goes to the front or the back of the list. It
    // takes whichever map is last and expects the lookup by layer to agree.
    const int32_t atEnd = m_layer->lastElement->id;
    EXPECT_TRUE(atEnd == static_cast<int32_t>(later) || atEnd == static_cast<int32_t>(m_map));
    const Outcome last = Call("layer_tilemap_get_id", {"Tiles"});
    EXPECT_EQ(RValue_RefIndex(last.value.get()), atEnd);

    // In a map 10 cells wide, row by row, these two cells are numbers 30 and 31.
    Num("tilemap_set", {m_map, 5, 0, 3});
    Num("tilemap_set", {m_map, 6, 1, 3});
    // A width of 0 is raised to 1, so this built-in cannot leave the map without cells.
    Num("tilemap_set_width", {m_map, 0});
    EXPECT_EQ(Num("tilemap_get_width", {m_map}), 1.0);
    EXPECT_EQ(Num("tilemap_get_height", {m_map}), 10.0);
    // With a width of 1, cell (0, 3) is number 3 instead of 30. Reading 5 here proves that the
    // resize moved cells by column and row; keeping the old array order would have put the empty
    // cell (3, 0) in this place.
    EXPECT_EQ(Num("tilemap_get", {m_map, 0, 3}), 5.0);
    Num("tilemap_clear", {m_map, 7});
    // Row 9 is the last one, so the clear reached the end of the narrowed map.
    EXPECT_EQ(Num("tilemap_get", {m_map, 0, 9}), 7.0);
    Num("tilemap_x", {m_map, 12.5});
    Num("tilemap_tileset", {m_map, 3});
    EXPECT_EQ(Num("tilemap_get_x", {m_map}), 12.5);
    // No tileset 3 exists, yet the map accepts and reports the number. Only the question for a
    // tile width, which needs the tileset itself, fails below.
    EXPECT_EQ(Num("tilemap_get_tileset", {m_map}), 3.0);
    EXPECT_EQ(Call("tilemap_get_tile_width", {m_map}).error,
              "tilemap_get_tile_width() - could not find tileset for this map");
    // A missing layer is an error here, whereas layer_tilemap_exists and layer_tilemap_get_id only
    // write a line for one.
    EXPECT_EQ(Call("layer_tilemap_create", {"Nowhere", 0, 0, 0, 1, 1}).error,
              "layer_tilemap_create() - could not find specified layer in current room\n");
    // A map whose cells cannot fit in memory is the memory manager's to report.
    const int32_t elements = m_layer->elementCount;
    // Width times height is about 4.6e18 cells. Only the start of the message is compared, through
    // rfind at position 0, so the text that follows it may vary.
    EXPECT_EQ(Call("layer_tilemap_create", {"Tiles", 0, 0, 0, 2147483647.0, 2147483647.0}).error.rfind(
                  "Memory allocation failed: Attempting to allocate ", 0),
              0u);
    // The failed create must not leave a half-made element on the layer.
    EXPECT_EQ(m_layer->elementCount, elements);

    Num("layer_tilemap_destroy", {m_map});
    // The layer is found but the map is gone, and that answers 0 without a console line, as the
    // next check confirms.
    EXPECT_EQ(Num("layer_tilemap_exists", {"Tiles", m_map}), 0.0);
    EXPECT_EQ(TakeConsole(), "");
}

TEST_F(TilemapBuiltins, AMissingTilemapGivesItsNeutralResult)
{
    // A sprite element's id is as missing as an id nothing has.
    const double sprite =
        Room_AddLayerElement(m_room.get(), m_layer, LayerPool_TakeElement(LAYER_ELEMENT_SPRITE), true);
    // Writes answer 0 and nearly everything else -1. Some built-ins also print a line, and an
    // empty console text means that the call must stay silent.
    struct Case {
        const char* name;
        std::vector<double> rest;  // the arguments after the element id
        double expected;
        const char* console;
    } cases[] = {
        {"tilemap_get", {0, 0}, -1, "tilemap_get() - couldn't find specified tilemap\n"},
        {"tilemap_set", {1, 0, 0}, 0, "tilemap_set() - couldn't find specified tilemap\n"},
        {"tilemap_get_at_pixel", {0, 0}, -1, "tilemap_get_at_pixel() - couldn't find specified tilemap\n"},
        {"tilemap_set_at_pixel", {1, 0, 0}, 0, "tilemap_set_at_pixel() - couldn't find specified tilemap\n"},
        {"tilemap_get_cell_x_at_pixel",
         {0, 0},
         -1,
         "tilemap_get_cell_x_at_pixel() - couldn't find specified tilemap\n"},
        {"tilemap_get_cell_y_at_pixel",
         {0, 0},
         -1,
         "tilemap_get_cell_y_at_pixel() - couldn't find specified tilemap\n"},
        {"tilemap_get_frame", {}, -1, "tilemap_get_frame() - couldn't find specified tilemap\n"},
        {"tilemap_get_mask", {}, -1, "tilemap_set_mask() - couldn't find specified tilemap\n"},
        {"tilemap_set_mask", {1}, -1, "tilemap_set_mask() - couldn't find specified tilemap\n"},
        {"draw_tilemap", {0, 0}, -1, "draw_tilemap() - couldn't find specified tilemap\n"},
        {"tilemap_clear", {1}, -1, ""},
        {"tilemap_get_width", {}, -1, ""},
        {"tilemap_get_height", {}, -1, ""},
        {"tilemap_set_width", {3}, -1, ""},
        {"tilemap_get_x", {}, -1, ""},
        {"tilemap_y", {3}, -1, ""},
        {"tilemap_get_tileset", {}, -1, ""},
        {"tilemap_get_tile_width", {}, -1, ""},
        {"tilemap_get_tile_height", {}, -1, ""},
        {"layer_tilemap_destroy", {}, -1, ""},
    };
    for (const double id : {999.0, sprite}) {
        for (const Case& c : cases) {
            // The braces make a list holding the id as its one element; the remaining arguments
            // are appended after it.
            std::vector<Arg> args{id};
            for (const double rest : c.rest) args.emplace_back(rest);
            EXPECT_EQ(Num(c.name, args), c.expected) << c.name << " " << id;
            // Taken after each call, so a line printed by one row cannot satisfy or spoil the
            // next.
            EXPECT_EQ(TakeConsole(), c.console) << c.name << " " << id;
        }
    }
    EXPECT_EQ(Num("layer_tilemap_exists", {"Nowhere", m_map}), 0.0);
    EXPECT_EQ(TakeConsole(), "layer_tilemap_exists() - specified tilemap not found\n");
    const Outcome none = Call("layer_tilemap_get_id", {"Nowhere"});
    // Even without a match the result is read as a reference, here with index -1.
    EXPECT_EQ(RValue_RefIndex(none.value.get()), -1);
    EXPECT_EQ(TakeConsole(), "layer_tilemap_get_id() - specified tilemap not found\n");
    // The first argument is a tileset, not a map: 5 names none. In the second call tileset 0
    // exists, but the index without its mirror flag is 8, one past the last tile.
    EXPECT_EQ(Num("draw_tile", {5, 1, 0, 0, 0}), -1.0);
    EXPECT_EQ(TakeConsole(), "draw_tile() - couldn't find specified tilemap\n");
    EXPECT_EQ(Num("draw_tile", {0, 0x10000008, 0, 0, 0}), -1.0);
    EXPECT_EQ(TakeConsole(), "draw_tile() - tile index outside tile set count\n");
}

TEST_F(TilemapBuiltins, AnimationAdvancesByTheFrameTimeAndWrapsWithoutNaN)
{
    // The tileset from SetUp is changed in place for each row. The map stands alone, outside any
    // room, since the step needs just its tileset index and its frame.
    CBackground* tileset = Background_Get(0);
    CLayerTilemapElement map;
    map.tileset_index = 0;
    // A step adds 1000000 / frameLength / fps frames. At 250000 microseconds and 60 steps a second
    // that is 4 / 60; at 2 steps a second it is 2, so 3.5 becomes 5.5 and wraps at 4 frames to
    // 1.5. In the last three rows a zero would end up as a divisor, and the frame has to stay as
    // it was.
    struct Case {
        const char* what;
        int64_t frameLength;  // microseconds
        int32_t frames;
        double fps;
        float start;
        float expected;
    } cases[] = {
        {"a quarter second a frame at 60 steps a second", 250000, 4, 60, 1.0f, 1.0f + 4.0f / 60.0f},
        {"past the last frame wraps to the remainder", 250000, 4, 2, 3.5f, 1.5f},
        {"no frame time", 0, 4, 60, 1.5f, 1.5f},
        {"no frames", 250000, 0, 60, 1.5f, 1.5f},
        {"a clock without speed", 250000, 4, 0, 1.5f, 1.5f},
    };
    for (const Case& c : cases) {
        tileset->frameLength = c.frameLength;
        tileset->framesPerTile = c.frames;
        // The start value is set again for each row, so no row depends on the result of another.
        map.frame = c.start;
        Tilemap_StepAnimation(&map, c.fps);
        EXPECT_FLOAT_EQ(map.frame, c.expected) << c.what;
    }
    map.tileset_index = 5;
    // The frame is still 1.5 from the last row, and at 60 steps a second a map with a usable
    // tileset would have moved.
    Tilemap_StepAnimation(&map, 60);
    EXPECT_FLOAT_EQ(map.frame, 1.5f);  // no tileset: unchanged
}

TEST_F(TilemapBuiltins, RegisteredInTheLayerBuiltinsOrder)
{
    // Both the names and their sequence matter: the block must stand in the table without gaps and
    // in this order.
    const std::vector<std::string> expected = {"layer_tilemap_get_id",
                                               "layer_tilemap_exists",
                                               "layer_tilemap_create",
                                               "layer_tilemap_destroy",
                                               "tilemap_get",
                                               "tilemap_set",
                                               "tilemap_clear",
                                               "tilemap_get_at_pixel",
                                               "tilemap_set_at_pixel",
                                               "tileset_get_texture",
                                               "tileset_get_uvs",
                                               "tileset_get_name",
                                               "tileset_get_info",
                                               "tilemap_get_tileset",
                                               "tilemap_tileset",
                                               "tilemap_get_tile_width",
                                               "tilemap_get_tile_height",
                                               "tilemap_get_width",
                                               "tilemap_set_width",
                                               "tilemap_get_height",
                                               "tilemap_set_height",
                                               "tilemap_get_x",
                                               "tilemap_x",
                                               "tilemap_get_y",
                                               "tilemap_y",
                                               "tilemap_get_cell_x_at_pixel",
                                               "tilemap_get_cell_y_at_pixel",
                                               "tilemap_get_frame",
                                               "tilemap_get_mask",
                                               "tilemap_set_mask",
                                               "tilemap_get_global_mask",
                                               "tilemap_set_global_mask",
                                               "draw_tile",
                                               "draw_tilemap",
                                               "tile_set_empty",
                                               "tile_set_index",
                                               "tile_set_mirror",
                                               "tile_set_flip",
                                               "tile_set_rotate",
                                               "tile_get_empty",
                                               "tile_get_index",
                                               "tile_get_mirror",
                                               "tile_get_flip",
                                               "tile_get_rotate"};
    int32_t first = -1;
    // Finds where the block begins, so built-ins registered ahead of it do not affect the test.
    // Without that position there is nothing to compare.
    ASSERT_TRUE(Builtin_Find(expected[0].c_str(), &first));
    std::vector<std::string> names;
    // The second bound keeps the loop inside the table. If the table ends early, the list comes
    // out short and the comparison fails, instead of a row past the end being read.
    for (int32_t i = first; i < first + static_cast<int32_t>(expected.size()) && i < Builtin_Count(); ++i)
        names.emplace_back(Builtin_Row(i)->name);
    EXPECT_EQ(names, expected);
}

}  // namespace tilemap_builtins_test
