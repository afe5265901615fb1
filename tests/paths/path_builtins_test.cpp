// The path_* built-ins on paths from the game-data file and made at run time.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runner/core/error/error_settings.h"
#include "runner/core/value/conversions.h"
#include "runner/gamedata/game_data.h"
#include "runner/paths/path.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace path_builtins_test {

// Drives the path_* built-ins by name and checks their results, the defaults they give for empty
// slots, and their error messages. Every test first calls Load, which builds a game from a list of
// paths and so decides which slots of the path table are filled; TearDown releases that game
// again. After that the tests work through path indexes alone, as a script would.
class PathBuiltins : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override { ErrorSettings_SetHeadless(true); }
    void TearDown() override { GameData_Release(); }

    // An entry without a value keeps its index as an empty slot. The return type has to be void,
    // because ASSERT_TRUE leaves the function with a plain return.
    static void Load(std::vector<std::optional<gamedata::PathDescription>> paths)
    {
        gamedata::GameDescription game;
        game.paths = std::move(paths);
        ASSERT_TRUE(test_support::LoadWriterGame(game));
    }

    // Looks at the kind first, so that a result that is not a string shows up as such in a failed
    // comparison.
    std::string Name(double index)
    {
        qwl::Value value = Call("path_get_name", {index});
        return RValue_Kind(value.get()) == VALUE_STRING ? RValue_GetStringOrEmpty(value.get()) : "(not a string)";
    }
};

TEST_F(PathBuiltins, NewPathsAreNumberedAfterNoFilePathsAndNamedByIndex)
{
    Load({});
    EXPECT_EQ(Num("path_add", {}), 0);
    EXPECT_EQ(Num("path_add", {}), 1);
    EXPECT_EQ(Name(0), "__newpath0");
    EXPECT_EQ(Name(1), "__newpath1");
    for (double missing : {-1.0, 2.0, 100.0}) EXPECT_EQ(Num("path_exists", {missing}), 0) << missing;
    // Asking whether a bad index exists is no error, unlike reading from one as below.
    EXPECT_EQ(ErrorOf("path_exists", {-1}), "");
    // The "max" in the message is the number of slots, 2, not the last index.
    EXPECT_NE(ErrorOf("path_get_length", {5}).find("invalid reference to (path) - requested 5 max is 2"),
              std::string::npos);
}

TEST_F(PathBuiltins, FilePathsReadBackAndADuplicateKeepsTheirSettings)
{
    gamedata::PathDescription round{"pth_round", 1, true, 12, {{0, 0, 100}, {100, 0, 50}, {100, 100, 100}}};
    // The empty first entry puts pth_round at index 1.
    Load({std::nullopt, round});
    EXPECT_EQ(Num("path_exists", {0}), 0);
    EXPECT_EQ(Name(1), "pth_round");
    EXPECT_EQ(Num("path_get_precision", {1}), 12) << "a file's precision is not clamped";
    const double copy = Num("path_duplicate", {1});
    EXPECT_EQ(copy, 2);
    // The copy is named after its own new slot, not after its source.
    EXPECT_EQ(Name(copy), "__newpath2");
    for (const char* getter : {"path_get_kind", "path_get_closed", "path_get_precision", "path_get_number",
                               "path_get_length"})
        EXPECT_EQ(Num(getter, {copy}), Num(getter, {1})) << getter;
    EXPECT_EQ(Num("path_get_point_speed", {copy, 1}), 50);
    // A point index out of range gives speed 1 and position 0, where an empty path slot mostly
    // gives -1.
    EXPECT_EQ(Num("path_get_point_speed", {copy, 99}), 1);
    EXPECT_EQ(Num("path_get_point_x", {copy, 99}), 0);
    // The copy had kind 1. An out-of-range 5 is not ignored but sets the kind to 0.
    Call("path_set_kind", {copy, 5});
    EXPECT_EQ(Num("path_get_kind", {copy}), 0);
    // The empty slot: getters answer their defaults, editors do nothing.
    const struct {
        const char* getter;
        std::vector<test_support::BuiltinArg> args;
        double missing;
    } defaults[] = {{"path_get_length", {0}, -1}, {"path_get_closed", {0}, 0},   {"path_get_number", {0}, -1},
                    {"path_get_x", {0, 0.5}, -1}, {"path_get_point_y", {0, 0}, -1}};
    for (const auto& d : defaults) EXPECT_EQ(Num(d.getter, d.args), d.missing) << d.getter;
    EXPECT_EQ(ErrorOf("path_duplicate", {0}), "Trying to duplicate non-existing path.");
}

TEST_F(PathBuiltins, DeletedPathsAndFailedCopiesAreReported)
{
    Load({});
    const double p = Num("path_add", {});
    const double q = Num("path_add", {});
    Call("path_add_point", {p, 10, 20, 100});
    EXPECT_EQ(Num("path_delete", {p}), 1);
    EXPECT_EQ(Num("path_exists", {p}), 0);
    // The slot stays in the table after the deletion, so this gives the default and not the
    // invalid reference error.
    EXPECT_EQ(Num("path_get_number", {p}), -1);
    EXPECT_EQ(Name(p), "<undefined>");
    EXPECT_EQ(ErrorOf("path_delete", {p}), "Trying to delete non-existing path.");
    EXPECT_EQ(ErrorOf("path_append", {p, q}), "Appending to non-existing path.");
    EXPECT_EQ(ErrorOf("path_append", {q, p}), "Appending a non-existing path.");
    EXPECT_EQ(ErrorOf("path_assign", {q, p}), "Error assigning a path.");
    // Assigning a path to itself has its own message, even though the path exists.
    EXPECT_EQ(ErrorOf("path_assign", {q, q}), "ERROR: Can not assign a path to itself!");
    Call("path_add_point", {q, 1, 2, 3});
    Call("path_assign", {p, q});  // the empty slot gets a path again
    // The deleted path had a point of speed 100 here; reading 3 shows that the slot now holds the
    // points of q.
    EXPECT_EQ(Num("path_get_point_speed", {p, 0}), 3);
}

}  // namespace path_builtins_test
