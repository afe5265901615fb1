// The room_* built-ins over the room table: room_get_info's struct by its
// flags, the settings and view setters, instance records added to an asset
// that is being played, and duplicated rooms' cameras.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/conversions.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/camera/camera.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/capturing_console.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace room_asset_builtins_test {

using gamedata::RoomLayerDescription;

// Fills the fields that every kind of layer has. The caller adds those that belong to its type,
// such as instance ids, sprites or tile cells.
RoomLayerDescription Layer(const char* name, int32_t id, uint32_t type, int32_t depth)
{
    RoomLayerDescription layer;
    layer.name = name;
    layer.id = id;
    layer.type = type;
    layer.depth = depth;
    return layer;
}

// Calls the built-ins by their script names and checks the outcome both through other built-ins
// and directly in the room table. Room 0 has views, an instance and three layers for reading. Room
// 1 is nearly empty and serves as the target for setters and assignments.
class RoomAssetBuiltins : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        gamedata::ObjectDescription object;
        object.name = "obj_thing";
        game.objects = {object};
        gamedata::RoomDescription room;
        room.name = "rm_info";
        room.width = 800;
        room.recordVersion = 2;
        room.flags = 0x3;
        gamedata::RoomViewDescription view;
        view.visible = true;
        view.portX = 10;
        view.portWidth = 320;
        room.views = {view};
        // Position 16, 32, object 0 and instance id 100001, values that the info test looks for
        // again.
        room.instances = {{16, 32, 0, 100001}};
        RoomLayerDescription instances = Layer("Instances", 1, gamedata::ROOM_LAYER_INSTANCES, 0);
        // The layer names its instance by id, so this number must equal the one in the instance
        // record above.
        instances.instanceIds = {100001};
        RoomLayerDescription assets = Layer("Assets", 2, gamedata::ROOM_LAYER_ASSETS, 100);
        gamedata::RoomLayerSpriteDescription named;
        named.name = "graphic_1";
        named.x = 5;
        // The second sprite has no name and an x other than 5, which lets the test tell the two
        // apart and see a missing name.
        assets.sprites = {named, gamedata::RoomLayerSpriteDescription{}};
        assets.effectType = "fx_glow";
        // The parameter's value is stored as text, yet room_get_info gives it back as the number
        // 0.5.
        assets.effectParams = {{0, "g_Amount", "0.5"}};
        RoomLayerDescription tiles = Layer("Tiles", 3, gamedata::ROOM_LAYER_TILEMAP, 200);
        tiles.tileset = 0;
        tiles.tilemapWidth = 3;
        tiles.tilemapHeight = 2;
        // One value for each cell of the 3 by 2 map, row by row: 1 1 1, then 2 3 4.
        tiles.cells = {1, 1, 1, 2, 3, 4};
        room.layers = {instances, assets, tiles};
        gamedata::RoomDescription other;
        other.name = "rm_other";
        game.rooms = {room, other};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        // Remembered because m_console lives only as long as the fixture. If the global still
        // pointed at it afterwards, later output would go to a destroyed object.
        m_savedConsole = g_DebugConsole;
        g_DebugConsole = &m_console;
    }

    void TearDown() override
    {
        g_DebugConsole = m_savedConsole;
        // Rooms are freed before the game data they were built from. The short tile data test
        // keeps the same order when it changes games.
        Room_FreeLive();
        Room_FreeAll();
        test_support::ReleaseGame();
    }

    // Gives null for a value that is no object, for a missing member and for one that exists but
    // is unset. A test for null therefore means that the struct does not offer the member,
    // whichever way that came about.
    static const RValue* Member(const RValue& value, const char* key)
    {
        if (RValue_Kind(&value) != VALUE_OBJECT || value.obj == nullptr) return nullptr;
        const RValue* member = OVObjectBase_FindMember(value.obj, key);
        return member != nullptr && RValue_Kind(member) != VALUE_UNSET ? member : nullptr;
    }
    // Does no checking: the value must be an array and i must be below its length, so the tests
    // assert the length first wherever it is in question.
    static const RValue& Item(const RValue* array, int32_t i) { return array->arr->m_pItems[i]; }

    test_support::CapturingConsole m_console;
    tagIConsole* m_savedConsole = nullptr;
};

TEST_F(RoomAssetBuiltins, InfoHoldsWhatItsFlagsAskFor)
{
    // With only the room given, every optional part is included: views, instances, layers, their
    // elements and the tile cells.
    qwl::Value whole = Call("room_get_info", {0.0});
    ASSERT_EQ(RValue_Kind(whole.get()), VALUE_OBJECT);
    EXPECT_EQ(RValue_ToReal(Member(*whole.get(), "width")), 800);
    EXPECT_EQ(RValue_ToReal(Member(*whole.get(), "enableViews")), 1);

    const RValue* views = Member(*whole.get(), "views");
    ASSERT_NE(views, nullptr);
    // All eight view slots are reported, although the description filled in only the first.
    ASSERT_EQ(views->arr->m_length, 8);
    EXPECT_EQ(RValue_ToReal(Member(Item(views, 0), "visible")), 1);
    EXPECT_EQ(RValue_ToReal(Member(Item(views, 0), "xport")), 10);
    EXPECT_EQ(RValue_ToReal(Member(Item(views, 0), "wport")), 320);

    const RValue* layers = Member(*whole.get(), "layers");
    ASSERT_NE(layers, nullptr);
    // The three layers come in depth order, 0, 100 and 200, so the indexes below stand for
    // instances, assets and tiles.
    ASSERT_EQ(layers->arr->m_length, 3);
    // The instance layer has no effect and so no "effectInfo"; the asset layer has one.
    EXPECT_EQ(Member(Item(layers, 0), "effectInfo"), nullptr);
    const RValue* effect = Member(Item(layers, 1), "effectInfo");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(std::string(RValue_GetStringOrEmpty(Member(*effect, "name"))), "fx_glow");
    const RValue* params = Member(*effect, "effectParams");
    ASSERT_EQ(params->arr->m_length, 1);
    EXPECT_DOUBLE_EQ(RValue_ToReal(&Item(Member(Item(params, 0), "values"), 0)), 0.5);

    const RValue* instanceElements = Member(Item(layers, 0), "elements");
    ASSERT_EQ(instanceElements->arr->m_length, 1);
    EXPECT_EQ(RValue_ToReal(Member(Item(instanceElements, 0), "inst_id")), 100001);
    // Only the named sprite element has a "name".
    const RValue* sprites = Member(Item(layers, 1), "elements");
    ASSERT_EQ(sprites->arr->m_length, 2);
    // The order of the two sprite elements is left open. The one with x equal to 5 is the named
    // one, and 1 - named is then the index of the other.
    const int32_t named = RValue_ToReal(Member(Item(sprites, 0), "x")) == 5 ? 0 : 1;
    EXPECT_EQ(RValue_ToReal(Member(Item(sprites, named), "x")), 5);
    ASSERT_NE(Member(Item(sprites, named), "name"), nullptr);
    EXPECT_EQ(std::string(RValue_GetStringOrEmpty(Member(Item(sprites, named), "name"))), "graphic_1");
    EXPECT_EQ(Member(Item(sprites, 1 - named), "name"), nullptr);
    // An element without a name can still be told apart by its id.
    EXPECT_NE(Member(Item(sprites, 1 - named), "id"), nullptr);

    const RValue* tilemap = &Item(Member(Item(layers, 2), "elements"), 0);
    const RValue* tiles = Member(*tilemap, "tiles");
    ASSERT_NE(tiles, nullptr);
    std::vector<double> cells;
    for (int32_t i = 0; i < tiles->arr->m_length; ++i) cells.push_back(RValue_ToReal(&Item(tiles, i)));
    // The cells come as one flat array in row order, unpacked to the same six values the
    // description was given.
    EXPECT_EQ(cells, (std::vector<double>{1, 1, 1, 2, 3, 4}));

    const RValue* instances = Member(*whole.get(), "instances");
    ASSERT_EQ(instances->arr->m_length, 1);
    // The object is reported by its name, although the member is called object_index and the
    // record holds the number 0.
    EXPECT_EQ(std::string(RValue_GetStringOrEmpty(Member(Item(instances, 0), "object_index"))), "obj_thing");
    EXPECT_EQ(RValue_ToReal(Member(Item(instances, 0), "y")), 32);

    // Only the settings; then layers without elements, and elements without cells.
    qwl::Value settings = Call("room_get_info", {0.0, 0.0, 0.0, 0.0});
    EXPECT_NE(Member(*settings.get(), "clearViewportBackground"), nullptr);
    for (const char* key : {"views", "instances", "layers"}) EXPECT_EQ(Member(*settings.get(), key), nullptr) << key;
    // After the room index, the arguments switch parts on or off. The last of the first four is
    // for layers, the next for their elements and the one after that for tile cells. Here layers
    // are on and elements off.
    qwl::Value bare = Call("room_get_info", {0.0, 0.0, 0.0, 1.0, 0.0});
    EXPECT_EQ(Member(Item(Member(*bare.get(), "layers"), 0), "elements"), nullptr);
    qwl::Value noCells = Call("room_get_info", {0.0, 0.0, 0.0, 1.0, 1.0, 0.0});
    const RValue* plainTilemap = &Item(Member(Item(Member(*noCells.get(), "layers"), 2), "elements"), 0);
    // Leaving out the cells keeps the rest of the tilemap element, its width among them.
    EXPECT_NE(Member(*plainTilemap, "width"), nullptr);
    EXPECT_EQ(Member(*plainTilemap, "tiles"), nullptr);
}

// Packed cells that end before width x height values stop at the record's
// end with the size-mismatch line; the rest read as 0.
TEST_F(RoomAssetBuiltins, InfoOfShortTileDataStopsAtTheRecordEnd)
{
    // The rooms and the game loaded by SetUp have to go before another game can take their place.
    Room_FreeAll();
    GameData_Release();
    gamedata::GameDescription game;
    gamedata::RoomDescription room;
    room.recordVersion = 2;
    RoomLayerDescription tiles = Layer("Tiles", 3, gamedata::ROOM_LAYER_TILEMAP, 0);
    tiles.tileset = 0;
    tiles.tilemapWidth = 1000;
    tiles.tilemapHeight = 1000;
    // A run of two 7s, then a literal packet promising three values with only one there.
    tiles.packedCells = std::vector<uint8_t>{0x81, 7, 0, 0, 0, 0x03, 9, 0, 0, 0};
    room.layers = {tiles};
    game.rooms = {room};
    ASSERT_TRUE(test_support::LoadWriterGame(game));
    // Drops whatever loading has printed, so the line found below comes from room_get_info.
    m_console.text.clear();
    qwl::Value info = Call("room_get_info", {0.0});
    const RValue* tilemap = &Item(Member(Item(Member(*info.get(), "layers"), 0), "elements"), 0);
    const RValue* cells = Member(*tilemap, "tiles");
    // The array has its full length even though the data ends early: 1000 times 1000 cells.
    ASSERT_EQ(cells->arr->m_length, 1000 * 1000);
    EXPECT_EQ(RValue_ToReal(&Item(cells, 1)), 7);
    // The run fills cells 0 and 1 with 7, and the one literal value that is present lands in cell
    // 2. From cell 3 on nothing was read, which is why the message says it got 3.
    EXPECT_EQ(RValue_ToReal(&Item(cells, 2)), 9);
    EXPECT_EQ(RValue_ToReal(&Item(cells, 3)), 0);
    EXPECT_NE(m_console.text.find("size mismatch got 3 expected 1000000"), std::string::npos) << m_console.text;
}

TEST_F(RoomAssetBuiltins, SettersViewsAndRanges)
{
    Call("room_set_width", {1.0, 1024.0});
    Call("room_set_persistent", {1.0, 1.0});
    // The last argument is the show flag. Passing 0 stores the colour and turns its drawing off.
    Call("room_set_background_colour", {1.0, 255.0, 0.0});
    // After the room come the view, 3, its visible flag, and then position and size.
    // room_get_viewport returns the same five values without room and view.
    Call("room_set_viewport", {1.0, 3.0, 1.0, 4.0, 5.0, 6.0, 7.0});
    Call("room_set_camera", {1.0, 3.0, 42.0});
    const CRoom* other = Room_Get(1);
    EXPECT_EQ(other->m_width, 1024);
    EXPECT_TRUE(other->m_persistent);
    EXPECT_EQ(other->m_colour, 255u);
    EXPECT_FALSE(other->m_showColour);
    EXPECT_EQ(RealsOf("room_get_viewport", {1.0, 3.0}, {}), (std::vector<double>{1, 4, 5, 6, 7}));
    EXPECT_EQ(Num("room_get_camera", {1.0, 3.0}), 42);

    // Views outside 0-7, negative ones too, do nothing.
    EXPECT_EQ(RealsOf("room_get_viewport", {1.0, 8.0}, {}), (std::vector<double>{0, 0, 0, 0, 0}));
    EXPECT_EQ(Num("room_get_camera", {1.0, -1.0}), -1);
    // An index of -1 would fall in front of the first view slot, so the call has to return before
    // it writes.
    Call("room_set_viewport", {1.0, -1.0, 1.0, 4.0, 5.0, 6.0, 7.0});

    EXPECT_EQ(Num("room_exists", {1.0}), 1);
    EXPECT_EQ(Num("room_exists", {7.0}), 0);
    // Asking for the name of a room that does not exist gives a placeholder text, while the setter
    // below raises an error for the same index.
    EXPECT_EQ(std::string(RValue_GetStringOrEmpty(Call("room_get_name", {7.0}).get())), "<undefined>");
    EXPECT_NE(ErrorOf("room_set_width", {7.0, 1.0}).find("invalid reference to"), std::string::npos);
    // The maximum in the message is the number of rooms, 2, and not the highest index, 1. The
    // check stands before room_add, which would raise that number.
    EXPECT_NE(ErrorOf("room_assign", {0.0, 7.0}).find("requested 7 max is 2"), std::string::npos);

    const double added = Num("room_add", {});
    EXPECT_EQ(added, 2);
    EXPECT_EQ(Num("room_exists", {added}), 1);
}

// The asset changes; a live room built from it keeps the records it was made
// from, and so does a room assigned from it.
TEST_F(RoomAssetBuiltins, InstanceAddChangesTheAssetOnly)
{
    // The target comes first and the source second, so room 1 takes over the contents of room 0.
    // This copy and the live one are made before the addition. If either shared a list that was
    // changed in place, its count would grow too.
    Room_Assign(1, 0);
    auto live = std::make_unique<CRoom>();
    live->CopyFrom(Room_Get(0), false, false);
    qwl::Value id = Call("room_instance_add", {0.0, 7.5, 8.5, 0.0});
    EXPECT_EQ(RValue_Kind(id.get()), VALUE_REF);
    // A new instance gets an id from 100000 upwards, the same range as the 100001 in the record
    // already there.
    EXPECT_GE(RValue_RefIndex(id.get()), 100000);
    EXPECT_EQ(Room_Get(0)->m_pRecords->instances.size(), 2u);
    // The position is cut to a whole number: 7.5 is stored as 7.
    EXPECT_EQ(Room_Get(0)->m_pRecords->instances[1].x, 7);
    EXPECT_EQ(live->m_pRecords->instances.size(), 1u);
    EXPECT_EQ(Room_Get(1)->m_pRecords->instances.size(), 1u);

    Call("room_instance_clear", {0.0});
    EXPECT_TRUE(Room_Get(0)->m_pRecords->instances.empty());
    // Clearing follows the same rule as adding: the asset's list is emptied and the live room
    // keeps its one record.
    EXPECT_EQ(live->m_pRecords->instances.size(), 1u);
    live.reset();
}

// The slot's contents are replaced; its name stays, so lookups by name still
// find it where they did.
TEST_F(RoomAssetBuiltins, AssignedRoomKeepsItsSlotsName)
{
    Call("room_assign", {1.0, 0.0});
    // The width of 800 is that of room 0, so the contents did move even though the name below did
    // not.
    EXPECT_EQ(Room_Get(1)->m_width, 800);
    EXPECT_EQ(std::string(RValue_GetStringOrEmpty(Call("room_get_name", {1.0}).get())), "rm_other");
    EXPECT_EQ(Room_Find("rm_other"), 1);
    // The source's name still leads to slot 0, and no second slot answers to it.
    EXPECT_EQ(Room_Find("rm_info"), 0);
}

TEST_F(RoomAssetBuiltins, DuplicatedRoomKeepsItsCamerasAcrossRoomEnds)
{
    const auto copy = static_cast<int32_t>(Num("room_duplicate", {0.0}));
    // Rooms 0 and 1 are taken, so the copy is placed at index 2.
    ASSERT_EQ(copy, 2);
    const int32_t camera = Room_Get(copy)->m_Views[0].cameraId;
    ASSERT_NE(g_CameraManager.GetCamera(camera), nullptr);
    // The end of a room is where cameras can be dropped. This one has to survive, because the
    // copy's view refers to it by id and would otherwise name a camera that no longer exists.
    g_CameraManager.EndRoom();
    EXPECT_NE(g_CameraManager.GetCamera(camera), nullptr);
    EXPECT_EQ(Num("room_get_camera", {static_cast<double>(copy), 0.0}), camera);
}

}  // namespace room_asset_builtins_test
