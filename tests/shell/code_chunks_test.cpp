/*
 * Loads small generated games that list code entries and function names, once in data format 14
 * and once in 17, and checks that registered functions are accepted while an unregistered one ends
 * the load. SetUp replaces the loader's fatal exit with a function that throws, so a refused load
 * comes back to the test as an exception instead of ending the test process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/gamedata/game_data.h"
#include "runner/script/builtin_table.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace {

void Nothing(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}

struct FatalExit {
    int code;
};
// A [[noreturn]] function may leave by throwing but must not return, so the loader never carries
// on past its fatal exit.
[[noreturn]] void Throw(int code) { throw FatalExit{code}; }

class CodeChunks : public test_support::RunnerTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        Builtin_FreeTable();
        Builtin_Register("known_function", Nothing, 0);
        g_GameDataFatalExit = Throw;
    }
    void TearDown() override
    {
        Builtin_FreeTable();
        GameData_Release();
    }

    bool Load(const gamedata::GameDescription& description) { return test_support::LoadWriterGame(description); }
};

TEST_P(CodeChunks, CodeAndFunctionChunksLoad)
{
    gamedata::GameDescription description;
    description.header.formatVersion = GetParam();
    description.codeEntries = {"qwl_Script_first", "qwl_Object_thing_Create_0"};
    description.functions = {"known_function"};
    EXPECT_TRUE(Load(description));
    EXPECT_TRUE(g_GameDataHasCodeChunk);
}

TEST_P(CodeChunks, AFunctionTheRunnerDoesNotKnowEndsTheLoad)
{
    gamedata::GameDescription description;
    description.header.formatVersion = GetParam();
    // One name is registered and the other is not: a single unknown function is enough to end the
    // load.
    description.functions = {"known_function", "unknown_function"};
    try {
        Load(description);
        ADD_FAILURE() << "the load went on";
    } catch (const FatalExit& exit) {
        EXPECT_EQ(exit.code, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, CodeChunks, ::testing::Values(14u, 17u),
                         [](const auto& info) { return "Format" + std::to_string(info.param); });

}  // namespace
