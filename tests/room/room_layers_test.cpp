/*
 * Checks how the layers in a game's room data become layer lists, first on the room asset and then
 * in the running room. Most tests describe a small game, have it written to bytes and loaded, and
 * then walk the linked layers and elements; some go on to start or switch rooms so that instances
 * take their places. One test damages single words of the written bytes and expects the load to
 * fail. The last two call the cell unpacker and the colour parser directly, without a game. The
 * fixture undoes the global state that its tests share.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/step_phases.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_effect_params.h"
#include "runner/room/layer/layer_runtime.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_variables.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/room_switch.h"
#include "tests/support/capturing_console.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace {

using gamedata::RoomLayerDescription;

// The values serve as layer ids in the file and as lookup keys in the tests. ID_MAP is the
// highest, so it is the one the check on g_LayerMinimumId compares with.
enum TestLayerId : int32_t {
    ID_BACKGROUND = 5,
    ID_INSTANCES = 7,
    ID_ASSETS = 9,
    ID_NO_MAP = 11,
    ID_FX = 12,
    ID_MAP = 1000
};

// Sets just the fields common to each kind of layer; the caller fills in the part its type needs,
// and whatever it leaves alone keeps the description's defaults.
RoomLayerDescription LayerOf(const char* name, int32_t id, uint32_t type, int32_t depth)
{
    RoomLayerDescription layer;
    layer.name = name;
    layer.id = id;
    layer.type = type;
    layer.depth = depth;
    return layer;
}

gamedata::RoomInstanceDescription Placed(int32_t id)
{
    gamedata::RoomInstanceDescription placed;
    placed.id = id;
    return placed;
}

// A room with a layer of every kind the room data holds; the tilemap comes
// last so that its packed cells end the chunk.
gamedata::GameDescription LayeredGame()
{
    gamedata::GameDescription game;
    gamedata::ObjectDescription object;
    object.name = "obj_thing";
    game.objects = {object};
    gamedata::RoomDescription room;
    room.name = "rm_layers";
    room.recordVersion = 2;
    // 100003 is placed here but listed by no layer, while the instance layer below lists 100099,
    // which is not placed. The room start test depends on both mismatches.
    room.instances = {Placed(100001), Placed(100002), Placed(100003)};

    RoomLayerDescription background = LayerOf("Background", ID_BACKGROUND, gamedata::ROOM_LAYER_BACKGROUND, 1000);
    background.background.sprite = 3;
    background.background.htiled = true;
    // The top byte is the alpha and the lower three are the blend colour: 0x80 gives 128/255 and
    // 0x102030 remains.
    background.background.colour = 0x80102030;
    background.effectType = "fx_tint";
    // Seven records give four parameters: the three g_Vec records in a row join into one of three
    // values, and g_Amount2, whose text is no number, is left out. Reordering them changes the
    // indices the asset test reads.
    background.effectParams = {{1, "g_Tint", "#FF0000FF"}, {0, "g_Amount", "0.5"}, {0, "g_Amount2", "pic.png"},
                               {0, "g_Vec", "1"},          {0, "g_Vec", "2"},      {0, "g_Vec", "3"},
                               {2, "g_Name", "soft"}};
    RoomLayerDescription instances = LayerOf("Instances", ID_INSTANCES, gamedata::ROOM_LAYER_INSTANCES, 0);
    instances.instanceIds = {100001, 100002, 100099};
    RoomLayerDescription assets = LayerOf("Assets", ID_ASSETS, gamedata::ROOM_LAYER_ASSETS, -100);
    // Parameters without an effect type are skipped over, never read.
    assets.effectParams = {{0, "ignored", "1"}};
    assets.tiles.resize(2);
    assets.tiles[0].x = 10;
    assets.tiles[1].x = 20;
    assets.sprites.resize(1);
    assets.sprites[0].name = "spr_a";
    assets.sprites[0].asset = 4;
    assets.sprites[0].frame = 2.0f;
    assets.sequences.resize(1);
    assets.sequences[0].asset = 6;
    assets.particles.resize(1);
    assets.particles[0].system = 1;
    // With no tileset, size or cells set, this tilemap layer must load with no element at all.
    RoomLayerDescription noMap = LayerOf("NoMap", ID_NO_MAP, gamedata::ROOM_LAYER_TILEMAP, 10);
    RoomLayerDescription fx = LayerOf("Blur", ID_FX, gamedata::ROOM_LAYER_EFFECT, 20);
    fx.effectType = "fx_blur";
    RoomLayerDescription map = LayerOf("Map", ID_MAP, gamedata::ROOM_LAYER_TILEMAP, 500);
    map.tileset = 2;
    map.tilemapWidth = 3;
    map.tilemapHeight = 2;
    // Six cells for the 3 by 2 map: four equal ones followed by two different ones, so the data
    // has both a repeat and single values.
    map.cells = {7, 7, 7, 7, 1, 2};
    // The order here is not the depth order, so a list that merely kept the file's order would
    // fail the asset test. The corruption test also counts on background, instances and assets
    // being the first three.
    room.layers = {background, instances, assets, noMap, fx, map};
    game.rooms = {room};
    game.header.roomOrder = {0};
    // Lies above each instance id used in the room, the unplaced 100099 included.
    game.header.lastInstanceId = 100100;
    return game;
}

// Follows the layer's own links from firstElement, so the result shows the order of the elements
// as well as their types. An empty layer gives an empty vector.
std::vector<int32_t> Kinds(const CLayer* layer)
{
    std::vector<int32_t> kinds;
    for (const CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next)
        kinds.push_back(element->type);
    return kinds;
}

// The ids of the elements that come from the room's data (not on layers made at run time).
std::vector<int32_t> ElementIds(const CRoom* room)
{
    std::vector<int32_t> ids;
    for (const CLayer* layer = room->m_Layers.first; layer != nullptr; layer = layer->next)
        if (!layer->dynamic)
            for (const CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next)
                ids.push_back(element->id);
    return ids;
}

// Copies param.count values of 4 bytes out of the untyped buffer. Use it for numeric parameters
// only: a string parameter holds char pointers there, which the asset test reads by a cast
// instead.
std::vector<float> Floats(const EffectParam& param)
{
    std::vector<float> values(static_cast<size_t>(param.count));
    std::memcpy(values.data(), param.values, values.size() * 4);
    return values;
}

// Tests in this fixture leave their game, rooms and instances in globals, so TearDown clears them
// for the next test. The running room ends first, while the instance table, the room assets and
// the game data still exist; these are then released in that order. The two static helpers find
// words in written game data so that a test can overwrite them.
class RoomLayers : public test_support::RunnerTest {
protected:
    void SetUp() override { ErrorSettings_SetHeadless(true); }

    void TearDown() override
    {
        // Tests that only load a game never start a room, so there may be none to end.
        if (g_RunRoom != nullptr) Run_EndGame();
        Run_FreeInstanceTable();
        Room_FreeAll();
        test_support::ReleaseGame();
    }

    // The bytes of the ROOM chunk's data.
    static size_t RoomChunkData(const std::vector<uint8_t>& bytes)
    {
        // The first chunk follows the 8 bytes of the outer header. Each chunk is a 4-byte name, a
        // 4-byte length and its data, so one at 8 with length 100 puts the next at 116. The bound
        // keeps the name and length inside the vector. The caller must pass bytes that hold a ROOM
        // chunk, as the result otherwise points past the headers it could read.
        size_t chunk = 8;
        while (chunk + 8 <= bytes.size() && std::memcmp(&bytes[chunk], "ROOM", 4) != 0) {
            uint32_t length = 0;
            std::memcpy(&length, &bytes[chunk + 4], 4);
            chunk += 8 + length;
        }
        return chunk + 8;
    }
    // Copies the word instead of casting the pointer, so the offset needs no alignment. It checks
    // no bounds: at + 4 must lie within the bytes.
    static uint32_t Word(const std::vector<uint8_t>& bytes, size_t at)
    {
        uint32_t word = 0;
        std::memcpy(&word, &bytes[at], 4);
        return word;
    }
};

TEST_F(RoomLayers, TheAssetHoldsTheLayersOfItsRecord)
{
    ASSERT_TRUE(test_support::LoadWriterGame(LayeredGame()));
    CRoom* asset = Room_Get(0);
    ASSERT_NE(asset, nullptr);
    std::vector<int32_t> ids, depths;
    for (const CLayer* layer = asset->m_Layers.first; layer != nullptr; layer = layer->next) {
        ids.push_back(layer->id);
        depths.push_back(layer->depth);
    }
    // The list runs from the lowest depth to the highest, whatever the order in the file.
    EXPECT_EQ(ids, (std::vector<int32_t>{ID_ASSETS, ID_INSTANCES, ID_NO_MAP, ID_FX, ID_MAP, ID_BACKGROUND}));
    EXPECT_EQ(depths, (std::vector<int32_t>{-100, 0, 10, 20, 500, 1000}));
    // Loading must raise this to at least the highest layer id in the data, here 1000.
    EXPECT_GE(g_LayerMinimumId, ID_MAP);
    EXPECT_EQ(Room_GetLayerById(asset, ID_NO_MAP)->elementCount, 0);

    const CLayer* background = Room_GetLayerById(asset, ID_BACKGROUND);
    ASSERT_EQ(background->elementCount, 1);
    const auto* element = static_cast<const CLayerBackgroundElement*>(background->firstElement);
    ASSERT_NE(element->background, nullptr);
    EXPECT_EQ(element->background->sprite_index, 3);
    EXPECT_TRUE(element->background->htiled);
    EXPECT_EQ(element->background->blendColour, 0x102030u);
    EXPECT_FLOAT_EQ(element->background->blendAlpha, 128.0f / 255.0f);
    EXPECT_STREQ(element->name, "Background");

    const CLayerEffectInfo* effect = background->effectInfo;
    ASSERT_NE(effect, nullptr);
    EXPECT_STREQ(effect->name, "fx_tint");
    // An effect attached to a layer of another kind is limited to that layer, while the one on the
    // effect layer below is not.
    EXPECT_TRUE(effect->singleLayerOnly);
    ASSERT_EQ(effect->paramCount, 4);
    // Type 1 text is parsed as a colour, so the single string "#FF0000FF" becomes four floats.
    EXPECT_EQ(Floats(effect->params[0]), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(Floats(effect->params[1]), (std::vector<float>{0.5f}));
    EXPECT_STREQ(effect->params[2].name, "g_Vec");
    EXPECT_EQ(Floats(effect->params[2]), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(effect->params[3].type, EFFECT_PARAM_STRING);
    EXPECT_STREQ(static_cast<char**>(effect->params[3].values)[0], "soft");
    EXPECT_EQ(Room_GetLayerById(asset, ID_ASSETS)->effectInfo, nullptr);
    ASSERT_NE(Room_GetLayerById(asset, ID_FX)->effectInfo, nullptr);
    EXPECT_FALSE(Room_GetLayerById(asset, ID_FX)->effectInfo->singleLayerOnly);
}

TEST_F(RoomLayers, RoomStartGivesElementsTheirInstancesInFileOrder)
{
    ASSERT_TRUE(test_support::LoadWriterGame(LayeredGame()));
    // The last id comes from the loaded header and is set before the room start, which can create
    // instances and elements.
    Instance_SetLastId(g_GameHeader.lastInstanceId);
    Run_StartRoom(0, true);
    CRoom* room = g_RunRoom;
    ASSERT_NE(room, nullptr);

    // The element of an id that names no instance is gone; each instance stands on the layer.
    const CLayer* instances = Room_GetLayerById(room, ID_INSTANCES);
    ASSERT_NE(instances, nullptr);
    // Three ids are listed, but 100099 names no placed instance, which leaves two.
    EXPECT_EQ(instances->elementCount, 2);
    for (int32_t id : {100001, 100002}) {
        CInstance* instance = Instance_FindById(id);
        ASSERT_NE(instance, nullptr);
        EXPECT_NE(instance->m_Instflags & INSTANCE_ON_LAYER, 0u);
        EXPECT_EQ(instance->m_layerId, ID_INSTANCES);
        // The room's lookup is keyed by instance id. It must lead to an element that points back
        // to both the instance and the layer, so the three links are checked against one another.
        const CLayerInstanceElement* const* element = room->m_Layers.instanceElements.Find(id);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ((*element)->instance, instance);
        EXPECT_EQ((*element)->layer, instances);
    }
    // A placed instance that no layer names goes to a dynamic layer of its depth.
    CInstance* loose = Instance_FindById(100003);
    ASSERT_NE(loose, nullptr);
    CLayer* dynamic = Room_GetLayerById(room, loose->m_layerId);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_TRUE(dynamic->dynamic);

    const CLayer* assets = Room_GetLayerById(room, ID_ASSETS);
    EXPECT_EQ(Kinds(assets), (std::vector<int32_t>{LAYER_ELEMENT_TILE, LAYER_ELEMENT_TILE, LAYER_ELEMENT_SPRITE,
                                                   LAYER_ELEMENT_SEQUENCE, LAYER_ELEMENT_PARTICLES}));
    EXPECT_EQ(static_cast<const CLayerTileElement*>(assets->firstElement)->x, 10.0f);
    // The two tiles come first, so the sprite is the third element. The cast relies on the kinds
    // checked above.
    const auto* sprite = static_cast<const CLayerSpriteElement*>(assets->firstElement->next->next);
    EXPECT_STREQ(sprite->name, "spr_a");
    EXPECT_EQ(sprite->headPosition, 2.0f);

    const CLayer* map = Room_GetLayerById(room, ID_MAP);
    ASSERT_EQ(map->elementCount, 1);
    const auto* tilemap = static_cast<const CLayerTilemapElement*>(map->firstElement);
    // The packed cells are expanded into a buffer outside the loaded game data, so the map's cells
    // can be read as plain words, six for 3 by 2.
    EXPECT_FALSE(GameData_Contains(tilemap->tiles));
    EXPECT_EQ((std::vector<uint32_t>(tilemap->tiles, tilemap->tiles + 6)), (std::vector<uint32_t>{7, 7, 7, 7, 1, 2}));

    // A second start from the asset gives the same element ids.
    const std::vector<int32_t> first = ElementIds(room);
    Run_SwitchRoom(0);
    EXPECT_EQ(ElementIds(g_RunRoom), first);
}

// An object's depth is an int in the file and a float on the instance: one at
// the int's top comes back as 2^31, which the layer's int takes as the
// processor converts it, the lowest int; so does a depth game code sets past
// the int range.
TEST_F(RoomLayers, DepthsPastTheIntRangeStandOnTheLowestIntsLayer)
{
    gamedata::GameDescription game;
    gamedata::ObjectDescription deep;
    deep.name = "obj_deep";
    deep.depth = INT32_MAX;
    gamedata::ObjectDescription plain;
    plain.name = "obj_plain";
    game.objects = {deep, plain};
    gamedata::RoomDescription room;
    room.name = "rm_deep";
    room.instances = {Placed(100001), Placed(100002)};
    // Gives the second instance obj_plain at depth 0, while the first keeps obj_deep, so the two
    // start on different layers.
    room.instances[1].objectIndex = 1;
    game.rooms = {room};
    game.header.roomOrder = {0};
    game.header.lastInstanceId = 100100;
    ASSERT_TRUE(test_support::LoadWriterGame(game));
    Instance_SetLastId(g_GameHeader.lastInstanceId);
    Run_StartRoom(0, true);
    ASSERT_NE(g_RunRoom, nullptr);
    CInstance* fromFile = Instance_FindById(100001);
    ASSERT_NE(fromFile, nullptr);
    const CLayer* lowest = Room_GetLayerById(g_RunRoom, fromFile->m_layerId);
    ASSERT_NE(lowest, nullptr);
    EXPECT_EQ(lowest->depth, INT32_MIN);
    // The instance takes its depth back from the layer it was put on, so the sign differs from the
    // depth in the file.
    EXPECT_EQ(fromFile->i_depth, -2147483648.0f);

    CInstance* set = Instance_FindById(100002);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Room_GetLayerById(g_RunRoom, set->m_layerId)->depth, 0);
    ASSERT_EQ(BuiltinVar_Count(), 0) << "the instance rows must be the first";
    BuiltinVar_RegisterInstanceVariables();
    qwl::Value far(1e20);
    EXPECT_TRUE(BuiltinVar_Set(set, BuiltinVar_Find("depth"), ARRAY_INDEX_NO_INDEX, far.get()));
    // The new layer is checked only after this call, which brings the instance's place up to date
    // with the depth that was set. It must join the lowest layer already there, not get a second
    // one of equal depth.
    UpdateActiveLists();
    EXPECT_EQ(set->m_layerId, lowest->id);
    // Empties the variable table again, since the count check above requires it to start out
    // empty.
    BuiltinVar_Clear();
}

// Offsets stored in the data count from the start of the file, so a word read from it indexes the
// bytes directly. The room list holds a count and then record offsets; word 88 of a record leads
// to the layer list, which has the same form. A layer's fixed part is 48 bytes, ending in the
// effect parameter count, and each parameter takes 12 bytes before the part that depends on the
// layer's kind.
TEST_F(RoomLayers, CorruptLayerDataFailsTheLoad)
{
    const std::vector<uint8_t> good = gamedata::WriteGameData(LayeredGame());
    const size_t data = RoomChunkData(good);
    const uint32_t record = Word(good, data + 4);
    const uint32_t list = Word(good, record + 88);
    const uint32_t firstLayer = Word(good, list + 4);
    const uint32_t instancesLayer = Word(good, list + 8);
    const uint32_t assetsLayer = Word(good, list + 12);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Each case breaks one count or offset. A count of 0x40000000 4-byte offsets comes to 2^32
    // bytes, which is 0 in 32 bits, so a wrapped size would look small. The asset cases add 12 to
    // pass over the layer's one ignored parameter; the tile list offset follows, then the sprite
    // list's.
    const Case cases[] = {
        {"layer count", list, 0x40000000},
        {"layer record", list + 4, 0x7FFFFFF0},
        {"layer name", firstLayer, 0x7FFFFFF0},
        {"effect parameter count", firstLayer + 44, 0x10000000},
        {"effect parameter value", firstLayer + 48 + 8, 0xFFFFFFF0},
        {"instance count", instancesLayer + 48, 0x20000000},
        {"asset list", assetsLayer + 48 + 12, 0x7FFFFFF0},
        {"sprite list count", Word(good, assetsLayer + 48 + 12 + 4), 1000000},
    };
    for (const Case& c : cases) {
        // Starts from an undamaged copy, so a failure can be put down to the one word changed.
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[c.at], &c.value, 4);
        EXPECT_FALSE(test_support::LoadGameBytes(bytes)) << c.what;
        Room_FreeAll();
        test_support::ReleaseGame();
    }
}

// The rooms spell the name "Stage" and "stage", so the match must ignore case. The layers also
// differ in id and depth, which shows whether the instance really moved.
TEST_F(RoomLayers, APersistentInstanceArrivesOnTheLayerOfItsName)
{
    gamedata::GameDescription game;
    gamedata::ObjectDescription traveller;
    traveller.name = "obj_traveller";
    traveller.persistent = true;
    game.objects = {traveller};
    gamedata::RoomDescription start;
    start.name = "rm_start";
    start.recordVersion = 2;
    start.instances = {Placed(100001)};
    RoomLayerDescription stage = LayerOf("Stage", 3, gamedata::ROOM_LAYER_INSTANCES, 25);
    stage.instanceIds = {100001};
    start.layers = {stage};
    gamedata::RoomDescription named;
    named.name = "rm_named";
    named.recordVersion = 2;
    named.layers = {LayerOf("stage", 50, gamedata::ROOM_LAYER_INSTANCES, 40)};
    gamedata::RoomDescription bare;
    bare.name = "rm_bare";
    bare.recordVersion = 2;
    game.rooms = {start, named, bare};
    game.header.roomOrder = {0, 1, 2};
    game.header.lastInstanceId = 100100;
    ASSERT_TRUE(test_support::LoadWriterGame(game));
    Instance_SetLastId(g_GameHeader.lastInstanceId);

    Run_StartRoom(0, true);
    CInstance* instance = Instance_FindById(100001);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->m_layerId, 3);
    Run_SwitchRoom(1);
    // The same object must cross the room change, not a new one with the same id.
    EXPECT_EQ(Instance_FindById(100001), instance);
    EXPECT_EQ(instance->m_layerId, 50);
    // The instance takes the depth of the layer it arrives on, 40 instead of 25, and carries it
    // into the next room, where the new layer is made at 40.
    EXPECT_EQ(instance->i_depth, 40.0f);
    EXPECT_EQ(Room_GetLayerById(g_RunRoom, 50)->elementCount, 1);
    // A room without a layer of that name gets one at the instance's depth.
    Run_SwitchRoom(2);
    const CLayer* made = Room_GetLayerById(g_RunRoom, instance->m_layerId);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->name, "stage");
    EXPECT_FALSE(made->dynamic);
    EXPECT_EQ(made->depth, 40);
}

// A header byte with its top bit set is a run of its low seven bits plus one: 0x83 repeats the
// next word 4 times. Without that bit it is the number of literal words that follow, so 0x02 is a
// pair and 0x00 is empty. The result counts the cells described, which can be more or fewer than
// the map has.
TEST(LayerCells, PackedCellsUnpackWithinBothBuffers)
{
    struct Case {
        std::vector<uint8_t> packed;
        int64_t cells;
        std::vector<uint32_t> expected;
        int64_t described;
    };
    const Case cases[] = {
        // One run of 4, then a literal pair.
        {{0x83, 9, 0, 0, 0, 0x02, 1, 0, 0, 0, 2, 0, 0, 0}, 6, {9, 9, 9, 9, 1, 2}, 6},
        // A run longer than the map writes only its cells.
        {{0x85, 3, 0, 0, 0}, 4, {3, 3, 3, 3}, 6},
        // A literal packet that claims more values than the bytes hold stops there.
        {{0x05, 4, 0, 0, 0, 5, 0}, 3, {4, 0, 0}, 1},
        // Empty literal packets describe nothing and the stream ends with its bytes.
        {{0x00, 0x00}, 2, {0, 0}, 0},
    };
    test_support::CapturingConsole console;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &console;
    for (const Case& c : cases) {
        console.text.clear();
        // Filled with zeros, so cells the stream never reaches show up as 0 in the expected
        // values.
        std::vector<uint32_t> cells(static_cast<size_t>(c.cells), 0);
        EXPECT_EQ(Tilemap_Unpack(c.packed.data(), static_cast<uint32_t>(c.packed.size()), cells.data(), c.cells),
                  c.described);
        EXPECT_EQ(cells, c.expected);
        // A stream that describes another number of cells than the map has says so.
        const std::string mismatch = "size mismatch got " + std::to_string(c.described) + " expected " +
                                     std::to_string(c.cells) + " - sz=" + std::to_string(c.cells - c.described) + "\n";
        // The second case describes 6 cells for a map of 4 and so reports "got 6 expected 4 -
        // sz=-2"; a matching stream prints nothing.
        EXPECT_EQ(console.text, c.described == c.cells ? "" : mismatch);
    }
    g_DebugConsole = saved;
}

// The digits form one number whose lowest byte is the first component, so "#ff" gives 1, 0, 0, 0.
// Text without the leading # or without hex digits gives four zeros.
TEST(LayerEffectColour, HexDigitsGiveFourComponentsLowestByteFirst)
{
    struct Case {
        const char* text;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"#FF0000FF", {1, 0, 0, 1}}, {"#ff", {1, 0, 0, 0}}, {"#FFFFFFFF0000000000000000000000000000", {1, 1, 1, 1}},
        {"FF0000FF", {0, 0, 0, 0}},  {"", {0, 0, 0, 0}},    {"#zz", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Starts at 9, a value no case expects, so the parser has to write all four components
        // even for text it cannot use.
        float components[4] = {9, 9, 9, 9};
        LayerEffect_ParseColour(c.text, components);
        EXPECT_EQ(std::vector<float>(components, components + 4), c.expected) << c.text;
    }
}

}  // namespace
