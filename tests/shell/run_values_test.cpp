// What a run and a game start from: the per-run values and caption strings
// of start-up, and the resets of the game's preparation, read as game code
// reads them.
#include <gtest/gtest.h>

#include <string>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/run_flags.h"
#include "runner/core/timing.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/draw_state.h"
#include "runner/instance/instance_world.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_variables.h"
#include "runner/shell/frame.h"
#include "runner/shell/room_switch.h"
#include "runner/shell/startup.h"
#include "runner/window_base/window_cursor.h"
#include "tests/support/runner_fixture.h"

namespace run_values_test {

// Values are read by name through the built-in variable table, as game code reaches them, so a
// test covers the registration and the getter as well as the global behind them.
class RunValues : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        BuiltinVar_Clear();
        BuiltinVar_RegisterInstanceVariables();
        BuiltinVar_RegisterGlobalVariables();
    }
    void TearDown() override
    {
        Runner_FreeCaptionStrings();
        GlobalVariables_ResetRunValues();
        BuiltinVar_Clear();
    }

    static qwl::Value Get(const char* name)
    {
        qwl::Value out;
        // No instance is passed, because the names read here belong to the run. A failed read
        // fails the test but still returns the value, so the checks after it go on.
        EXPECT_TRUE(BuiltinVar_Get(nullptr, BuiltinVar_Find(name), ARRAY_INDEX_NO_INDEX, out.get())) << name;
        return out;
    }
    static std::string Text(const char* name) { return RValue_GetStringOrEmpty(Get(name).get()); }
    static double Real(const char* name) { return RValue_ToReal(Get(name).get()); }
};

TEST_F(RunValues, StartUpGivesTheCaptionStringsAndTheRunsFirstValues)
{
    // Values other than the expected 0 and -1 go in first, so the checks show that
    // Runner_InitCaptionStrings sets them and does not merely find them so.
    g_Score = 12;
    g_Lives = 3;
    Runner_InitCaptionStrings();
    EXPECT_EQ(Text("caption_score"), "Score: ");
    EXPECT_EQ(Text("caption_lives"), "Lives: ");
    EXPECT_EQ(Text("caption_health"), "Health: ");
    EXPECT_EQ(Real("score"), 0.0);
    EXPECT_EQ(Real("lives"), -1.0);
    EXPECT_EQ(Real("health"), 100.0);

    // The end of a run frees them; the next run makes them again.
    Runner_FreeCaptionStrings();
    EXPECT_EQ(Text("caption_score"), "");
    Runner_InitCaptionStrings();
    EXPECT_EQ(Text("caption_health"), "Health: ");
}

TEST_F(RunValues, PreparingTheGameResetsItsCountersSpeedCursorAndDrawColour)
{
    g_Score = 40;
    g_Lives = 2;
    g_CursorSprite = 5;
    g_FrameCounter = 99;
    g_TransitionKind = 3;
    Window_SetCursor(-3);
    // The default and the current colour differ, so the 0x0000FF read back below can only come
    // from the default. The mask there drops the top byte, whatever it holds.
    Draw_SetDefaultColour(0xFF0000FFu);
    GR_Draw_SetColour(0x00FF00);
    g_GameHeader.hasGameSpeed = true;
    g_GameHeader.gameSpeed = 45.0f;

    Game_Prepare();
    EXPECT_EQ(Real("score"), 0.0);
    EXPECT_EQ(Real("lives"), -1.0);
    EXPECT_EQ(Real("cursor_sprite"), -1.0);
    EXPECT_EQ(Real("transition_kind"), 0.0);
    EXPECT_EQ(Real("room_speed"), 45.0);
    EXPECT_EQ(g_FrameCounter, 0);
    EXPECT_EQ(Window_GetCursor(), 0);  // the options show the cursor
    EXPECT_EQ(GR_Draw_GetColour() & 0xFFFFFF, 0x0000FF);

    // TearDown does not put these settings back, so without these lines later tests in the same
    // process would start from them.
    g_GameHeader.hasGameSpeed = false;
    GameClock_SetFPS(&g_GameClock, 0);
    Draw_SetDefaultColour(0xFFFFFFFFu);
}

}  // namespace run_values_test
