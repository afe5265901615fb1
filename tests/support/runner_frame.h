// A writer-made game run by the whole runner in a child process for a few
// frames on a fixed clock; the child saves its last frame as a PNG, which
// the parent reads back for a golden-image comparison.
//
// The child is the test program started afresh on the one test that asks
// for the frame, not a fork: a process that has made an OpenGL context
// (an earlier test of the same program) cannot use the driver again in a
// forked copy of itself. Started with kFrameRunVariable naming the run, the
// test comes back here and runs the game in its own process.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "runner/core/command_line.h"
#include "runner/core/timing.h"
#include "runner/gfx/frame_image.h"
#include "runner/gfx/gr_present.h"
#include "runner/shell/game_link.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/startup.h"
#include "runner/shell/tick.h"
#include "tests/support/golden_image.h"
#include "tools/gamedata/game_description.h"

namespace test_support {

// Set in a frame run's child to the name of the run it is to make.
inline constexpr const char* kFrameRunVariable = "CORVELLAN_FRAME_RUN";

inline int64_t g_frameRunTime = 0;
inline int64_t FrameRunNow() { return g_frameRunTime; }
inline void FrameRunWait(int64_t microseconds) { g_frameRunTime += microseconds > 0 ? microseconds : 0; }
inline std::string g_frameRunPng;
inline void FrameRunCapture() { GR_SaveFrameImage(g_frameRunPng.c_str()); }

// Runs the game for a number of frames; the path of the frame it saved
// (missing when the run failed). extraArguments go on the command line.
inline std::string RunGameForFrame(const std::vector<uint8_t>& bytes, LinkGameCodeFunction link,
                                   const std::string& name, uint64_t frames, const std::string& extraArguments = "")
{
    // The child works in its parent's folder.
    const char* asked = std::getenv(kFrameRunVariable);
    const bool child = asked != nullptr && name == asked;
    const std::string folder = ::testing::TempDir() + "frame_run_" + std::to_string(child ? getppid() : getpid());
    std::filesystem::create_directories(folder);
    const std::string data = folder + "/" + name + ".win";
    std::ofstream(data, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string png = folder + "/" + name + ".png";
    std::filesystem::remove(png);
    if (child) {
        // The child: the run's exit status is the process's.
        if (std::freopen((folder + "/" + name + ".txt").c_str(), "w", stdout) == nullptr) _exit(98);
        static const TickClock clock{FrameRunNow, FrameRunWait};
        Tick_SetClock(&clock);
        GR_SetTimingMethod(TIMING_SLEEP);
        g_RunnerDrive.frameLimit = frames;
        g_frameRunPng = png;
        g_RunnerDrive.afterMainLoop = FrameRunCapture;
        Runner_SetCommandLine(("game -game \"" + data + "\" " + extraArguments).c_str());
        Runner_SetGameLink(link);
        const int32_t status = RunnerMain();
        std::fflush(nullptr);
        _exit(status);
    }
    // The child runs the test that asked, or the whole suite when its set-up asked.
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    const ::testing::TestInfo* test = unit->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + (test != nullptr ? std::string(test->test_suite_name()) + "." + test->name()
                                                          : std::string(unit->current_test_suite()->name()) + ".*");
    const std::string variable = std::string(kFrameRunVariable) + "=" + name;
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
    environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    char program[] = "/proc/self/exe";
    char* arguments[] = {program, const_cast<char*>(filter.c_str()), nullptr};
    std::fflush(nullptr);
    pid_t run = -1;
    const int spawned = posix_spawn(&run, program, nullptr, nullptr, arguments, environment.data());
    EXPECT_EQ(spawned, 0) << "could not start the frame run " << name;
    if (spawned != 0) return png;
    int status = 0;
    waitpid(run, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << ": see " << folder << "/" << name << ".txt";
    return png;
}

// The game's frame after a number of frames compared with the golden image of the name.
inline void ExpectGoldenFrame(const gamedata::GameDescription& game, LinkGameCodeFunction link, const char* name,
                              uint64_t frames = 3, const std::string& extraArguments = "")
{
    const std::string png = RunGameForFrame(gamedata::WriteGameData(game), link, name, frames, extraArguments);
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(golden::ReadPng(png, &pixels, &width, &height)) << "no frame saved at " << png;
    golden::Expect(name, pixels, width, height);
}

}  // namespace test_support
