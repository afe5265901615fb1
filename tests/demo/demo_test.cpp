/*
 * Plays the rooms game in a process of its own and checks its exit status, frame count, clock and
 * printed lines. RunDemo forks; the child installs the fixed clock, the command line and the
 * game's link function before it enters RunnerMain, then leaves its output and counters in files
 * that the parent reads once the child has ended. Two tests feed a hand-made input stream, one of
 * them through the separate drive program, whose output comes back over a pipe.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "runner/core/command_line.h"
#include "runner/core/timing.h"
#include "runner/gfx/gr_present.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/startup.h"
#include "runner/shell/tick.h"
#include "tests/demo/demo_game.h"
#include "tests/support/build_paths.h"

namespace {

// In microseconds. Time moves only when the runner waits, so a run's length does not depend on the
// machine. The child advances its own copy after the fork, so each run starts from 0.
int64_t s_time = 0;
int64_t FixedNow() { return s_time; }
// A zero or negative wait leaves the clock alone, so it cannot run backwards.
void FixedWait(int64_t microseconds) { s_time += microseconds > 0 ? microseconds : 0; }

struct DemoRun {
    // Stays -1 when the child did not exit normally, for example when a signal killed it, so a
    // check for 0 fails.
    int status = -1;
    std::string output;
    uint64_t frames = 0;
    int64_t clock = 0;
};

// The demo, run in a child process for a number of frames on a fixed clock.
DemoRun RunDemo(const std::string& arguments, uint64_t frames)
{
    // The process id keeps test processes running side by side out of each other's files.
    const std::string folder = ::testing::TempDir() + "demo_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const std::string outputPath = folder + "/output.txt";
    const std::string resultPath = folder + "/result.txt";
    // Text still buffered here would be copied into the child by the fork and could be written
    // twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The status 98 tells a failed redirection apart from a normal end. stderr is pointed at
        // the file afterwards, because dup2 copies the descriptor as it is at that moment.
        if (std::freopen(outputPath.c_str(), "w", stdout) == nullptr) _exit(98);
        dup2(STDOUT_FILENO, STDERR_FILENO);
        // Static because the runner is handed its address and uses it throughout the run.
        static const TickClock clock{FixedNow, FixedWait};
        Tick_SetClock(&clock);
        GR_SetTimingMethod(TIMING_SLEEP);
        g_RunnerDrive.frameLimit = frames;
        Runner_SetCommandLine(("demo -game \"" + build_paths::DemoRoomsData() + "\" " + arguments).c_str());
        Runner_SetGameLink(demo::LinkGameCode);
        const int32_t status = RunnerMain();
        // The temporary stream closes at the end of the statement, so the counters are on disk
        // before _exit.
        std::ofstream(resultPath) << g_TickCount << ' ' << s_time;
        // _exit skips the stdio flush, so buffered output would be lost without this. It also
        // keeps the child from running the test program's exit handlers.
        std::fflush(nullptr);
        _exit(status);
    }
    DemoRun run;
    int status = 0;
    // The files are read only after this wait, when the child has finished writing them.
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
    // A 60th of a second is 16666 whole microseconds, so 90 frames should bring the clock to
    // 1499940.
    const DemoRun run = RunDemo("", 90);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.frames, 90u);
    // Every frame took one period of 60 frames a second on the fixed clock.
    EXPECT_EQ(run.clock, 90 * 16666);
    EXPECT_NE(run.output.find("demo: global scripts ran"), std::string::npos) << run.output;
}

// The demo's own lines, in order, and the main-loop banner among them.
std::vector<std::string> DemoLines(const std::string& output)
{
    // rfind with position 0 matches only at the start of a line, so the runner's other messages
    // can change without upsetting the order checks.
    std::vector<std::string> lines;
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);)
        if (line.rfind("demo: ", 0) == 0 || line == "Entering main loop.") lines.push_back(line);
    return lines;
}

using DemoLog = std::vector<std::string>;

TEST(Demo, HeadlessStartsAndShutsDownWithoutFrames)
{
    // The limit of 90 is there to show that it plays no part: a headless run counts no frames at
    // all.
    const DemoRun run = RunDemo("-headless", 90);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.frames, 0u);
    // The first room's events run, in their order, before the main loop is entered.
    EXPECT_EQ(DemoLines(run.output),
              (DemoLog{"demo: global scripts ran", "demo: ticker created", "demo: traveller created",
                       "demo: ticker room start", "demo: traveller room start", "Entering main loop."}))
        << run.output;
}

TEST(Demo, ThePersistentTravellerCrossesTwoRoomsAndEndsTheGame)
{
    // The limit of 240 frames is twice what the game needs, so reaching it would show up as a
    // wrong frame count.
    const DemoRun run = RunDemo("", 2 * demo::kDemoEndFrame);
    EXPECT_EQ(run.status, 0) << run.output;
    // game_end, not the frame limit, ended the run; the frame that ends it is not counted.
    EXPECT_EQ(run.frames, static_cast<uint64_t>(demo::kDemoEndFrame - 1));
    const DemoLog expected = {"demo: global scripts ran", "demo: ticker created", "demo: traveller created",
                              "demo: ticker room start", "demo: traveller room start", "Entering main loop.",
                              // Into the persistent room: the traveller arrives first.
                              "demo: ticker room end", "demo: traveller room end", "demo: keeper created",
                              "demo: traveller room start", "demo: keeper room start",
                              // Back: the first room is made anew, without a second traveller.
                              "demo: traveller room end", "demo: keeper room end", "demo: ticker created",
                              "demo: traveller room start", "demo: ticker room start",
                              // The persistent room again: its keeper is not created twice.
                              "demo: traveller room end", "demo: ticker room end", "demo: traveller room start",
                              "demo: keeper room start",
                              // game_end.
                              "demo: traveller room end", "demo: keeper room end", "demo: game end"};
    EXPECT_EQ(DemoLines(run.output), expected) << run.output;
}

// A playback stream of frames with the left button pressed in the fifth,
// held in the sixth and released in the seventh.
std::string WriteClickStream()
{
    // Offsets are bytes from the start of one frame's record. They follow the layout the runner
    // reads, so a change to that layout has to be made here too.
    constexpr size_t kFrameBytes = 5146;
    constexpr size_t kLeftDown = 4960;
    constexpr size_t kLeftReleased = 5010;
    constexpr size_t kLeftPressed = 5060;
    std::vector<char> frames(10 * kFrameBytes, 0);
    // Index 4 is the fifth frame, so its down byte lies at 4 * 5146 + 4960 = 25544. The sixth
    // frame sets only the down byte, which is why holding the button is not a second press.
    frames[4 * kFrameBytes + kLeftDown] = frames[4 * kFrameBytes + kLeftPressed] = 1;
    frames[5 * kFrameBytes + kLeftDown] = 1;
    frames[6 * kFrameBytes + kLeftReleased] = 1;
    const std::string path = ::testing::TempDir() + "demo_click_" + std::to_string(getpid()) + ".bin";
    std::ofstream(path, std::ios::binary).write(frames.data(), static_cast<std::streamsize>(frames.size()));
    return path;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(Demo, APlaybackStreamPressesTheMouseOnce)
{
    const std::string stream = WriteClickStream();
    // Twelve frames run past the ten in the stream, so the count also covers the frames after its
    // end.
    const DemoRun run = RunDemo("-playback \"" + stream + "\"", 12);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(run.output, "demo: mouse pressed"), 1u) << run.output;
    std::filesystem::remove(stream);
}

TEST(Demo, TheDriverFeedsItsPlaybackFile)
{
    const std::string stream = WriteClickStream();
    const std::string drive = build_paths::Drive();
    // The quotes keep paths with spaces whole, and 2>&1 is needed because the pipe carries only
    // standard output.
    const std::string command =
        "\"" + drive + "\" -game \"" + build_paths::DemoRoomsData() + "\" --frames 12 --playback \"" + stream + "\" 2>&1";
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        // pclose waits for the driver and returns its status. If the pipe never opened, output
        // stays empty and the count below fails.
        EXPECT_EQ(pclose(pipe), 0) << output;
    }
    EXPECT_EQ(Count(output, "demo: mouse pressed"), 1u) << output;
    EXPECT_NE(output.find("drive: 12 frames"), std::string::npos) << output;
    std::filesystem::remove(stream);
}

}  // namespace
