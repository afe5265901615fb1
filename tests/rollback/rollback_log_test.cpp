/*
 * Checks the rollback library's diagnostics: the environment switches, the log line and its file,
 * the assertion's text and the debugger break. Cases that end the process, or that need switches
 * not yet read, run as death tests, where a child does the work and the parent judges its exit
 * code and standard error. FreshFolder gives the log cases a working directory of their own, and
 * TellingBox turns a message box request into text the parent can match.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/window/message_box.h"
#include "runner/core/command_line.h"
#include "runner/rollback/rollback_log.h"
#include "runner/rollback/rollback_sync.h"

namespace {

// A leading number other than zero switches the flag on, so "2abc" and "  -3" count. The word has
// to be the whole value, which is why "truex" is off.
TEST(RollbackLog, EnvironmentFlagsReadAsNumbersOrTheWordTrue)
{
    const struct {
        const char* value;
        bool on;
    } cases[] = {
        {"1", true},     {"TRUE", true},  {"true", true}, {"2abc", true}, {"  -3", true},
        {"0", false},    {"false", false}, {"yes", false}, {"", false},   {"truex", false},
    };
    for (const auto& c : cases) {
        // The last argument makes setenv overwrite, so each case replaces the one before.
        setenv("corvellan_rollback_flag", c.value, 1);
        EXPECT_EQ(RollbackEnvFlag("corvellan_rollback_flag"), c.on) << '"' << c.value << '"';
    }
    // An unset variable is a case apart from the empty string tested above; both read as off.
    unsetenv("corvellan_rollback_flag");
    EXPECT_FALSE(RollbackEnvFlag("corvellan_rollback_flag"));
}

TEST(RollbackLog, PrefixCountsSecondsAndMilliseconds)
{
    char prefix[32];
    // 61005 milliseconds are 61 whole seconds and 5 left over, padded to three digits as 005.
    RollbackLog_FormatPrefix(61005, prefix, sizeof prefix);
    EXPECT_STREQ(prefix, "61.005 : ");
    RollbackLog_FormatPrefix(7, prefix, sizeof prefix);
    EXPECT_STREQ(prefix, "0.007 : ");
}

// The process id keeps test runs going on at the same time apart, and the removal clears what an
// earlier process with that id left. The caller removes the folder.
std::filesystem::path FreshFolder(const char* name)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         (std::string(name) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The switches are read once per process, so each case runs in a fresh one.
TEST(RollbackLogDeathTest, FileSwitchAloneLogsNothingAndMakesNoFile)
{
    // The threadsafe style starts the test program anew for the child instead of only forking, so
    // switches already read in this process are not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path folder = FreshFolder("rollback-log-off");
    // The child exits with 3 if its setup fails, 2 if the check fails and 0 if it holds. The one
    // directory entry allowed is stdout.txt, which the redirection itself creates.
    EXPECT_EXIT(
        {
            unsetenv("ggpo_log");
            setenv("ggpo_log_file", "1", 1);
            if (chdir(folder.c_str()) != 0) _exit(3);
            if (freopen("stdout.txt", "w", stdout) == nullptr) _exit(3);
            RollbackLog("a line %d\n", 1);
            fflush(stdout);
            const bool quiet = std::filesystem::file_size("stdout.txt") == 0;
            const bool noFile = std::distance(std::filesystem::directory_iterator("."),
                                              std::filesystem::directory_iterator()) == 1;
            _exit(quiet && noFile ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(folder);
}

TEST(RollbackLogDeathTest, BothSwitchesWriteThePrefixedLineToTheProcessFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path folder = FreshFolder("rollback-log-on");
    // The file is read while the process still runs, so RollbackLog must have written the line out
    // by the time it returns. A start of "0.0" means under 100 milliseconds on the log's clock.
    EXPECT_EXIT(
        {
            setenv("ggpo_log", "1", 1);
            setenv("ggpo_log_file", "true", 1);
            if (chdir(folder.c_str()) != 0) _exit(3);
            RollbackLog("frame %d\n", 7);
            std::ifstream in("log-" + std::to_string(getpid()) + ".log");
            std::stringstream text;
            text << in.rdbuf();
            const std::string line = text.str();
            const bool good = line.rfind("0.0", 0) == 0 && line.find(" : frame 7\n") != std::string::npos;
            _exit(good ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(folder);
}

TEST(RollbackLogDeathTest, FailedAssertionEndsWithAnErrorCode)
{
    // One record serves both statements, because each runs in a child and leaves the parent's copy
    // as it was.
    GameInput record;
    EXPECT_EXIT(GameInput_Init(&record, nullptr, 0), testing::ExitedWithCode(EXIT_FAILURE),
                "Assertion: new_size @ multiplayer/lib/game_input:15 \\(pid:[0-9]+\\)");
    EXPECT_EXIT(GameInput_Init(&record, nullptr, 31), testing::ExitedWithCode(EXIT_FAILURE),
                "new_size <= GAMEINPUT_MAX_BYTES \\* GAMEINPUT_MAX_PLAYERS @ multiplayer/lib/game_input:16");
}

// A box form that tells the death test's parent, through standard error,
// what it was asked to show.
class TellingBox final : public MessageBoxForm {
public:
    int32_t Show(const MessageBoxRequest& request) override
    {
        // Standard error is the stream EXPECT_EXIT matches, so the request becomes visible to the
        // parent.
        std::fprintf(stderr, "box [%s] warning=%d buttons=%d: %s\n", request.title, request.warning ? 1 : 0,
                     request.buttonCount, request.text);
        return 0;
    }
    bool SetClipboardText(const char*) override { return true; }
};

TEST(RollbackLogDeathTest, TheAssertionIsShownInAMessageBoxAndStillFails)
{
    const auto failWithBox = [] {
        // Static, because the form is registered by address and has to outlive this lambda until
        // the process ends.
        static TellingBox box;
        MessageBox_SetForm(&box);
        g_RunnerOptions.headless = false;
        GameInput record;
        GameInput_Init(&record, nullptr, 0);
    };
    // Anchored at both ends: any further output on standard error fails the match.
    EXPECT_EXIT(failWithBox(), testing::ExitedWithCode(EXIT_FAILURE),
                "^box \\[GGPO Assertion Failed\\] warning=1 buttons=1: Assertion: new_size @ "
                "multiplayer/lib/game_input:15 \\(pid:[0-9]+\\)\n$");
    // Headless, the line goes to standard error and no box is asked for.
    const auto failHeadless = [] {
        // The box is registered here too, so a request for it would print a "box" line and break
        // the match below.
        static TellingBox box;
        MessageBox_SetForm(&box);
        g_RunnerOptions.headless = true;
        GameInput record;
        GameInput_Init(&record, nullptr, 0);
    };
    EXPECT_EXIT(failHeadless(), testing::ExitedWithCode(EXIT_FAILURE),
                "^GGPO Assertion Failed: Assertion: new_size @ multiplayer/lib/game_input:15 \\(pid:[0-9]+\\)\n$");
}

TEST(RollbackLog, BreakWithoutADebuggerReturnsSilently)
{
    if (RollbackTracerAttached()) GTEST_SKIP() << "a debugger is attached";
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // Reaching the checks is part of the test, since a break that ended the process would never
    // get there.
    RollbackDebugBreak();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
