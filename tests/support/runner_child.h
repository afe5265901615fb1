// The whole runner started in a child process on a command line, working in
// a folder of the test's, with what it prints and its exit status collected.
#pragma once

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
    std::string output;
};

struct ChildRunOptions {
    GameLinkFunction link = nullptr;
    void (*beforeRun)() = nullptr;  // in the child, before the command line is set
    unsigned hangSeconds = 0;       // a run still going after this long is killed; 0: never
};

// RunnerMain with the command line, in a child process working in the
// folder, with its standard output and error collected. The child is a fork:
// it must not be asked of a process that has made an OpenGL context.
inline ChildRun RunRunner(const std::string& folder, const std::string& line, const ChildRunOptions& options = {})
{
    const std::string outputPath = folder + "/output.txt";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (options.hangSeconds != 0) alarm(options.hangSeconds);
        if (chdir(folder.c_str()) != 0) _exit(99);
        if (std::freopen(outputPath.c_str(), "w", stdout) == nullptr) _exit(98);
        dup2(STDOUT_FILENO, STDERR_FILENO);
        if (options.beforeRun != nullptr) options.beforeRun();
        Runner_SetCommandLine(line.c_str());
        Runner_SetGameLink(options.link);
        const int32_t status = RunnerMain();
        std::fflush(nullptr);
        _exit(status);
    }
    ChildRun run;
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.output = ReadFile(outputPath);
    return run;
}

}  // namespace test_support
