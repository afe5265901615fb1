#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runner/core/command_line.h"
#include "runner/core/scheduler_resolution.h"
#include "runner/core/timing.h"
#include "runner/gamedata/save_area.h"
#include "runner/shell/command_line_options.h"
#include "runner/shell/splash.h"
#include "tests/support/scratch_folder.h"

namespace {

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
