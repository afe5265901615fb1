/*
 * Checks how the save folder is built from the environment and the game header, and how the game
 * folder is cut from the game file's path. Both results are remembered by the runner, so a test
 * has to make it forget them after changing an input. The fixture puts the environment, the header
 * and the remembered folders back after each test, since they are shared by the whole process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/string/string_helpers.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamedata/save_area.h"
#include "runner/shell/command_line_options.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace {

class SaveArea : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Save("HOME", &m_home);
        Save("XDG_DATA_HOME", &m_data);
        Save("XDG_CONFIG_HOME", &m_config);
        Runner_ForgetSaveAreaRoot();
    }
    void TearDown() override
    {
        Restore("HOME", m_home);
        Restore("XDG_DATA_HOME", m_data);
        Restore("XDG_CONFIG_HOME", m_config);
        // The header owns its name, so it is freed and then cleared; a pointer left behind would
        // be freed again by the next Root.
        String_Free(g_GameHeader.gameName);
        g_GameHeader.gameName = nullptr;
        g_GameHeader.windowFlags = 0x2;
        Runner_ForgetSaveAreaRoot();
        Runner_ResetOptions();
        Runner_ForgetGameFolder();
    }

    static void Save(const char* name, std::string* slot)
    {
        // An unset variable is stored as the one character \x01, which keeps it apart from one set
        // to an empty string, so Restore knows whether to unset or set it.
        const char* value = std::getenv(name);
        *slot = value != nullptr ? value : "\x01";
    }
    static void Restore(const char* name, const std::string& value)
    {
        if (value == "\x01")
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }

    std::string Root(const char* gameName, uint32_t flags)
    {
        String_Free(g_GameHeader.gameName);
        g_GameHeader.gameName = gameName != nullptr ? String_Duplicate(gameName) : nullptr;
        g_GameHeader.windowFlags = flags;
        Runner_ForgetSaveAreaRoot();
        return Runner_GetSaveAreaRoot();
    }

    std::string m_home, m_data, m_config;
};

TEST_F(SaveArea, RootFollowsTheDataFoldersAndTheGameName)
{
    setenv("HOME", "/home/player", 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Root("Corvellan", 0x2), "/home/player/.local/share/Corvellan/");
    // No roaming folder here: the flag keeps the local one.
    EXPECT_EQ(Root("Corvellan", 0x2 | WINDOW_FLAG_ROAMING_SAVE_AREA), "/home/player/.local/share/Corvellan/");

    setenv("XDG_DATA_HOME", "/data", 1);
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(Root("Corvellan", 0x2), "/data/Corvellan/");
    EXPECT_EQ(Root("Corvellan", WINDOW_FLAG_ROAMING_SAVE_AREA), "/data/Corvellan/");

    // The name from the game file is one folder name, never a way out of the data folder.
    EXPECT_EQ(Root("../../etc", 0x2), "/data/_.._etc/");
    // Slash, backslash, colon and newline each become an underscore, which leaves a single folder
    // name.
    EXPECT_EQ(Root("a/b\\c:\n", 0x2), "/data/a_b_c__/");

    EXPECT_EQ(Root("", 0x2), "");
    EXPECT_EQ(Root(nullptr, 0x2), "");
}

// The root found is logged once on the debug console, the same for the
// roaming flag, which adds no line of its own.
TEST_F(SaveArea, TheRootFoundIsLoggedOnTheDebugConsole)
{
    setenv("XDG_DATA_HOME", "/data", 1);
    test_support::CapturingConsole debug;
    tagIConsole* const saved = g_DebugConsole;
    g_DebugConsole = &debug;
    Root("Corvellan", 0x2 | WINDOW_FLAG_ROAMING_SAVE_AREA);
    // Asked again without forgetting, the root must come from memory and add no second line.
    Runner_GetSaveAreaRoot();
    // Put back before debug goes out of scope, or the global would point at a destroyed console.
    g_DebugConsole = saved;
    EXPECT_EQ(debug.text, "SavePrePend = /data/Corvellan/\n");
}

TEST_F(SaveArea, GameFolderIsTheFileNameUpToItsLastSeparator)
{
    // A slash wins over a backslash: /a/b\c.win gives /a/, although the backslash comes later.
    // With backslashes only, the cut is made at the last one and a slash is written in its place;
    // with no separator the folder is a lone slash.
    const struct {
        const char* file;
        const char* folder;
    } cases[] = {
        {"/games/g.win", "/games/"},
        {"D:\\games\\g.win", "D:\\games/"},
        {"/a/b\\c.win", "/a/"},
        {"g.win", "/"},
    };
    for (const auto& c : cases) {
        Runner_SetGameFile(c.file);
        Runner_ForgetGameFolder();
        EXPECT_STREQ(Runner_GetGameFolder(), c.folder) << c.file;
    }
}

}  // namespace
