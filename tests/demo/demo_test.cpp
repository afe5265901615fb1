#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runner/core/timing.h"
#include "runner/gfx/gr_present.h"
#include "runner/shell/command_line.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/startup.h"
#include "runner/shell/tick.h"
#include "tests/demo/demo_game.h"

namespace {

int64_t s_time = 0;
int64_t FixedNow() { return s_time; }
void FixedWait(int64_t microseconds) { s_time += microseconds > 0 ? microseconds : 0; }

struct DemoRun {
    int status = -1;
    std::string output;
    uint64_t frames = 0;
    int64_t clock = 0;
};

// The demo, run in a child process for a number of frames on a fixed clock.
DemoRun RunDemo(const std::string& arguments, uint64_t frames)
{
    const std::string folder = ::testing::TempDir() + "demo_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const std::string outputPath = folder + "/output.txt";
    const std::string resultPath = folder + "/result.txt";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (std::freopen(outputPath.c_str(), "w", stdout) == nullptr) _exit(98);
        dup2(STDOUT_FILENO, STDERR_FILENO);
        static const TickClock clock{FixedNow, FixedWait};
        Tick_SetClock(&clock);
        GR_SetTimingMethod(TIMING_SLEEP);
        g_RunnerDrive.frameLimit = frames;
        Runner_SetCommandLine(("demo -game \"" CORVELLAN_DEMO_DATA "\" " + arguments).c_str());
        Runner_SetGameLink(demo::LinkGameCode);
        const int32_t status = RunnerMain();
        std::ofstream(resultPath) << g_TickCount << ' ' << s_time;
        std::fflush(nullptr);
        _exit(status);
    }
    DemoRun run;
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    std::stringstream text;
    text << std::ifstream(outputPath).rdbuf();
    run.output = text.str();
    std::ifstream(resultPath) >> run.frames >> run.clock;
    return run;
}

TEST(Demo, RunsItsFramesAtTheGameSpeedAndEnds)
{
    const DemoRun run = RunDemo("", 90);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.frames, 90u);
    // Every frame took one period of 60 frames a second on the fixed clock.
    EXPECT_EQ(run.clock, 90 * 16666);
    EXPECT_NE(run.output.find("demo: global scripts ran"), std::string::npos) << run.output;
}

TEST(Demo, HeadlessStartsAndShutsDownWithoutFrames)
{
    const DemoRun run = RunDemo("-headless", 90);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.frames, 0u);
    EXPECT_NE(run.output.find("Entering main loop."), std::string::npos) << run.output;
}

}  // namespace
