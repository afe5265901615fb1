/*
 * Checks how a game's options reach the runner's globals, from the OPTN chunk of the game data and
 * from an ini document. The chunk tests build a description, write it to bytes and load the whole
 * game through the fixture, then look at g_GameOptions and the switches copied out of it. The ini
 * tests call the reading functions directly on text. These settings outlive a game, so teardown
 * puts defaults back after releasing it. The JSON test at the end only parses and touches no
 * runner state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/run_flags.h"
#include "runner/core/timing.h"
#include "runner/core/value/value.h"
#include "runner/debug/debug_overlay.h"
#include "runner/gamedata/game_data.h"
#include "runner/script/vm_switches.h"
#include "runner/shell/command_line_options.h"
#include "runner/shell/frame.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/game_options.h"
#include "runner/storage/ini_file.h"
#include "runner/system/display_orientations.h"
#include "runner/window/window.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"
#include "tools/gamedata/game_description.h"

namespace {

using OptionsConsole = test_support::CapturingConsole;

class GameOptionsTest : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        g_DebugConsole = &m_console;
        ErrorSettings_SetHeadless(true);
    }
    void TearDown() override
    {
        GameData_Release();
        // Releasing the game is not relied on to undo its options, so the option and runner
        // defaults and the orientations are set back by hand for the next test.
        Options_InitDefaults();
        Runner_ResetOptions();
        Display_SetOrientations(true, true, true, true);
    }

    // Both passes over a private copy, which the game data keeps whatever happened.
    static bool LoadBytes(const std::vector<uint8_t>& bytes)
    {
        GameData_Release();
        // There is no spare byte here, so the input must not be empty; the tests pass whole
        // written files.
        auto* data = static_cast<uint8_t*>(MM_Alloc(bytes.size()));
        std::memcpy(data, bytes.data(), bytes.size());
        return static_cast<bool>(Game_LoadBlock(data, static_cast<uint32_t>(bytes.size())));
    }

    // True means that the whole game loaded, not that the options were taken: a chunk of the wrong
    // version still gives true.
    static bool Load(const gamedata::OptionsDescription& options, uint32_t formatVersion = 17)
    {
        gamedata::GameDescription game;
        game.header.formatVersion = formatVersion;
        game.options = options;
        return LoadBytes(gamedata::WriteGameData(game));
    }

    OptionsConsole m_console;
};

// n must be below 32. The unsigned 1 keeps bit 31 well defined.
constexpr uint32_t kBit(uint32_t n) { return 1u << n; }

TEST_F(GameOptionsTest, BothLayoutsCarryTheirFlagsAndValues)
{
    // The bools are the expected switches after the load, and kept is the part of the flag word
    // that must come through in keptFlags.
    struct Case {
        bool newFormat;
        uint32_t flags;
        bool showCursor, altEnter, pause, abort, sandboxOff, collision, copyOnWrite;
        uint32_t kept;
    };
    // Kept bits stay at their own positions, so the expected word is the mask itself, 0xD7456A.
    const uint32_t kAllKept = kBit(1) | kBit(3) | kBit(5) | kBit(6) | kBit(8) | kBit(10) | kBit(14) | kBit(16) |
                              kBit(17) | kBit(18) | kBit(20) | kBit(22) | kBit(23);
    // The order matters. The old layout leaves some switches alone, and the new-layout case just
    // before it ends with sandboxOff and the collision option false, as the old cases expect.
    const Case cases[] = {
        {true, 0, false, false, false, false, false, false, false, 0},
        {true, kBit(4) | kBit(9) | kBit(15) | kBit(21) | kBit(28) | kBit(27) | kBit(29) | kAllKept, true, true, true,
         true, true, true, true, kAllKept},
        // Bits 2, 7, 19, 26, 30 and 31 are read by nothing.
        {true, kBit(2) | kBit(7) | kBit(19) | kBit(26) | kBit(30) | kBit(31), false, false, false, false, false, false,
         false, 0},
        // The old layout has no sandbox, collision or copy-on-write fields: they keep their values.
        {false, kBit(4) | kBit(9) | kBit(15) | kBit(21) | kBit(28) | kBit(27) | kBit(29) | kAllKept, true, true, true,
         true, false, false, true, kAllKept},
        {false, 0, false, false, false, false, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.newFormat ? "new" : "old") << " layout, flags 0x" << std::hex << c.flags);
        gamedata::OptionsDescription options;
        options.newFormat = c.newFormat;
        options.flags = c.flags;
        options.percentage = 75;
        // Three different bytes, so a swap of the colour's channels would show.
        options.windowColour = 0x302010;
        options.word9 = 9;
        // A negative number shows that this word is read as signed.
        options.word10 = -10;
        options.word14Flag = true;
        ASSERT_TRUE(Load(options)) << m_console.text;
        EXPECT_EQ(g_GameOptions.showCursor, c.showCursor);
        EXPECT_EQ(g_GameOptions.altEnterTogglesFullscreen, c.altEnter);
        EXPECT_EQ(g_GameOptions.pauseWhenInactive, c.pause);
        // The pause and abort options are also copied to the globals that act on them, so both
        // places are checked.
        EXPECT_EQ(g_PauseWhenInactive, c.pause);
        EXPECT_EQ(g_GameOptions.allErrorsAbort, c.abort);
        EXPECT_EQ(g_ErrorSettings.allErrorsFatal, c.abort);
        EXPECT_EQ(g_GameOptions.sandboxOff, c.sandboxOff);
        EXPECT_EQ(g_GameOptions.collisionOption, c.collision);
        EXPECT_EQ(g_ArrayCopyOnWrite, c.copyOnWrite);
        EXPECT_EQ(g_GameOptions.keptFlags, c.kept);
        EXPECT_EQ(g_GameOptions.percentage, 75);
        EXPECT_EQ(g_GameOptions.keptWord9, 9);
        EXPECT_EQ(g_GameOptions.keptWord10, -10);
        EXPECT_TRUE(g_GameOptions.keptWord14Flag);
        EXPECT_EQ(Window_GetColour(), 0x302010u);
        // The old layout keeps what it finds, so both are put back before the next case. Otherwise
        // the third case would leave copy-on-write false where the fourth expects true.
        g_ArrayCopyOnWrite = true;
        g_GameOptions.collisionOption = false;
    }
}

TEST_F(GameOptionsTest, FullscreenIsIgnoredInAWindowAndTheV5FlagNeedsHeaderFive)
{
    gamedata::OptionsDescription options;
    options.flags = kBit(0) | kBit(23);
    // With format version 4, bit 23 is dropped and keptFlags is 0; with version 5 the same word
    // gives 0x800000.
    ASSERT_TRUE(Load(options, 4)) << m_console.text;
    EXPECT_TRUE(g_GameOptions.fullscreen);
    EXPECT_EQ(g_GameOptions.keptFlags, 0u);
    // Has to be set before the load, which consults it when it meets the fullscreen bit.
    g_OptionInAWindow = true;
    ASSERT_TRUE(Load(options, 5)) << m_console.text;
    EXPECT_FALSE(g_GameOptions.fullscreen);
    EXPECT_EQ(g_GameOptions.keptFlags, kBit(23));
}

TEST_F(GameOptionsTest, ConstantsSetTheirValuesAndTheRestAreKeptInOrder)
{
    gamedata::OptionsDescription options;
    // The plain constants stand between the special ones, so the test shows that taking those out
    // closes the gaps and keeps the order.
    options.constants = {{"@@SleepMargin", "3"},     {"first", "1"},          {"@@DrawColour", "0xFF00FF"},
                         {"@@VersionMajor", "2"},    {"@@VersionMinor", "7"}, {"@@VersionBuild", "11"},
                         {"@@VersionRevision", "5"}, {"second", "two"}};
    ASSERT_TRUE(Load(options)) << m_console.text;
    EXPECT_EQ(g_SleepMargin.load(), 3);
    EXPECT_EQ(g_GameOptions.drawColour, 0xFF00FFu);
    EXPECT_EQ(g_GameOptions.versionMajor, 2);
    EXPECT_EQ(g_GameOptions.versionMinor, 7);
    EXPECT_EQ(g_GameOptions.versionBuild, 11);
    EXPECT_EQ(g_GameOptions.versionRevision, 5);
    ASSERT_EQ(g_GameOptions.constantNames.size(), 2u);
    EXPECT_STREQ(g_GameOptions.constantNames[0], "first");
    // Names and values are parallel lists: index 1 is the pair "second" and "two", though it was
    // the eighth constant in the file.
    EXPECT_STREQ(g_GameOptions.constantValues[1], "two");

    // The draw colour in decimal and octal is the same colour; the two special
    // constants alone leave the arrays empty.
    options.constants = {{"@@SleepMargin", "1"}, {"@@DrawColour", "16711935"}};
    ASSERT_TRUE(Load(options)) << m_console.text;
    EXPECT_EQ(g_GameOptions.drawColour, 0xFF00FFu);
    // The load before this one left two entries, so empty lists also show that a load replaces
    // them and does not append.
    EXPECT_TRUE(g_GameOptions.constantNames.empty());
    EXPECT_TRUE(g_GameOptions.constantValues.empty());
    // A leading 0 means octal, as 0x means hexadecimal: 077600377, 16711935 and 0xFF00FF are one
    // number.
    EXPECT_EQ(Options_ParseNumber("077600377"), 0xFF00FFu);
}

TEST_F(GameOptionsTest, AWrongVersionKeepsTheDefaultsAndTheLoadGoesOn)
{
    gamedata::OptionsDescription options;
    // The values below differ from the defaults on purpose. If the chunk were read despite its
    // version, the cursor would be hidden and the percentage would be 5.
    options.version = 3;
    options.flags = 0;
    options.percentage = 5;
    ASSERT_TRUE(Load(options)) << m_console.text;
    EXPECT_TRUE(g_GameOptions.showCursor);
    EXPECT_EQ(g_GameOptions.percentage, 100);
}

TEST_F(GameOptionsTest, BrokenChunksFailTheLoadWithAMessage)
{
    gamedata::GameDescription game;
    game.options = gamedata::OptionsDescription{};
    // One constant is enough to give the chunk a name offset that can be damaged.
    game.options->constants = {{"a", "b"}};
    const std::vector<uint8_t> good = gamedata::WriteGameData(game);
    // Find the chunk: its tag, then the length word, then the words.
    size_t at = 8;
    // The walk has no end check and relies on the chunk being there, which setting game.options
    // above ensures.
    while (std::memcmp(good.data() + at, "OPTN", 4) != 0) {
        uint32_t length = 0;
        std::memcpy(&length, good.data() + at + 4, 4);
        at += 8 + length;
    }
    // Eight bytes of tag and length, then 15 words, put the constant count 68 bytes after the tag.
    // The first constant's name offset is the next word.
    const size_t countWord = at + 8 + 15 * 4;
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
        const char* message;
    };
    const Case cases[] = {
        {"too many constants", countWord, 1000, "lists 1000 constants"},
        {"a name outside the file", countWord + 4, 0x7FFFFFF0u, "outside the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages one word of a fresh copy, so the message can only come from that word.
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        m_console.text.clear();
        EXPECT_FALSE(LoadBytes(bytes));
        EXPECT_NE(m_console.text.find(c.message), std::string::npos) << m_console.text;
    }
}

TEST_F(GameOptionsTest, IniOrientationsDebugTraceAndTheWindowsSection)
{
    const IniFile document = IniFile::FromText(
        "[DEFAULT]\nOrientLandscape=false\nOrientPortrait=1\nOrientLandscapeFlipped=yes\nDebug=1\nTrace=2\n"
        "[Windows]\nSleepMargin=-4\nVertexBufferMethod=2\nAlternateSyncMethod=1\n");
    Options_ReadIni(&document);
    const DisplayOrientations orientations = Display_GetOrientations();
    EXPECT_FALSE(orientations.landscape);         // "false" is not "False" but reads as 0
    EXPECT_TRUE(orientations.portrait);           // "1"
    EXPECT_FALSE(orientations.landscapeFlipped);  // "yes" has no digits
    EXPECT_TRUE(orientations.portraitFlipped);    // missing: left as it was
    EXPECT_EQ(DebugOverlay_GetFlags(), 0x40000002u);
    EXPECT_TRUE(g_VMSwitches.trace);
    // The file asks for -4, but the margin never ends up below 0.
    EXPECT_EQ(g_SleepMargin.load(), 0);
    EXPECT_EQ(g_RunnerOptions.vertexBufferMethod, 2);

    // Options given on the command line win over the file's.
    Runner_ResetOptions();
    // The margin needs its flag to hold against the file, while a buffer method that is already
    // chosen holds by itself. The values 7 and 1 differ from the file's, so an overwrite would
    // show.
    g_SleepMargin = 7;
    g_RunnerOptions.sleepMarginFixed = true;
    g_RunnerOptions.vertexBufferMethod = 1;
    Options_ReadIni(&document);
    EXPECT_EQ(g_SleepMargin.load(), 7);
    EXPECT_EQ(g_RunnerOptions.vertexBufferMethod, 1);

    // No document changes nothing.
    Display_SetOrientations(true, true, true, true);
    Options_ReadIni(nullptr);
    // The document above turns landscape off, so a true here shows that nothing of it was applied
    // again.
    EXPECT_TRUE(Display_GetOrientations().landscape);
}

TEST_F(GameOptionsTest, APreGraphicsLibraryThatIsMissingIsReportedAndSkipped)
{
    // Neither the save area (whose resolver refuses a path outside it) nor
    // the game's folder holds it.
    const IniFile document = IniFile::FromText("[Plugin]\nPreGraphicsInitFile=/nonexistent/libplugin.so\n");
    // The path is tried in the save area and then in the game's folder. The first refuses it with
    // the "not allowing" line, and the closing line comes once both have failed.
    Options_ReadPreGraphicsInit(&document);
    // The whole text is compared, so an extra message or a changed order fails the test too.
    EXPECT_EQ(m_console.text,
              "Error! not allowing file operation with filename '/nonexistent/libplugin.so'.\n"
              "Failed to initialized extension, tried files: /nonexistent/libplugin.so.\n");
}

}  // namespace

namespace {

TEST(GameOptionsJson, ReadsOptionsAndRefusesBadConstants)
{
    gamedata::GameDescription game;
    std::string error;
    // JSON has no hexadecimal numbers, so the colour is given in decimal: 4210752 is 0x404040. The
    // flags value 16 is bit 4.
    ASSERT_TRUE(gamedata::ParseGameDescription(
        R"({"options": {"old_format": true, "flags": 16, "window_colour": 4210752, "constants": [["@@DrawColour", "0xFF"]]}})",
        &game, &error))
        << error;
    // An assertion that stops the test, since the lines below look inside the optional.
    ASSERT_TRUE(game.options.has_value());
    EXPECT_FALSE(game.options->newFormat);
    EXPECT_EQ(game.options->flags, 16u);
    EXPECT_EQ(game.options->windowColour, 0x404040u);
    ASSERT_EQ(game.options->constants.size(), 1u);
    // A constant's value stays text in the description; it becomes a number only when the game is
    // loaded.
    EXPECT_EQ(game.options->constants[0].second, "0xFF");
    // A constant must be a name and a value, so a list with one string is refused.
    EXPECT_FALSE(gamedata::ParseGameDescription(R"({"options": {"constants": [["only a name"]]}})", &game, &error));
    EXPECT_NE(error.find("pair of strings"), std::string::npos) << error;
}

}  // namespace
