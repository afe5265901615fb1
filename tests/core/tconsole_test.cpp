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

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class ConsoleTest : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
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
    const Case cases[] = {
        {"a\r\nb\n\rc", "a\nb\nc"},        {"x\n", "x\n"}, {"\r\r", "\\x0D\\x0D"}, {"\n\r\n", "\n\n"},
        {"tab\there\r", "tab\there\\x0D"},
    };
    TConsole console(false);
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        console.Output("%s", c.line);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << testing::PrintToString(c.line);
    }
    const std::string longLine(5000, 'z');
    testing::internal::CaptureStdout();
    console.Output("%s", longLine.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(4095, 'z'));
}

TEST_F(ConsoleTest, EachConsoleAppendsToItsOwnLogFileAsWritten)
{
    TConsole output(false);
    TConsole debug(true);
    Console_SetOutputFile(outputFile.c_str());
    Console_SetDebugOutputFile(debugFile.c_str());
    testing::internal::CaptureStdout();
    output.Output("one\r\n");
    debug.Output("debug %d\n", 1);
    output.Output("two\n");
    testing::internal::GetCapturedStdout();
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

TEST_F(ConsoleTest, StartupLinesVanishAlsoWithADebugOutputFile)
{
    for (const char* file : {static_cast<const char*>(nullptr), debugFile.c_str()}) {
        Console_SetDebugOutputFile(file);
        testing::internal::CaptureStdout();
        g_StartupConsole->Output("Math..");
        g_DebugConsole->Output("own line\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "own line\n");
    }
    EXPECT_EQ(ReadFile(debugFile), "own line\n");
    Console_SetDebugOutputFile(nullptr);
}

std::string s_hooked;

TEST_F(ConsoleTest, OverlayHookGetsTheLineUnchangedAndSystemDebugOutputItsTerminalForm)
{
    s_hooked.clear();
    Console_SetLogHook([](const char* line) { s_hooked += line; });
    Console_SetSystemDebugOutput(true);
    TConsole console(false);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    console.Output("a\r\nb\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "a\nb\n");  // the terminal's form, as on standard output
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\nb\n");
    EXPECT_EQ(s_hooked, "a\r\nb\n");

    Console_SetSystemDebugOutput(false);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    console.Output("quiet\n");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Text from a hostile file reaches the terminal with its control characters
// shown, never acted on; the log file keeps the line as written.
TEST_F(ConsoleTest, ControlCharactersReachTheTerminalEscaped)
{
    struct Case {
        const char* line;
        const char* printed;
    };
    const Case cases[] = {
        {"\x1b[2J\x1b]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
        {"bell\a back\b del\x7f", "bell\\x07 back\\x08 del\\x7F"},
        {"\xc2\x9b"
         "31m csi",
         "\\u009B31m csi"},                                                          // C1 CSI in UTF-8
        {"caf\xc3\xa9 \xc2\xa0 \xe2\x82\xac", "caf\xc3\xa9 \xc2\xa0 \xe2\x82\xac"},  // ordinary UTF-8 stays
        {"\xc2", "\xc2"},
        {"tab\tline\n", "tab\tline\n"},
        {"\x01\x1f ", "\\x01\\x1F "},
    };
    Console_SetOutputFile(outputFile.c_str());
    Console_SetSystemDebugOutput(true);
    TConsole console(false);
    std::string written;
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        console.Output("%s", c.line);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << testing::PrintToString(c.line);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed) << testing::PrintToString(c.line);
        written += c.line;
    }
    EXPECT_EQ(ReadFile(outputFile), written);

    // The longest line of nothing but escapes is printed whole.
    const std::string escapes(4095, '\x1b');
    testing::internal::CaptureStdout();
    console.Output("%s", escapes.c_str());
    std::string expected;
    for (size_t i = 0; i < escapes.size(); ++i) expected += "\\x1B";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

std::string s_linked;

// The error console: standard error (never standard output, and once with
// -outputdebugstring), the debug output file, and the debugger link while
// one is open; the other consoles never reach the link.
TEST_F(ConsoleTest, TheErrorConsoleWritesToStandardErrorTheDebugFileAndTheLink)
{
    s_linked.clear();
    Console_SetDebugOutputFile(debugFile.c_str());
    Console_SetOutputFile(outputFile.c_str());
    Console_SetSystemDebugOutput(true);
    TConsole error(TConsole::Kind::Error);
    TConsole output(false);
    for (bool linked : {false, true}) {
        Console_SetLinkHook(linked ? +[](const char* line) { s_linked += line; } : nullptr);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        error.Output("lost %d\r\n", linked ? 2 : 1);
        output.Output("kept\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "kept\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), linked ? "lost 2\nkept\n" : "lost 1\nkept\n");
    }
    EXPECT_EQ(s_linked, "lost 2\r\n");
    EXPECT_EQ(ReadFile(debugFile), "lost 1\r\nlost 2\r\n");
    EXPECT_EQ(ReadFile(outputFile), "kept\nkept\n");
}

}  // namespace tconsole_test
