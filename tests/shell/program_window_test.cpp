// The program itself (the build's corvellan binary) on the game's own data
// file (a foreign data file would run the game's routines as its events): a
// normal run opens its window and runs frames until the desktop asks it to
// quit; a headless run makes no window at all.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The build folder: this test program lives in its tests/ folder.
fs::path BuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

std::string ReadFile(const fs::path& path)
{
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

class ProgramRun {
public:
    // Starts the program with the arguments and the video driver, its
    // standard output and error going to a file.
    ProgramRun(const std::vector<std::string>& arguments, const char* videoDriver)
    {
        const fs::path folder = ::testing::TempDir() + "program_window_" + std::to_string(getpid());
        fs::create_directories(folder);
        m_outputPath = folder / "output.txt";
        const std::string program = (BuildFolder() / "corvellan").string();
        std::vector<std::string> line{program};
        line.insert(line.end(), arguments.begin(), arguments.end());
        m_child = fork();
        if (m_child == 0) {
            if (std::freopen(m_outputPath.c_str(), "w", stdout) == nullptr) _exit(98);
            dup2(STDOUT_FILENO, STDERR_FILENO);
            setenv("SDL_VIDEODRIVER", videoDriver, 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::vector<char*> argv;
            for (std::string& argument : line) argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(97);
        }
    }

    ~ProgramRun()
    {
        if (m_child > 0 && !m_ended) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
    }

    std::string Output() const { return ReadFile(m_outputPath); }

    // True once the output holds the text; false when the program ended or
    // the time ran out first.
    bool WaitForOutput(const std::string& text, std::chrono::seconds limit)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (Output().find(text) != std::string::npos) return true;
            if (Ended(std::chrono::seconds(0))) return Output().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // True once the program has ended within the time; its status is then known.
    bool Ended(std::chrono::seconds limit)
    {
        const auto end = Clock::now() + limit;
        do {
            int status = 0;
            if (!m_ended && waitpid(m_child, &status, WNOHANG) == m_child) {
                m_ended = true;
                m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (m_ended) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (Clock::now() < end);
        return false;
    }

    pid_t Pid() const { return m_child; }
    int ExitStatus() const { return m_exitStatus; }

private:
    fs::path m_outputPath;
    pid_t m_child = -1;
    bool m_ended = false;
    int m_exitStatus = -1;
};

std::string GameData() { return (BuildFolder() / "data.win").string(); }

TEST(ProgramWindow, RunsFramesInItsWindowAndEndsCleanlyOnTheDesktopsQuit)
{
    ProgramRun run({"-game", GameData()}, "offscreen");
    ASSERT_TRUE(run.WaitForOutput("Entering main loop.", std::chrono::seconds(30))) << run.Output();
    // The game paces by sleeping (its data asks for no vertical sync): it
    // runs frames in its window for a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    // SDL turns a termination request into its quit event, as it does for the
    // last window closing; the pump ends the game through it.
    kill(run.Pid(), SIGTERM);
    ASSERT_TRUE(run.Ended(std::chrono::seconds(30))) << "still running after the quit:\n" << run.Output();
    EXPECT_EQ(run.ExitStatus(), 0) << run.Output();
    const std::string output = run.Output();
    EXPECT_NE(output.find("DirectX11: Using hardware device"), std::string::npos) << output;
    EXPECT_EQ(output.find("Failed to create mainwindow"), std::string::npos) << output;
}

TEST(ProgramWindow, HeadlessMakesNoWindowAndNeedsNoVideo)
{
    // A video driver that does not exist: any window would fail.
    ProgramRun run({"-headless", "-game", GameData()}, "no_such_driver");
    ASSERT_TRUE(run.Ended(std::chrono::seconds(30))) << run.Output();
    EXPECT_EQ(run.ExitStatus(), 0) << run.Output();
    const std::string output = run.Output();
    EXPECT_NE(output.find("Entering main loop."), std::string::npos) << output;
    EXPECT_EQ(output.find("Failed to create mainwindow"), std::string::npos) << output;
    EXPECT_EQ(output.find("DirectX11: Using hardware device"), std::string::npos) << output;
}

}  // namespace
