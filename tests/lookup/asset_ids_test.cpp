// asset_get_ids and asset_get_index as a game calls them, on a writer-made
// game whose tables have holes: each kind lists its live assets in index
// order from its own table (objects without the internal object or a
// nameless record), and finds an asset by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/shader/shader.h"
#include "runner/room/room_table.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace asset_ids_test {

gamedata::ObjectDescription NamedObject(std::optional<std::string> name)
{
    gamedata::ObjectDescription object;
    object.name = std::move(name);
    return object;
}

gamedata::RoomDescription NamedRoom(const char* name)
{
    gamedata::RoomDescription room;
    room.name = name;
    return room;
}

// Every kind here with a hole at index 1; the objects also with a nameless
// record. The shader table closes its holes up: its ids run on without one.
gamedata::GameDescription HoledGame()
{
    gamedata::GameDescription game;
    game.objects = {NamedObject("o_first"), std::nullopt, NamedObject("o_third"), NamedObject(std::nullopt)};
    game.rooms = {NamedRoom("rm_first"), std::nullopt, NamedRoom("rm_third")};
    game.paths = {gamedata::PathDescription{"pth_first", 0, true, 4, {}}, std::nullopt,
                  gamedata::PathDescription{"pth_third", 0, true, 4, {}}};
    game.timelines = {gamedata::TimelineDescription{"tl_first", {}}, std::nullopt,
                      gamedata::TimelineDescription{"tl_third", {}}};
    game.shaders = {gamedata::ShaderDescription{"sh_first"}, std::nullopt, gamedata::ShaderDescription{"sh_third"}};
    return game;
}

class AssetIds : public test_support::RunnerTest {
protected:
    void SetUp() override { ASSERT_TRUE(test_support::LoadWriterGame(HoledGame())); }
    // The shaders' and objects' names point into the game data: they go first.
    void TearDown() override
    {
        Room_FreeAll();
        Shader_FreeAll();
        test_support::ReleaseGame();
    }

    // The indexes of the references asset_get_ids gives for the kind, each checked to carry it.
    static std::vector<int32_t> Ids(int32_t kind)
    {
        qwl::Value result = test_support::CallBuiltin("asset_get_ids", nullptr, {static_cast<double>(kind)});
        std::vector<int32_t> ids;
        EXPECT_EQ(RValue_Kind(result.get()), VALUE_ARRAY);
        if (RValue_Kind(result.get()) != VALUE_ARRAY) return ids;
        for (int32_t i = 0; i < RefArray_Length(result.get()->arr); ++i) {
            const RValue* reference = RefArray_Element(result.get()->arr, i);
            EXPECT_EQ(RValue_RefType(reference) & 0xffu, static_cast<uint32_t>(kind));
            ids.push_back(RValue_RefIndex(reference));
        }
        return ids;
    }
};

TEST_F(AssetIds, EachKindListsItsLiveAssetsInOrder)
{
    const struct {
        int32_t kind;
        std::vector<int32_t> ids;
    } cases[] = {
        {0, {0, 2}},  // the nameless record (3) and the internal object (4) are left out
        {3, {0, 2}},  // rooms
        {5, {0, 2}},  // paths
        {8, {0, 2}},  // timelines
        {10, {0, 1}}, // shaders
        {1, {}},      // no sprites
        {14, {}},     // no such kind
    };
    for (const auto& c : cases) EXPECT_EQ(Ids(c.kind), c.ids) << "kind " << c.kind;
}

TEST_F(AssetIds, NamesFindTheirAssetPastTheHole)
{
    const struct {
        const char* name;
        int32_t index;
    } cases[] = {{"pth_third", 2}, {"tl_third", 2}, {"tl_first", 0}, {"rm_third", 2}, {"o_third", 2}, {"sh_third", 1}, {"tl_second", -1}};
    for (const auto& c : cases) {
        qwl::Value found = test_support::CallBuiltin("asset_get_index", nullptr, {qwl::Value(c.name)});
        const double index = RValue_Kind(found.get()) == VALUE_REF ? RValue_RefIndex(found.get()) : found.get()->real;
        EXPECT_EQ(index, c.index) << c.name;
    }
}

}  // namespace asset_ids_test
