// Corvellan run in a child process for a number of frames on a fixed clock:
// the test replaces script-table rows before the start (stand-ins for events
// and scripts, wrappers that feed input), and writes what it wants to check
// into a facts file once the main loop ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "game/link/script_table.h"
#include "platform/window/game_window.h"
#include "runner/core/command_line.h"
#include "runner/core/routines.h"
#include "runner/debug/debug_overlay.h"
#include "runner/gfx/gr_present.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/shell_reset.h"
#include "runner/shell/startup.h"
#include "runner/shell/tick.h"
#include "tests/support/build_paths.h"

namespace game_run {

struct Run {
    int status = -1;
    std::string output;                             // stdout and stderr of the child
    std::multimap<std::string, std::string> facts;  // first word, rest of the line
    std::string Fact(const std::string& key) const
    {
        const auto found = facts.find(key);
        return found == facts.end() ? "(none)" : found->second;
    }
};

inline int64_t s_time = 0;
inline int64_t FixedNow() { return s_time; }
inline void FixedWait(int64_t microseconds) { s_time += microseconds > 0 ? microseconds : 0; }
inline std::FILE* s_facts = nullptr;
inline std::function<void(std::FILE*)> s_report;
inline void Report()
{
    if (s_report) s_report(s_facts);
}

// Replaces the routine of the script-table row of that name.
inline void Replace(const char* name, void* routine)
{
    const int32_t row = game::LinkRecord_FindScript(name);
    if (row < 0) _exit(97);
    game::LinkRecord_Scripts()[row].routine = routine;
}

// A run draws every frame through the device but, unless its `setup` calls
// this, writes no pixel: most runs check what the game does, and on the
// software rasteriser the 5464 x 3072 desk's pixels are most of a frame.
inline void KeepPixels() { g_RunnerDrive.pixelsDiscarded = false; }

// Runs the game for `frames` frames; `setup` runs in the child before the
// runner starts, `report` after the main loop. `options` go on the runner's
// command line after the game (as "-record FILE").
inline Run RunGame(uint64_t frames, const std::function<void()>& setup, std::function<void(std::FILE*)> report,
                   const std::string& options = "")
{
    static int runs = 0;
    const std::string folder =
        ::testing::TempDir() + "corvellan_run_" + std::to_string(getpid()) + "_" + std::to_string(++runs);
    std::filesystem::create_directories(folder);
    const std::string outputPath = folder + "/output.txt";
    const std::string factsPath = folder + "/facts.txt";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (std::freopen(outputPath.c_str(), "w", stdout) == nullptr) _exit(98);
        Runner_ResetForTests();
        dup2(STDOUT_FILENO, STDERR_FILENO);
        // Saves and settings of the run stay in its own folder.
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        s_facts = std::fopen(factsPath.c_str(), "w");
        static const TickClock clock{FixedNow, FixedWait};
        Tick_SetClock(&clock);
        // The frame's work is timed on the same clock, which stands still
        // while a frame runs: the real frame rate, and the heat level the
        // game takes from it, do not follow how busy the machine is.
        DebugOverlay_SetTimerClock(FixedNow);
        GR_SetTimingMethod(TIMING_SLEEP);
        Desktop_SetOffscreenDisplaySize(1920, 1080);
        g_RunnerDrive.frameLimit = frames;
        s_report = std::move(report);
        g_RunnerDrive.afterMainLoop = Report;
        g_RunnerDrive.pixelsDiscarded = true;
        if (setup) setup();
        const std::string line = "corvellan -game \"" + build_paths::GameData() + "\"" + (options.empty() ? "" : " " + options);
        Runner_SetCommandLine(line.c_str());
        Runner_SetGameLink(game::OVC_LinkGameCode);
        const int32_t status = RunnerMain();
        std::fclose(s_facts);
        std::fflush(nullptr);
        _exit(status);
    }
    Run run;
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    std::stringstream text;
    text << std::ifstream(outputPath).rdbuf();
    run.output = text.str();
    std::ifstream facts(factsPath);
    std::string line;
    while (std::getline(facts, line)) {
        const size_t space = line.find(' ');
        run.facts.emplace(line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1));
    }
    return run;
}

}  // namespace game_run
