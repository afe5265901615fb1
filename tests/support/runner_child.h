// The whole runner started in a child process on a command line, working in
// a folder of the test's, with what it prints and its exit status collected.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "runner/core/command_line.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/startup.h"

namespace test_support {

inline std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own under the test's temporary folder, made fresh; prefix
// names the test file, name the case.
inline std::string MakeRunFolder(const std::string& prefix, const std::string& name)
{
    const std::string folder = ::testing::TempDir() + prefix + "_" + std::to_string(getpid()) + "_" + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

struct ChildRun {
    int status = -1;  // exit status; -1 when the child did not exit normally (a crash, or killed as hung)
    int signal = 0;   // the signal that ended it, when one did
    std::string output;
};

struct ChildRunOptions {
    GameLinkFunction link = nullptr;
    void (*beforeRun)() = nullptr;  // in the child, before the command line is set
    unsigned hangSeconds = 0;       // a run still going after this long is killed; 0: never
};

// The child's part of a run: RunnerMain with the command line, working in
// the folder, its standard output and error going to outputPath (as they
// come when unbuffered).
[[noreturn]] inline void RunInChild(const std::string& folder, const std::string& line,
                                    const ChildRunOptions& options, const std::string& outputPath,
                                    bool unbuffered = false)
{
    if (options.hangSeconds != 0) alarm(options.hangSeconds);
    if (chdir(folder.c_str()) != 0) _exit(99);
    if (std::freopen(outputPath.c_str(), "w", stdout) == nullptr) _exit(98);
    if (unbuffered) std::setvbuf(stdout, nullptr, _IONBF, 0);
    dup2(STDOUT_FILENO, STDERR_FILENO);
    if (options.beforeRun != nullptr) options.beforeRun();
    Runner_SetCommandLine(line.c_str());
    Runner_SetGameLink(options.link);
    const int32_t status = RunnerMain();
    std::fflush(nullptr);
    _exit(status);
}

inline void CollectStatus(int status, ChildRun* run)
{
    if (WIFEXITED(status)) run->status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run->signal = WTERMSIG(status);
}

// RunnerMain with the command line, in a child process working in the
// folder, with its standard output and error collected. The child is a fork:
// it must not be asked of a process that has made an OpenGL context.
inline ChildRun RunRunner(const std::string& folder, const std::string& line, const ChildRunOptions& options = {})
{
    const std::string outputPath = folder + "/output.txt";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) RunInChild(folder, line, options, outputPath);
    ChildRun run;
    int status = 0;
    waitpid(child, &status, 0);
    CollectStatus(status, &run);
    run.output = ReadFile(outputPath);
    return run;
}

// A run started as RunRunner starts one and left going, for the test to
// act on while it runs. Its output is written as it comes, and the stop
// signals (SIGTERM, SIGINT) act as they do on a program a shell starts.
struct StartedRun {
    pid_t process = -1;
    std::string outputPath;
};

inline StartedRun StartRunner(const std::string& folder, const std::string& line,
                              const ChildRunOptions& options = {})
{
    StartedRun run;
    run.outputPath = folder + "/output.txt";
    std::fflush(nullptr);
    run.process = fork();
    if (run.process == 0) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        RunInChild(folder, line, options, run.outputPath, true);
    }
    return run;
}

// Whether the run has ended, leaving it to be collected.
inline bool RunEnded(const StartedRun& run)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(run.process), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid != 0;
}

// Whether the run's output holds the text within the time; false too when
// the run ended without it.
inline bool WaitForOutput(const StartedRun& run, const std::string& text, unsigned seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ReadFile(run.outputPath).find(text) != std::string::npos) return true;
        if (RunEnded(run)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Waits for the run to end, at most the time; a run still going then is
// killed (and counts as not exited).
inline ChildRun FinishRunner(const StartedRun& run, unsigned seconds)
{
    ChildRun result;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    pid_t ended = 0;
    while ((ended = waitpid(run.process, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended == 0) {
        kill(run.process, SIGKILL);
        waitpid(run.process, &status, 0);
        result.output = ReadFile(run.outputPath) + "\n[killed: still running after " + std::to_string(seconds) + " s]";
        return result;
    }
    CollectStatus(status, &result);
    result.output = ReadFile(run.outputPath);
    return result;
}

}  // namespace test_support
