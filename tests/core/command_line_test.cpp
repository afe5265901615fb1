/*
 * Checks how a command line becomes tokens, how the tokens become options, and how numbers in them
 * are read. The token tests call the tokenizer directly through a helper, while the option tests
 * parse a whole line and then look at the global settings it changed. Tokens are also collected in
 * a global argument table, which the token tests empty when they finish. The option tests share a
 * fixture that puts the options back around each test, because a parse resets only some of them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/command_line.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/core/run_flags.h"
#include "runner/core/timing.h"
#include "runner/debug/debug_overlay.h"
#include "runner/dialog/dialog.h"
#include "runner/dialog/input_query.h"
#include "runner/script/code.h"
#include "runner/shell/command_line_options.h"
#include "tests/support/runner_fixture.h"

namespace command_line_test {

// Splits a line by calling the tokenizer until it reaches the terminator, feeding each returned
// position back in as the next start.
std::vector<std::string> Tokens(const char* line)
{
    Runner_ClearArguments();
    std::vector<std::string> tokens;
    std::vector<char> token(COMMAND_LINE_TOKEN_CAPACITY);
    int32_t position = 0;
    do {
        position = Runner_NextCommandLineToken(position, line, token.data());
        // A grown argument count, and not a non-empty buffer, tells that a token was found. So a
        // quoted empty string counts as a token, while trailing spaces add none.
        if (Runner_ArgumentCount() > static_cast<int32_t>(tokens.size())) tokens.emplace_back(token.data());
    } while (line[position] != '\0');
    return tokens;
}

struct TokenCase {
    const char* line;
    std::vector<std::string> tokens;
};

// Quotes only switch splitting off and are dropped wherever they stand, so in"side quo"tes gives
// the single token "inside quotes".
TEST(CommandLineTokens, SplitAtSpacesAndControlCharactersOnly)
{
    const TokenCase cases[] = {
        {"a b  c", {"a", "b", "c"}},
        {"  leading and trailing  ", {"leading", "and", "trailing"}},
        {"tab\tnew\nline", {"tab", "new", "line"}},
        {"\"two words\" x", {"two words", "x"}},
        {"in\"side quo\"tes", {"inside quotes"}},
        {"\"\" empty", {"", "empty"}},
        // UTF-8 file names stay whole.
        {"-game sp\xC3\xA9l/\xE6\x96\x87.win", {"-game", "sp\xC3\xA9l/\xE6\x96\x87.win"}},
        {"", {}},
        {"   ", {}},
    };
    for (const TokenCase& c : cases) EXPECT_EQ(Tokens(c.line), c.tokens) << c.line;
    Runner_ClearArguments();
}

TEST(CommandLineTokens, ALongTokenIsCutAndManyTokensAllKept)
{
    // 500 characters more than the buffer takes, so the token has to be cut and the rest of it
    // skipped rather than returned as a second token.
    const std::string longToken(COMMAND_LINE_TOKEN_CAPACITY + 500, 'x');
    std::string line = longToken + " after";
    for (int i = 0; i < 150; ++i) line += " t" + std::to_string(i);
    const std::vector<std::string> tokens = Tokens(line.c_str());
    // One long token, "after" and the 150 from t0 to t149 make 152.
    ASSERT_EQ(tokens.size(), 152u);
    // One byte of the capacity goes to the terminator.
    EXPECT_EQ(tokens[0].size(), static_cast<size_t>(COMMAND_LINE_TOKEN_CAPACITY - 1));
    EXPECT_EQ(tokens[1], "after");
    // The first two tokens take indexes 0 and 1, so t149 stands at 149 + 2 = 151. The index after
    // it gives null.
    EXPECT_STREQ(Runner_Argument(151), "t149");
    EXPECT_EQ(Runner_Argument(152), nullptr);
    Runner_ClearArguments();
}

// A round trip: the joined line has to quote arguments with spaces and the empty one, or splitting
// it would give other tokens than went in.
TEST(CommandLineTokens, ArgumentsJoinIntoALineThatTokenizesBack)
{
    char program[] = "/opt/my game/corvellan";
    char game[] = "-game";
    char file[] = "saves/\xC3\xA9t\xC3\xA9 1.win";
    char empty[] = "";
    char* argv[] = {program, game, file, empty};
    Runner_SetCommandLineFromArguments(4, argv);
    EXPECT_EQ(Tokens(Runner_GetCommandLine()),
              (std::vector<std::string>{"/opt/my game/corvellan", "-game", "saves/\xC3\xA9t\xC3\xA9 1.win", ""}));
    Runner_ClearArguments();
}

// Options are reset before and after each test. Headless mode and the dialog switch live in the
// error settings, so they are put back separately.
class CommandLineOptions : public test_support::RunnerTest {
protected:
    void SetUp() override { Runner_ResetOptions(); }
    void TearDown() override
    {
        Runner_ResetOptions();
        ErrorSettings_SetHeadless(false);
        ErrorSettings_SetDialogEnabled(true);
    }
};

TEST_F(CommandLineOptions, SecondGameWinsAndValuesStayInTheArgumentTable)
{
    Runner_ParseCommandLine("prog -game first.win -game \"second game.win\" -unknown");
    EXPECT_STREQ(g_RunnerOptions.gameFile, "second game.win");
    // The path waits for start-up to hand it to the load: nothing is loaded yet.
    EXPECT_EQ(g_GameFile, nullptr);
    // The table holds the program name, both -game pairs and the unknown switch: 1 + 2 + 2 + 1 =
    // 6. An unknown switch is kept there and does not stop the parse.
    ASSERT_EQ(Runner_ArgumentCount(), 6);
    EXPECT_STREQ(Runner_Argument(0), "prog");
    EXPECT_STREQ(Runner_Argument(4), "second game.win");
    EXPECT_STREQ(Runner_Argument(5), "-unknown");
}

// The order on the line matters: -debug is ignored when -game comes before it. The second parse
// also shows that the debug state of the first does not linger.
TEST_F(CommandLineOptions, DebugActsOnlyBeforeAGameFileIsKnown)
{
    DebugOverlay_ResetSwitches();
    Runner_ParseCommandLine("prog -debug");
    EXPECT_TRUE(g_RunnerOptions.debug);
    EXPECT_EQ(DebugOverlay_GetFlags(), 0x40000002u);
    EXPECT_EQ(g_RunnerOptions.overlayVisibleWindows & 0x40000002u, 0x40000002u);
    // The FPS window shows as it is, not collapsed.
    EXPECT_EQ(DebugOverlay_GetCollapsed(), 0u);

    Runner_ParseCommandLine("prog -game g.win -debug");
    EXPECT_FALSE(g_RunnerOptions.debug);
    EXPECT_EQ(DebugOverlay_GetFlags(), 0u);
}

TEST_F(CommandLineOptions, MonitorChoices)
{
    struct Case {
        const char* value;
        int32_t choice;
        int32_t index;
    };
    // Any value other than the two words is read as a number from its leading sign and digits. So
    // "abc" selects index 0 and "-2x" selects -2.
    const Case cases[] = {{"main", MONITOR_MAIN, 0},
                          {"span", MONITOR_SPAN, 0},
                          {"3", MONITOR_INDEX, 3},
                          {"abc", MONITOR_INDEX, 0},
                          {"-2x", MONITOR_INDEX, -2}};
    for (const Case& c : cases) {
        // Zeroed for each case, so that an index from the case before, such as 3, cannot show up
        // in the next.
        g_RunnerOptions.monitorIndex = 0;
        Runner_ParseCommandLine((std::string("prog -monitor ") + c.value).c_str());
        EXPECT_EQ(g_RunnerOptions.monitorChoice, c.choice) << c.value;
        EXPECT_EQ(g_RunnerOptions.monitorIndex, c.index) << c.value;
    }
}

// The single -headless switch changes options, error settings and the collector together. The
// other switches on the line show that it leaves the parsing of their values alone.
TEST_F(CommandLineOptions, HeadlessTurnsDialogsAndCollectionOffAndCrashDumpsOn)
{
    Runner_ParseCommandLine("prog -headless -sleepmargin 4 -profiledump prof.txt 120 -novb");
    EXPECT_TRUE(g_RunnerOptions.headless);
    EXPECT_TRUE(g_ErrorSettings.headless);
    EXPECT_TRUE(g_RunnerOptions.crashDumps);
    EXPECT_FALSE(g_RunnerOptions.fullCrashDump);
    EXPECT_FALSE(g_GCAutomatic);
    EXPECT_EQ(g_SleepMargin.load(), 4);
    EXPECT_TRUE(g_RunnerOptions.sleepMarginFixed);
    EXPECT_STREQ(g_RunnerOptions.profileDumpFile, "prof.txt");
    EXPECT_EQ(g_RunnerOptions.profileDumpInterval, 120);
    EXPECT_EQ(g_RunnerOptions.vertexBufferMethod, 2);
}

// A screenshot needs at least one frame shown; a count that is none is refused.
TEST_F(CommandLineOptions, ScreenshotTakesAFileAndAFrameCountFromOne)
{
    Runner_ParseCommandLine("prog --screenshot \"shot one.png\" 30 -noaudio");
    EXPECT_STREQ(g_RunnerOptions.screenshotFile, "shot one.png");
    EXPECT_EQ(g_RunnerOptions.screenshotFrames, 30);
    EXPECT_TRUE(g_RunnerOptions.audioDisabled);
    for (const char* frames : {"0", "-3", "many"}) {
        // Without this reset the file and count accepted by an earlier parse could still be there,
        // and the refusal would not show.
        Runner_ResetOptions();
        Runner_ParseCommandLine((std::string("prog --screenshot shot.png ") + frames).c_str());
        EXPECT_EQ(g_RunnerOptions.screenshotFile, nullptr) << frames;
        EXPECT_EQ(g_RunnerOptions.screenshotFrames, 0) << frames;
    }
}

TEST_F(CommandLineOptions, AnswersFileScriptsEveryDialog)
{
    // The file has to exist before the line is parsed. Its one entry accepts a dialog and supplies
    // the text 42.
    const std::string path = ::testing::TempDir() + "command_line_answers.txt";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("ok 42\n", file);
    std::fclose(file);
    // The path is quoted because the temporary folder's name may contain spaces.
    Runner_ParseCommandLine(("prog --answers \"" + path + "\" -game g.win").c_str());
    EXPECT_STREQ(g_RunnerOptions.gameFile, "g.win");
    std::string answer;
    EXPECT_TRUE(InputQuery_ShowModal("Corvellan", "How many?", "", &answer));
    EXPECT_EQ(answer, "42");
    // The file's form stays in charge once its answers are used up.
    EXPECT_NE(Dialog_Form(), Dialog_HeadlessForm());
}

TEST_F(CommandLineOptions, EveryParseResetsThePerCallSwitchesOnly)
{
    Runner_ParseCommandLine("prog -oldexec -noaudio -inawindow -ext -record rec.bin -exit next.win");
    EXPECT_FALSE(g_GameCodeEnabled);
    EXPECT_TRUE(g_RunnerOptions.audioDisabled);
    EXPECT_TRUE(g_OptionInAWindow);
    EXPECT_TRUE(g_RunnerOptions.recording);

    // An in-process restart parses a new line: the per-call switches start
    // again, the rest keep their values.
    Runner_ParseCommandLine("-game \"next.win\"");
    EXPECT_TRUE(g_GameCodeEnabled);
    EXPECT_FALSE(g_RunnerOptions.audioDisabled);
    EXPECT_FALSE(g_OptionInAWindow);
    EXPECT_FALSE(g_RunnerOptions.externalCallsOff);
    EXPECT_FALSE(g_RunnerOptions.recording);
    // Only the recording switch is reset. The file name given with it stays, as does the exit
    // file.
    EXPECT_STREQ(g_RunnerOptions.recordFile, "rec.bin");
    EXPECT_STREQ(g_RunnerOptions.exitFile, "next.win");
    // The argument table is rebuilt by each parse and holds just -game and next.win now.
    EXPECT_EQ(Runner_ArgumentCount(), 2);
}

// Reading stops at the first character that is no digit, and text without leading digits gives 0.
// Values beyond 32 bits stop at the nearest limit instead of wrapping.
TEST(CommandLineNumbers, SignAndLeadingDigits)
{
    EXPECT_EQ(Runner_ParseDecimal("42"), 42);
    EXPECT_EQ(Runner_ParseDecimal("-7ms"), -7);
    EXPECT_EQ(Runner_ParseDecimal("+3"), 3);
    EXPECT_EQ(Runner_ParseDecimal("x1"), 0);
    EXPECT_EQ(Runner_ParseDecimal(""), 0);
    EXPECT_EQ(Runner_ParseDecimal("99999999999"), INT32_MAX);
    EXPECT_EQ(Runner_ParseDecimal("-99999999999"), INT32_MIN);
}

}  // namespace command_line_test
