// What a run's shut-down lets go of: a process runs one game after another
// (a restart, game_change, -exit), so nothing the first game's data made may
// be found by the next one once that data is freed.
#include <gtest/gtest.h>

#include "runner/gfx/shader/shader.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace run_release_test {

class RunRelease : public test_support::RunnerTest {
protected:
    void TearDown() override { test_support::UnloadGame(); }
};

TEST_F(RunRelease, ANextGameWithoutShadersFindsNoneOfTheLastOnes)
{
    gamedata::GameDescription shaded;
    gamedata::ShaderDescription shader;
    shader.name = "sh_first_game";
    shader.vertex = "void main() { gl_Position = vec4(0.0); }";
    shader.pixel = "void main() { }";
    shaded.shaders = {shader};
    ASSERT_TRUE(test_support::LoadWriterGame(shaded));
    ASSERT_EQ(Shader_Find("sh_first_game"), 0);
    test_support::UnloadGame();
    EXPECT_EQ(Shader_Count(), 0);

    ASSERT_TRUE(test_support::LoadWriterGame(gamedata::GameDescription{}));
    EXPECT_EQ(Shader_Find("sh_first_game"), -1);
    EXPECT_STREQ(Shader_GetName(0), "<undefined>");
}

}  // namespace run_release_test
