// The settings file data.txt read into `programdata`, and the frame-rate
// setting read from it: scripts called directly on the game's data, with the
// save area and the game folder in a temporary folder of the test.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/os/preloader.h"
#include "game/panels/panel_support.h"
#include "runner/core/command_line.h"
#include "runner/gamedata/save_area.h"
#include "runner/storage/load_save.h"
#include "tests/game/game_script_fixture.h"

namespace settings_file_test {

using qwl::Value;

// Gives each test a private folder with two places for data.txt: the save area under data and the
// game folder under game. Environment and runner state are process-wide, so SetUp redirects them
// and TearDown puts them back. A test writes a file, runs the settings script, then reads the
// resulting map through Setting; that order matters, since the map reflects the file only after
// the script has run.
class SettingsFile : public game_test::GameScripts {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's folder.
        m_folder = ::testing::TempDir() + "settings_file_" + std::to_string(getpid()) + "/";
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder + "game");
        const char* saved = std::getenv("XDG_DATA_HOME");
        // Copied before setenv below, which may invalidate the pointer getenv returned.
        m_savedDataHome = saved != nullptr ? saved : "";
        // Tells an unset variable from an empty one, so that TearDown can unset it again instead
        // of leaving it empty.
        m_hadDataHome = saved != nullptr;
        // Set before the base SetUp, so that the game scripts start with the redirected save area.
        setenv("XDG_DATA_HOME", (m_folder + "data").c_str(), 1);
        Runner_ForgetSaveAreaRoot();
        GameScripts::SetUp();
        // The game folder: where the game file lies.
        Runner_SetGameFile((m_folder + "game/data.win").c_str());
        Runner_ForgetGameFolder();
    }
    void TearDown() override
    {
        GameScripts::TearDown();
        Runner_SetGameFile(nullptr);
        Runner_ForgetGameFolder();
        if (m_hadDataHome)
            setenv("XDG_DATA_HOME", m_savedDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        Runner_ForgetSaveAreaRoot();
        std::filesystem::remove_all(m_folder);
    }

    void WriteSaved(const std::string& text)
    {
        // A failed ASSERT leaves only this helper; the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(LoadSave_WriteSaveFile("data.txt", text.data(), text.size()));
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // script runs. Binary mode keeps CR LF as given.
    void WriteBeside(const std::string& text) { std::ofstream(m_folder + "game/data.txt", std::ios::binary) << text; }
    void RemoveSaved() { LoadSave_DeleteSaveFile("data.txt"); }

    // programdata[key] as text ("undefined" when absent).
    std::string Setting(const char* key)
    {
        // Fetched on every call, because a run of the script can put a new map in programdata.
        Value map = qwl::Global(game::row_programdata);
        Value found = game::panel::CallByName(Self(), Self(), "ds_map_find_value", {map, Value(key)});
        switch (RValue_Kind(found.get())) {
        case VALUE_STRING: return RValue_GetStringOrEmpty(found.get());
        // The cast drops decimals: 3.0 gives "3", and so would 3.7.
        case VALUE_REAL: return std::to_string(static_cast<int>(found->real));
        case VALUE_UNDEFINED: return "undefined";
        // Any other kind becomes a text such as "kind" and its number, so a mismatch shows what
        // was found.
        default: return "kind" + std::to_string(RValue_Kind(found.get()));
        }
    }

    std::string m_folder;
    std::string m_savedDataHome;
    bool m_hadDataHome = false;
};

TEST_F(SettingsFile, LinesBecomeSettingsAndTheFirstValueOfAKeyStays)
{
    const struct {
        const char* name;
        const char* file;
        bool laptop;
        // The text stored in the map, kept apart from the boolean read from it: "yes" is stored as
        // typed but reads false.
        const char* laptopValue;
    } kCases[] = {
        {"true", "LaptopMode:true", true, "true"},
        {"upper case, CR LF", "LaptopMode:TRUE\r\n", true, "TRUE"},
        {"a number", "LaptopMode:1\n", true, "1"},
        {"false", "LaptopMode:false\r\n", false, "false"},
        {"zero", "LaptopMode:0\r\n", false, "0"},
        {"no such line", "Theme:dark\r\n", false, "undefined"},
        {"the first line of a key wins", "LaptopMode:false\r\nLaptopMode:true\r\n", false, "false"},
        {"the version line changes nothing", "version:5\r\nLaptopMode:true\r\n", true, "true"},
        {"lines without a colon are skipped", "\r\nbanner\r\n\r\nLaptopMode:true\r\n", true, "true"},
        {"pieces after the second are ignored", "LaptopMode:true:later\r\n", true, "true"},
        {"a word that is no boolean reads false", "LaptopMode:yes\r\n", false, "yes"},
        {"blanks are kept", "LaptopMode: true\r\n", false, " true"},
    };
    for (const auto& c : kCases) {
        WriteSaved(c.file);
        Run(game::qwl_Script_get_program_info);
        // Holds for every case, including the file that says version:5 and those with no version
        // line.
        EXPECT_EQ(Setting("version"), "3") << c.name;
        EXPECT_EQ(Setting("LaptopMode"), c.laptopValue) << c.name;
        EXPECT_EQ(game::Preloader_LaptopMode(Self(), Self()), c.laptop) << c.name;
    }
}

TEST_F(SettingsFile, TheSaveAreaComesFirstThenTheGameFolder)
{
    WriteBeside("LaptopMode:true\r\nOrigin:game\r\n");
    Run(game::qwl_Script_get_program_info);
    EXPECT_EQ(Setting("Origin"), "game");
    EXPECT_TRUE(game::Preloader_LaptopMode(Self(), Self()));

    WriteSaved("Origin:saved\r\n");
    Run(game::qwl_Script_get_program_info);
    // Made anew: nothing of the game folder's file is left.
    EXPECT_EQ(Setting("Origin"), "saved");
    // The first file set LaptopMode to true, so this fails if the two files are merged or the old
    // map is reused.
    EXPECT_EQ(Setting("LaptopMode"), "undefined");
}

// A missing file once stopped the game in its first frame; now it reads as
// an empty one.
TEST_F(SettingsFile, AMissingFileGivesTheDefaults)
{
    // With no WriteBeside in this test, the game folder offers no fallback either.
    RemoveSaved();
    Run(game::qwl_Script_get_program_info);
    EXPECT_EQ(Setting("version"), "3");
    EXPECT_EQ(Setting("LaptopMode"), "undefined");
    EXPECT_FALSE(game::Preloader_LaptopMode(Self(), Self()));
}

}  // namespace settings_file_test
