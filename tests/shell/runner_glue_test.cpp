#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runner/audio/audio.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/scheduler_resolution.h"
#include "runner/core/timing.h"
#include "runner/gamedata/save_area.h"
#include "runner/shell/command_line_options.h"
#include "runner/shell/splash.h"
#include "runner/shell/startup.h"
#include "runner/system/game_change.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/scratch_folder.h"

namespace {

using StartUpHooks = test_support::RunnerTest;

// game_change ends the process through its hook, which must take audio down
// first (the device thread stops and the library lets go of everything).
TEST_F(StartUpHooks, GameChangeReleasesAudio)
{
    Runner_InstallResourceCounts();
    ASSERT_NE(g_GameChangeHooks.releaseAudio, nullptr);
    TErrStreamConsole console;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &console;
    Audio_Startup();
    g_DebugConsole = saved;
    ASSERT_TRUE(Audio_DeviceUp());
    g_GameChangeHooks.releaseAudio();
    EXPECT_FALSE(Audio_DeviceUp());
    EXPECT_TRUE(Audio_ListSources().empty());
}

TEST(SchedulerResolution, SettingLowersTheSleepMarginAndUnsettingRestoresIt)
{
    g_SleepMargin = 10;
    Runner_SetSchedulerResolution(5);  // clamped to the 1 ms the system offers
    EXPECT_EQ(Runner_GetSchedulerResolution(), 1);
    EXPECT_EQ(g_SleepMargin.load(), 1);
    Runner_SetSchedulerResolution(1);  // again: undone first, so the margin saved is still 10
    EXPECT_EQ(g_SleepMargin.load(), 1);
    Runner_SetSchedulerResolution(0);  // only undoes
    EXPECT_EQ(Runner_GetSchedulerResolution(), -1);
    EXPECT_EQ(g_SleepMargin.load(), 10);
}

TEST(Splash, FitsTheImageWithBarsWhereTheShapesDiffer)
{
    struct Case {
        float windowWidth, windowHeight, imageWidth, imageHeight;
        SplashFit expected;
    };
    const Case cases[] = {
        {1600, 900, 400, 300, {0.125f, 0.0f, 0.875f, 1.0f}},  // 4:3 in 16:9: bars left and right
        {400, 400, 800, 400, {0.0f, 0.25f, 1.0f, 0.75f}},     // 2:1 in a square: bars top and bottom
        {1280, 720, 640, 360, {0.0f, 0.0f, 1.0f, 1.0f}},      // equal ratios fill the window
    };
    for (const Case& c : cases) {
        const SplashFit fit = Splash_Fit(c.windowWidth, c.windowHeight, c.imageWidth, c.imageHeight);
        EXPECT_FLOAT_EQ(fit.left, c.expected.left);
        EXPECT_FLOAT_EQ(fit.top, c.expected.top);
        EXPECT_FLOAT_EQ(fit.right, c.expected.right);
        EXPECT_FLOAT_EQ(fit.bottom, c.expected.bottom);
    }
}

TEST(Splash, AGameFolderWithoutSplashHasNone)
{
    const ScratchFolder scratch("corvellan-splash-glue");
    const std::string folder = scratch.Path().string() + "/";
    Runner_SetGameFile((folder + "nosplash/data.win").c_str());
    Runner_ForgetGameFolder();
    EXPECT_FALSE(Splash_Exists());
    Splash_Draw(0);  // nothing to draw, nothing to free
    Splash_Draw(-1);

    Runner_SetGameFile((folder + "data.win").c_str());
    Runner_ForgetGameFolder();
    const std::string path = folder + "splash.png";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not an image", file);
    std::fclose(file);
    EXPECT_TRUE(Splash_Exists());
    std::remove(path.c_str());
    Runner_ResetOptions();
    Runner_ForgetGameFolder();
}

}  // namespace
