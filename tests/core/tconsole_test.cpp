// The process consoles: line-end folding on standard output, log files opened
// per line, the start-up console's routing, and the extra targets.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "runner/core/console.h"
#include "runner/core/tconsole.h"
#include "tests/support/runner_fixture.h"

namespace tconsole_test {

// Binary mode keeps carriage returns visible to the tests. A file that can't be opened reads as an
// empty text.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Gives each test its own temporary folder and two log paths. The files, hooks and switches of the
// consoles belong to the process and not to a console object, so TearDown resets them all;
// otherwise one test's routing would carry over into the next.
class ConsoleTest : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/corvellan_console_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        outputFile = m_folder + "/output.log";
        debugFile = m_folder + "/debug.log";
    }
    void TearDown() override
    {
        Console_SetOutputFile(nullptr);
        Console_SetDebugOutputFile(nullptr);
        Console_SetSystemDebugOutput(false);
        Console_SetLogHook(nullptr);
        Console_SetLinkHook(nullptr);
        unlink(outputFile.c_str());
        unlink(debugFile.c_str());
        // rmdir removes only an empty folder, so a test that creates another file in it must
        // delete that file too.
        rmdir(m_folder.c_str());
    }

    std::string outputFile;
    std::string debugFile;

private:
    std::string m_folder;
};

TEST_F(ConsoleTest, StandardOutputGetsCrLfAndLfCrAsOneLf)
{
    struct Case {
        const char* line;
        const char* printed;
    };
    // Pairs are taken from left to right: in "\n\r\n" the first two characters fold into one line
    // feed and the last stands alone, giving two. Two carriage returns, or one at the end, form no
    // pair and stay.
    const Case cases[] = {
        {"a\r\nb\n\rc", "a\nb\nc"},     {"x\n", "x\n"}, {"\r\r", "\r\r"}, {"\n\r\n", "\n\n"},
        {"tab\there\r", "tab\there\r"},
    };
    TConsole console(false);
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        // Passed through %s, so that nothing in a test line is read as a format.
        console.Output("%s", c.line);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << testing::PrintToString(c.line);
    }
    const std::string longLine(5000, 'z');
    testing::internal::CaptureStdout();
    console.Output("%s", longLine.c_str());
    // One call prints at most 4095 bytes; the other 905 are dropped.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(4095, 'z'));
}

TEST_F(ConsoleTest, EachConsoleAppendsToItsOwnLogFileAsWritten)
{
    TConsole output(false);
    // The flag selects the log: true writes to the debug output file, false to the output file.
    TConsole debug(true);
    Console_SetOutputFile(outputFile.c_str());
    Console_SetDebugOutputFile(debugFile.c_str());
    testing::internal::CaptureStdout();
    output.Output("one\r\n");
    debug.Output("debug %d\n", 1);
    output.Output("two\n");
    // Ends the capture and discards its text. Google Test allows one capture of a stream at a
    // time, so each must be ended before the next begins.
    testing::internal::GetCapturedStdout();
    // The log keeps the carriage return, because the folding applies to standard output only.
    EXPECT_EQ(ReadFile(outputFile), "one\r\ntwo\n");
    EXPECT_EQ(ReadFile(debugFile), "debug 1\n");

    // A second run naming the same file appends to it.
    Console_SetOutputFile(nullptr);
    Console_SetOutputFile(outputFile.c_str());
    testing::internal::CaptureStdout();
    output.Output("three\n");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadFile(outputFile), "one\r\ntwo\nthree\n");
}

// The start-up console drops its lines unless a debug output file is named;
// then they land there with the debug console's own, and on standard output.
TEST_F(ConsoleTest, StartupLinesJoinTheDebugConsoleOnlyWithADebugOutputFile)
{
    testing::internal::CaptureStdout();
    g_StartupConsole->Output("Game..");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    Console_SetDebugOutputFile(debugFile.c_str());
    testing::internal::CaptureStdout();
    g_StartupConsole->Output("Math..");
    g_DebugConsole->Output("own line\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Math..own line\n");
    // The line sent before the file was named is missing: dropped lines are not held back for
    // later.
    EXPECT_EQ(ReadFile(debugFile), "Math..own line\n");

    Console_SetDebugOutputFile(nullptr);
    testing::internal::CaptureStdout();
    g_StartupConsole->Output("Fini\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ReadFile(debugFile), "Math..own line\n");
}

std::string s_hooked;

TEST_F(ConsoleTest, OverlayHookAndSystemDebugOutputGetTheLineAsFormatted)
{
    s_hooked.clear();
    // The lambda captures nothing, so the lines are collected in a string outside the test, which
    // is why that string is cleared first.
    Console_SetLogHook([](const char* line) { s_hooked += line; });
    Console_SetSystemDebugOutput(true);
    TConsole console(false);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    console.Output("a\r\nb\n");
    // System debug output appears on standard error with its line ends as given, while standard
    // output gets them folded.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "a\r\nb\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\nb\n");
    EXPECT_EQ(s_hooked, "a\r\nb\n");

    Console_SetSystemDebugOutput(false);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    console.Output("quiet\n");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Only the line-end pairs change on standard output: control characters and
// UTF-8 go out as written, as they do to the log file.
TEST_F(ConsoleTest, OtherCharactersReachStandardOutputUnchanged)
{
    // No entry contains a line-end pair, so each must come out exactly as it stands. The third is
    // split so that its hex escape doesn't take in the digits 31.
    const char* const lines[] = {
        "\x1b[2J\x1b]0;title\x07",
        "bell\a back\b del\x7f",
        "\xc2\x9b"
        "31m csi",
        "caf\xc3\xa9 \xc2\xa0 \xe2\x82\xac",
        "lone\rreturn",
        "\x01\x1f ",
    };
    Console_SetOutputFile(outputFile.c_str());
    TConsole console(false);
    std::string written;
    for (const char* line : lines) {
        testing::internal::CaptureStdout();
        console.Output("%s", line);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), line) << testing::PrintToString(line);
        written += line;
    }
    // The file holds the lines end to end, since a console adds no line end of its own.
    EXPECT_EQ(ReadFile(outputFile), written);
}

std::string s_linked;

// The error console: standard output as every console, the debug output
// file, and the debugger link while one is open; the other consoles never
// reach the link.
TEST_F(ConsoleTest, TheErrorConsoleWritesToStandardOutputTheDebugFileAndTheLink)
{
    s_linked.clear();
    Console_SetDebugOutputFile(debugFile.c_str());
    Console_SetOutputFile(outputFile.c_str());
    TConsole error(TConsole::Kind::Error);
    TConsole output(false);
    // The same two lines are sent first without and then with a link, so the link text must hold
    // only the second error line, while the files hold both rounds.
    for (bool linked : {false, true}) {
        // The unary plus turns the lambda into a plain function pointer, which gives it a common
        // type with nullptr in the conditional.
        Console_SetLinkHook(linked ? +[](const char* line) { s_linked += line; } : nullptr);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        error.Output("shown %d\r\n", linked ? 2 : 1);
        output.Output("kept\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), linked ? "shown 2\nkept\n" : "shown 1\nkept\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "without -outputdebugstring";
    }
    // The link and the debug file receive the carriage return that standard output folds away.
    EXPECT_EQ(s_linked, "shown 2\r\n");
    EXPECT_EQ(ReadFile(debugFile), "shown 1\r\nshown 2\r\n");
    EXPECT_EQ(ReadFile(outputFile), "kept\nkept\n");
}

}  // namespace tconsole_test
