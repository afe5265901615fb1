// The tileset built-ins: the information struct with its animated tiles,
// the name, and what a missing tileset gives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runner/assets/background.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/core/object/object_base.h"
#include "runner/script/builtin_table.h"
#include "tests/draw/draw_test_support.h"
#include "tests/support/runner_fixture.h"

namespace tileset_builtins_test {

using draw_test::Arg;
using draw_test::Outcome;

// Registers the built-in table anew for each test and calls the tileset functions by name against
// one small animated tileset, checking the value or the error text that comes back. The fixture
// builds the tileset and keeps its index in m_index. The tests read struct members through Member,
// which yields NaN for a member that isn't there; NaN equals nothing, so the comparison then
// fails. The tileset borrows the fixture's frame array, so teardown clears it while that array
// still exists.
double Member(const RValue& object, const char* name)
{
    const RValue* member = OVObjectBase_FindMember(object.obj, name);
    return member != nullptr ? RValue_ToReal(member) : std::nan("");
}

class TilesetBuiltins : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        g_ErrorsThrow = true;
        // Four 16 x 16 tiles of two frames: rows [0 0] [1 2] [2 2] [3 0].
        auto* tileset = new CBackground();
        tileset->width = 64;
        tileset->height = 16;
        tileset->texture = 7;
        tileset->tileWidth = tileset->tileHeight = 16;
        tileset->tileHSep = 2;
        tileset->tileColumns = 4;
        tileset->framesPerTile = 2;
        tileset->tileCount = 4;
        // Stored in thousandths of what a script sees: 1500 here comes back as 1.5 in
        // frame_length_ms.
        tileset->frameLength = 1500;
        tileset->tileFrames = m_frames;
        // An empty entry goes in first, which gives the missing-tileset test an index below the
        // tileset's that holds nothing.
        Background_Add(nullptr, nullptr);
        m_index = Background_Add(tileset, "ts_water");
    }
    void TearDown() override
    {
        Builtin_FreeTable();
        // Has to come before the clear, while the index still finds the tileset.
        Background_Get(m_index)->texture = -1;  // made up: nothing to release
        Background_Clear();
    }
    static Outcome Call(const char* name, std::vector<Arg> args)
    {
        return draw_test::DrawBuiltinsTest_Call(name, args);
    }

    // Two entries a tile, so tile t starts at 2 * t: tile 1 reads entries 2 and 3, which are 1 and
    // 2. The tileset points at this array and must not outlive it.
    int32_t m_frames[8] = {0, 0, 1, 2, 2, 2, 3, 0};
    int32_t m_index = -1;
};

TEST_F(TilesetBuiltins, InfoListsOnlyTheTilesThatShowAnotherTile)
{
    const Outcome info = Call("tileset_get_info", {m_index});
    ASSERT_EQ(info.error, "");
    const struct {
        const char* member;
        double expected;
    } members[] = {{"width", 64},
                   {"height", 16},
                   {"texture", 7},
                   {"tile_width", 16},
                   {"tile_height", 16},
                   {"tile_horizontal_separator", 2},
                   {"tile_vertical_separator", 0},
                   {"tile_columns", 4},
                   {"tile_count", 4},
                   {"frame_count", 2},
                   {"frame_length_ms", 1.5}};
    for (const auto& m : members) EXPECT_EQ(Member(*info.value.get(), m.member), m.expected) << m.member;
    const RValue* frames = OVObjectBase_FindMember(info.value.get()->obj, "frames");
    ASSERT_NE(frames, nullptr);
    // Animated tiles are keyed by their number as text, and the value is the array of tiles shown
    // in turn: 1, then 2.
    const RValue* one = OVObjectBase_FindMember(frames->obj, "1");
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->arr->m_length, 2);
    EXPECT_EQ(one->arr->m_pItems[0].real, 1.0);
    EXPECT_EQ(one->arr->m_pItems[1].real, 2.0);
    // Tile 0 starts empty, tile 2 shows only itself, tile 3 runs to its 0.
    for (const char* still : {"0", "2", "3"}) EXPECT_FALSE(OVObjectBase_HasVar(frames->obj, still)) << still;
}

TEST_F(TilesetBuiltins, AMissingTilesetIsUndefinedForInfoAndAnErrorForItsTexture)
{
    // The empty entry, an index beyond the tileset's, and a negative one.
    for (const int32_t missing : {0, 2, -1}) {
        SCOPED_TRACE(missing);
        const Outcome info = Call("tileset_get_info", {missing});
        EXPECT_EQ(info.error, "");
        EXPECT_EQ(RValue_Kind(info.value.get()), VALUE_UNDEFINED);
        EXPECT_EQ(std::string(RValue_GetStringOrEmpty(Call("tileset_get_name", {missing}).value.get())), "<undefined>");
        for (const char* name : {"tileset_get_texture", "tileset_get_uvs"})
            EXPECT_EQ(Call(name, {missing}).error, "Trying to get texture from non-existing background.") << name;
    }
    EXPECT_EQ(std::string(RValue_GetStringOrEmpty(Call("tileset_get_name", {m_index}).value.get())), "ts_water");
    // Without a page entry: the texture itself, and the whole texture's coordinates.
    const Outcome texture = Call("tileset_get_texture", {m_index});
    EXPECT_EQ(RValue_Kind(texture.value.get()), VALUE_PTR);
    // The pointer field carries the texture number 7 itself, so it is compared as an integer and
    // must not be dereferenced.
    EXPECT_EQ(reinterpret_cast<intptr_t>(texture.value.get()->ptr), 7);
    const Outcome uvs = Call("tileset_get_uvs", {m_index});
    ASSERT_EQ(uvs.value.get()->arr->m_length, 8);
    const double whole[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(uvs.value.get()->arr->m_pItems[i].real, whole[i]) << i;
}

}  // namespace tileset_builtins_test
