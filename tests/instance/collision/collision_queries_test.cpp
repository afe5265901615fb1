/*
 * Checks the collision builtins by calling them by name through the builtin table, then checks the
 * hit transfer and the tilemap cell tests by calling their functions directly. The main fixture
 * loads a game of three objects, registers the builtins and rebuilds the collision index for an
 * empty room; each test then creates the instances it needs and compares the ids that results
 * name. Global pointers to the link record and the room point into the fixture, so both must be in
 * place before a builtin runs. The tilemap fixture needs no game or room: it fills a setup
 * structure by hand and passes it to the cell functions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/struct_building.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/collision/collision_queries.h"
#include "runner/instance/collision/collision_queries_tilemap_cells.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/script/link_record.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace collision_queries_test {

// Each value is the index an object gets in SetUp, so the order here must match the list of names
// there. The tests pass these same values to the builtins as targets.
enum TestObject : int32_t { OBJ_A, OBJ_B, OBJ_CHILD };
constexpr int32_t kBoxSprite = 0;
constexpr double kNoOne = -4.0;

// A table with a single null entry, shared by varNames and builtinRefs, so the link record has
// both tables while neither names anything.
OVCVarRow* g_noRows[] = {nullptr};

// An argument as a test writes it: a number, or a value built for the call.
using test_support::BuiltinArg;
using test_support::CallBuiltin;

class CollisionQueries : public test_support::RunnerTest {
protected:
    // Works from the bottom up: the sprite comes before the objects that name it, the link record
    // before the game is loaded, the event lists after the objects exist, and the room before the
    // index is rebuilt for it.
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        // Emptying the sprite table first lets the next sprite take index 0, which the objects
        // refer to as kBoxSprite; the assertion stops the test if it lands elsewhere.
        Sprite_FreeAll();
        ASSERT_EQ(test_support::AddBoxSprite(), kBoxSprite);

        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        g_pLinkRecord = &m_record;
        gamedata::GameDescription game;
        for (const char* name : {"obj_a", "obj_b", "obj_child"}) {
            gamedata::ObjectDescription object;
            object.name = name;
            object.sprite = kBoxSprite;
            game.objects.push_back(object);
        }
        // The parent is given by index, and this link is what lets a query for OBJ_A answer with
        // an instance of OBJ_CHILD.
        game.objects[OBJ_CHILD]->parent = OBJ_A;
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        Object_BuildEventLists();
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();

        // m_room owns the room; g_RunRoom only borrows the pointer.
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        CollisionTree_Rebuild(true);
    }

    // Users go before what they use: instances and room first, then the lists and tables, then the
    // game data, and last the sprites that the objects name.
    void TearDown() override
    {
        test_support::FreeRoomAndInstances(m_room);
        DS_FreeAll();
        Builtin_FreeTable();
        Object_FreeEventLists();
        test_support::ReleaseGame();
        Sprite_FreeAll();
    }

    static CInstance* Create(int32_t object, float x, float y = 0.0f)
    {
        return Command_CreateInstanceDepth(object, x, y, 0, nullptr, nullptr);
    }

    // The instance id a result names, or the real it holds (-4: none).
    static double Answer(const qwl::Value& result)
    {
        // A hit comes back as a reference whose index is the instance id, while a miss is a plain
        // real, so the kind has to be checked before either field is read.
        if (RValue_Kind(result.get()) == VALUE_REF) return RValue_RefIndex(result.get());
        // Any other kind becomes -999, which is neither kNoOne nor a 0 or 1 answer, so a result of
        // the wrong kind doesn't pass for a miss.
        return RValue_Kind(result.get()) == VALUE_REAL ? result.get()->real : -999.0;
    }

    // Builds a reference of whatever type a test asks for, including types the builtins must
    // refuse. The flags are set by hand so that they are 0 whatever the init call leaves in them.
    static RValue Ref(uint32_t type, int32_t index)
    {
        RValue value;
        RValue_InitRefTyped(&value, type, index);
        value.flags = 0;
        return value;
    }

    // Builds a script array by storing the numbers one index at a time; an empty vector gives an
    // array without elements.
    static qwl::Value Array(std::vector<double> numbers)
    {
        qwl::Value array;
        array->arr = Array_Create();
        array->kind = VALUE_ARRAY;
        for (size_t i = 0; i < numbers.size(); ++i) {
            const qwl::Value item(numbers[i]);
            Value_SetIndexed(array.get(), item.get(), nullptr, static_cast<int32_t>(i));
        }
        return array;
    }

    // Runs the call with errors turned into exceptions and returns the message, or an empty string
    // if nothing was raised. Tests therefore compare with "" to show that a call succeeded.
    template <typename F>
    static std::string ErrorOf(F&& call)
    {
        g_ErrorsThrow = true;
        std::string message;
        try {
            call();
        } catch (OVQWLException& exception) {
            message = OVQWLException_GetMessage(exception);
            // The text has already been copied into message, so the value carried by the exception
            // can be released here.
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        return message;
    }

    // The instance ids (or tilemap element ids) a list holds, in order.
    static std::vector<int32_t> ListIds(double list)
    {
        std::vector<int32_t> ids;
        // The result is used without a null check, so the list must exist.
        const CDS_List* items = DsList_Get(static_cast<int32_t>(list));
        for (int32_t i = 0; i < items->Size(); ++i) {
            const RValue* item = items->Get(i);
            // References give their index and other items are read as reals, so a stored 7.0 comes
            // out as 7 beside the ids of the hits.
            ids.push_back(RValue_Kind(item) == VALUE_REF ? RValue_RefIndex(item) : static_cast<int32_t>(item->real));
        }
        return ids;
    }

    // g_pLinkRecord points here from SetUp on, so the record is a member and not a local of SetUp.
    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
};

TEST_F(CollisionQueries, SingleQueriesAnswerTheFirstInstanceOfTheTargetOrNoOne)
{
    CInstance* a1 = Create(OBJ_A, 0.0f);
    CInstance* b1 = Create(OBJ_B, 40.0f);
    CInstance* child = Create(OBJ_CHILD, 100.0f);
    // The ids are converted here because the rows brace-initialise doubles, where a non-constant
    // integer would be a narrowing conversion.
    const double a1Id = a1->i_id;
    const double b1Id = b1->i_id;
    const double childId = child->i_id;

    struct Row {
        const char* what;
        const char* name;
        CInstance* self;
        std::vector<double> arguments;
        double expected;
    };
    // The instances stand at x = 0, 40 and 100. A target of -3 means all instances, and the last
    // number of a collision_ row is its not-me flag. Point (105, 5) falls in the child's box, so
    // asking for OBJ_A there answers the child; rectangle 20 to 30 lies in the gap between a and b
    // and meets nothing.
    const Row rows[] = {
        {"point in a's box", "collision_point", nullptr, {5, 5, OBJ_A, 0, 0}, a1Id},
        {"point, object with no instance there", "collision_point", nullptr, {5, 5, OBJ_B, 0, 0}, kNoOne},
        {"point by id", "collision_point", nullptr, {45, 5, b1Id, 0, 0}, b1Id},
        {"point, all instances", "collision_point", nullptr, {105, 5, -3, 0, 0}, childId},
        {"a parent's query finds its child", "collision_point", nullptr, {105, 5, OBJ_A, 0, 0}, childId},
        {"not-me leaves self out", "collision_point", a1, {5, 5, OBJ_A, 0, 1}, kNoOne},
        {"not-me means nothing without an instance", "collision_point", nullptr, {5, 5, OBJ_A, 0, 1}, a1Id},
        {"rectangle between them", "collision_rectangle", nullptr, {20, 0, 30, 10, -3, 0, 0}, kNoOne},
        {"rectangle reaching b", "collision_rectangle", nullptr, {20, 0, 45, 10, -3, 0, 0}, b1Id},
        {"rectangle corners in any order", "collision_rectangle", nullptr, {45, 10, 20, 0, OBJ_B, 0, 0}, b1Id},
        {"line through b", "collision_line", nullptr, {30, 5, 60, 5, -3, 0, 0}, b1Id},
        {"circle around a", "collision_circle", nullptr, {8, 8, 3, OBJ_A, 0, 0}, a1Id},
        {"ellipse missing them", "collision_ellipse", nullptr, {20, 20, 30, 30, -3, 0, 0}, kNoOne},
        {"position", "instance_position", nullptr, {45, 5, OBJ_B}, b1Id},
        {"place: a moved onto b", "instance_place", a1, {38, 0, OBJ_B}, b1Id},
        {"place: a where it stands meets no b", "instance_place", a1, {0, 0, OBJ_B}, kNoOne},
    };
    for (const Row& row : rows) {
        std::vector<BuiltinArg> arguments(row.arguments.begin(), row.arguments.end());
        double answer = 0;
        // The answer is captured by reference while the error text is compared, so one call serves
        // both checks.
        EXPECT_EQ(ErrorOf([&] { answer = Answer(CallBuiltin(row.name, row.self, arguments)); }), "") << row.what;
        EXPECT_EQ(answer, row.expected) << row.what;
    }
    // The asking instance is put back where it stood.
    EXPECT_EQ(a1->i_x, 0.0f);

    // Arrays are tried element by element; the first that hits answers.
    EXPECT_EQ(Answer(CallBuiltin("collision_point", nullptr, {5, 5, Array({OBJ_B, OBJ_A}), 0, 0})), a1Id);
    // With no element to try, the result is the same as a miss.
    EXPECT_EQ(Answer(CallBuiltin("collision_point", nullptr, {5, 5, Array({}), 0, 0})), kNoOne);
    // A typed object reference must act like the bare object number.
    EXPECT_EQ(Answer(CallBuiltin("collision_point", nullptr, {5, 5, Ref(REFTYPE_OBJECT, OBJ_A), 0, 0})), a1Id);
}

// collision_ellipse passes not-me on whatever self is; a struct as self
// (code run in a struct's scope) has no id, so nothing is left out.
TEST_F(CollisionQueries, EllipseNotMeWithAStructAsSelfLeavesNothingOut)
{
    const double id = Create(OBJ_A, 0.0f)->i_id;
    qwl::Value scope;
    RValue_SetNewStruct(scope.get());
    // The pointer is only borrowed, so scope has to stay alive until the call returns.
    auto* self = reinterpret_cast<CInstance*>(scope->obj);
    // The ellipse lies inside the instance's box and the target is that instance's own id, so
    // leaving anything out would turn the answer into kNoOne.
    EXPECT_EQ(Answer(CallBuiltin("collision_ellipse", self, {2, 2, 12, 12, id, 0, 1})), id);
}

TEST_F(CollisionQueries, MeetingAndEmptinessAnswerOneOrZero)
{
    CInstance* a = Create(OBJ_A, 0.0f);
    CInstance* b = Create(OBJ_B, 40.0f);
    struct Row {
        const char* what;
        const char* name;
        CInstance* self;
        std::vector<double> arguments;
        double expected;
    };
    // place_empty answers in the opposite sense to the meeting calls. Moving a to x = 30 reaches b
    // at 40, so place_meeting gives 1 there and place_empty gives 0.
    const Row rows[] = {
        {"place_meeting onto b", "place_meeting", a, {30, 0, OBJ_B}, 1},
        {"place_meeting where a stands", "place_meeting", a, {0, 0, OBJ_B}, 0},
        {"place_empty with a target", "place_empty", a, {0, 0, OBJ_B}, 1},
        {"place_empty of every instance", "place_empty", a, {30, 0}, 0},
        {"position_meeting", "position_meeting", nullptr, {41, 1, OBJ_B}, 1},
        {"position_meeting beside it", "position_meeting", nullptr, {20, 1, OBJ_B}, 0},
        // -2 in a real target stands for other, which the call makes b.
        {"position_meeting of other", "position_meeting", b, {41, 1, -2}, 1},
    };
    for (const Row& row : rows) {
        std::vector<BuiltinArg> arguments(row.arguments.begin(), row.arguments.end());
        EXPECT_EQ(Answer(CallBuiltin(row.name, row.self, arguments)), row.expected) << row.what;
    }
}

// The first two messages are matched whole, with their closing newline; collision_point names
// itself in its text, while collision_circle speaks only of a collision test.
TEST_F(CollisionQueries, AHandleOfAnotherKindIsReportedAndATilemapWithoutTilesIsNeverMet)
{
    Create(OBJ_A, 0.0f);
    EXPECT_EQ(ErrorOf([] {
                  CallBuiltin("collision_point", nullptr, {5, 5, Ref(REFTYPE_SPRITE, 0), 0, 0});
              }),
              "collision_point being called with handle that isn't a tilemap, instance or object 16777217\n");
    EXPECT_EQ(ErrorOf([] {
                  CallBuiltin("collision_circle", nullptr, {5, 5, 2, Ref(REFTYPE_SOUND, 0), 0, 0});
              }),
              "Collision test being called with handle that isn't a tilemap, instance or object 16777218\n");
    // Inside an array the same reference is only the number it carries: sprite 0 as object 0.
    qwl::Value elements = Array({});
    // OBJ_A is 0, so read as a bare number this sprite reference names the object whose instance
    // covers (5, 5).
    RValue sprite = Ref(REFTYPE_SPRITE, OBJ_A);
    Value_SetIndexed(elements.get(), &sprite, nullptr, 0);
    double answer = 0;
    EXPECT_EQ(ErrorOf([&] { answer = Answer(CallBuiltin("collision_point", nullptr, {5, 5, elements, 0, 0})); }), "");
    // Both checks are needed: answer starts at 0, which already differs from kNoOne, so the empty
    // error text is what shows that the call completed.
    EXPECT_NE(answer, kNoOne);
    // A handle that is no number is reported as the argument it is.
    EXPECT_EQ(ErrorOf([] {
                  // The message counts arguments from 1, so the target, third in the call, is
                  // argument 3. A default-built value is undefined.
                  CallBuiltin("collision_point", nullptr, {5, 5, qwl::Value(), 0, 0});
              }),
              "collision_point argument 3 incorrect type (undefined) expecting a Number (OVGI32)");

    // A tilemap reference that names no element of the room meets nothing.
    EXPECT_EQ(Answer(CallBuiltin("instance_position", nullptr, {5, 5, Ref(REFTYPE_BACKGROUND, 3)})), kNoOne);
}

TEST_F(CollisionQueries, ListFormsAppendEveryHitInOrderOfDistanceWhenAsked)
{
    // Created in the order 80, 20, 50, so that neither creation order nor its reverse can pass for
    // order of distance.
    CInstance* far = Create(OBJ_A, 80.0f);
    CInstance* near = Create(OBJ_A, 20.0f);
    CInstance* middle = Create(OBJ_B, 50.0f);
    const double list = DsList_Create();
    qwl::Value existing(7.0);
    // An entry that is there beforehand shows that hits are appended after it.
    DsList_Get(static_cast<int32_t>(list))->Add(existing.get());

    // Rectangle centre (0, 8): nearest first; the list keeps what it held.
    EXPECT_EQ(Answer(CallBuiltin("collision_rectangle_list", nullptr, {-100, 0, 100, 16, -3, 0, 0, list, 1})), 3.0);
    // The call answered 3, the number of hits, though the list now holds four items. From x = 0
    // the instances at 20, 50 and 80 follow in that order.
    EXPECT_EQ(ListIds(list), (std::vector<int32_t>{7, near->i_id, middle->i_id, far->i_id}));

    // Unordered: as the index met them; an object named twice lists its instances twice.
    DsList_Clear(static_cast<int32_t>(list));
    EXPECT_EQ(Answer(CallBuiltin("collision_circle_list", nullptr, {50, 8, 100, Array({OBJ_A, OBJ_A}), 0, 0, list, 0})),
              4.0);
    std::vector<int32_t> ids = ListIds(list);
    // This form promises no order, so the ids are sorted before the comparison. The expected list
    // begins with far because it was created first and has the lower id. The circle covers middle
    // too, but the array names only OBJ_A.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{far->i_id, far->i_id, near->i_id, near->i_id}));

    // instance_position_list may leave out its ordered flag.
    DsList_Clear(static_cast<int32_t>(list));
    // Only the instance at x = 50 covers (55, 5).
    EXPECT_EQ(Answer(CallBuiltin("instance_position_list", nullptr, {55, 5, -3, list})), 1.0);
    EXPECT_EQ(ListIds(list), (std::vector<int32_t>{middle->i_id}));

    EXPECT_EQ(ErrorOf([] {
                  CallBuiltin("collision_point_list", nullptr, {5, 5, -3, 0, 0, 999, 0});
              }),
              "Data structure with index does not exist.");
}

// The callback handed to CollisionList_Transfer; context is the vector to fill. It copies out the
// type and index, so nothing depends on the reference after it returns.
void CollectReference(void* context, const RValue* reference)
{
    static_cast<std::vector<std::pair<uint32_t, int32_t>>*>(context)->push_back(
        {RValue_RefType(reference), RValue_RefIndex(reference)});
}

TEST_F(CollisionQueries, OrderingPutsATilemapWithoutTileDataAtTheOrderPoint)
{
    CInstance* atPoint = Create(OBJ_A, 10.0f, 10.0f);
    CInstance* away = Create(OBJ_A, 30.0f, 10.0f);
    // A hit with a null instance stands for a tilemap and carries its element id, here 5.
    const CollisionHits hits = {{away, 0}, {nullptr, 5}, {atPoint, 0}};
    std::vector<std::pair<uint32_t, int32_t>> out;
    EXPECT_EQ(CollisionList_Transfer(hits, CollectReference, &out, 10.0f, 10.0f, true), 3);
    ASSERT_EQ(out.size(), 3u);
    // The instance at the point and the tilemap share distance 0; either may come first.
    EXPECT_EQ(out[2], (std::pair<uint32_t, int32_t>{REFTYPE_INSTANCE, away->i_id}));
    // The callback appends, so the earlier results must go before the next transfer.
    out.clear();
    CollisionList_Transfer(hits, CollectReference, &out, 10.0f, 10.0f, false);
    // Without ordering the hits keep their given order, which puts the tilemap second.
    EXPECT_EQ(out[1], (std::pair<uint32_t, int32_t>{REFTYPE_BACKGROUND, 5}));
}

// A 4 x 3 map of 8 x 8 cells at (100, 50) (its layer moves it by (4, 2)):
// tiles in row 0 at columns 0 and 3, and one in row 2 whose only animation
// frame draws nothing.
class TilemapCells : public test_support::RunnerTest {
protected:
    // The origin is the map position plus the layer offset, 100 + 4 and 50 + 2, and must be
    // changed along with them. Four by three cells of 8 then cover x from 104 to 136 and y from 52
    // to 76.
    void SetUp() override
    {
        m_sprite.width = 32;
        m_sprite.height = 32;
        m_sprite.frameCount = 1;
        m_sprite.collisionKind = SPRITE_COLLISION_BOX;
        m_setup.map.x = 100.0f;
        m_setup.map.y = 50.0f;
        m_setup.map.layerX = 4.0f;
        m_setup.map.layerY = 2.0f;
        m_setup.map.width = 4;
        m_setup.map.height = 3;
        // The map points at the fixture's own array, so a test can change a tile after SetUp.
        m_setup.map.tiles = m_tiles;
        m_setup.tileset.tileWidth = 8;
        m_setup.tileset.tileHeight = 8;
        m_setup.tileset.frameTable = m_frames;
        m_setup.tileset.frameTableLength = 4;
        m_setup.sprite = &m_sprite;
        m_setup.originX = 104.0f;
        m_setup.originY = 52.0f;
    }

    // Tile 1 draws image 5, tile 2 draws image 6, tile 3 draws nothing.
    uint32_t m_frames[4] = {0, 5, 6, 0};
    // Stored row by row, four to a row: index 3 is the last column of row 0, and index 8 is the
    // first column of row 2.
    uint32_t m_tiles[12] = {1, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0};
    CSprite m_sprite;
    TilemapCollisionSetup m_setup;
};

TEST_F(TilemapCells, ShapesHitOnlyCellsThatDrawSomething)
{
    struct Case {
        const char* what;
        bool (*test)(const TilemapCollisionSetup&);
        bool expected;
    };
    // A cell is the distance from the origin divided by 8. Point (113, 53) gives column 1, row 0,
    // which is empty; (105, 69) gives row 2, where tile 3 draws nothing; x = 137 gives column 4,
    // past the last. The line from (90, 40) to (110, 60) is at y = 54 when x reaches 104, so it
    // enters the first cell.
    const Case cases[] = {
        {"point in the first cell", [](const TilemapCollisionSetup& s) { return TilemapCells_Point(s, 105, 53); },
         true},
        {"point in an empty cell", [](const TilemapCollisionSetup& s) { return TilemapCells_Point(s, 113, 53); },
         false},
        {"point left of the map", [](const TilemapCollisionSetup& s) { return TilemapCells_Point(s, 103, 53); }, false},
        {"point above the map", [](const TilemapCollisionSetup& s) { return TilemapCells_Point(s, 105, 51); }, false},
        {"point right of the map", [](const TilemapCollisionSetup& s) { return TilemapCells_Point(s, 137, 53); },
         false},
        {"point in a tile that draws nothing",
         [](const TilemapCollisionSetup& s) { return TilemapCells_Point(s, 105, 69); }, false},
        {"rectangle wholly outside",
         [](const TilemapCollisionSetup& s) { return TilemapCells_Rect(s, 0, 0, 100, 200, false); }, false},
        {"rectangle reaching a fraction into the last column",
         [](const TilemapCollisionSetup& s) { return TilemapCells_Rect(s, 128.5f, 40, 200, 53, false); }, true},
        {"rectangle over empty cells only",
         [](const TilemapCollisionSetup& s) { return TilemapCells_Rect(s, 113, 60, 126, 75, false); }, false},
        {"line crossing the first cell",
         [](const TilemapCollisionSetup& s) { return TilemapCells_Line(s, 90, 40, 110, 60, false); }, true},
        {"ellipse in the empty middle",
         [](const TilemapCollisionSetup& s) { return TilemapCells_Ellipse(s, 113, 61, 127, 67, false); }, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.test(m_setup), c.expected) << c.what;

    // A tile index past the frame table draws nothing.
    m_tiles[5] = 9;
    // The point falls in column 1, row 1, which is index 5; its tile 9 lies beyond the four
    // entries of the frame table.
    EXPECT_FALSE(TilemapCells_Point(m_setup, 113, 61));
}

TEST_F(TilemapCells, TileCornersFollowTheMirrorFlipAndRotateBits)
{
    // Image 5 of a 32-pixel-wide sprite of 8 x 8 tiles: column 1, row 1.
    const TileQuad plain = Tilemap_TileCorners(m_setup, 5, 1);
    // Corners run top left, top right, bottom right, bottom left, so image 5 spans 8 to 16 both
    // ways.
    EXPECT_EQ(std::vector<float>(plain.x, plain.x + 4), (std::vector<float>{8, 16, 16, 8}));
    EXPECT_EQ(std::vector<float>(plain.y, plain.y + 4), (std::vector<float>{8, 8, 16, 16}));
    // The high bits sit on top of tile index 1. This one swaps the left and right x values.
    const TileQuad mirrored = Tilemap_TileCorners(m_setup, 5, 0x10000001);
    EXPECT_EQ(std::vector<float>(mirrored.x, mirrored.x + 4), (std::vector<float>{16, 8, 8, 16}));
    // Rotation moves each corner along by one place: the first becomes (8, 16), which was the last
    // corner of the plain tile.
    const TileQuad rotated = Tilemap_TileCorners(m_setup, 5, 0x40000001);
    EXPECT_EQ(std::vector<float>(rotated.x, rotated.x + 4), (std::vector<float>{8, 8, 16, 16}));
    EXPECT_EQ(std::vector<float>(rotated.y, rotated.y + 4), (std::vector<float>{16, 8, 8, 16}));
}

}  // namespace collision_queries_test
