// A save area of the test's own: XDG_DATA_HOME (and XDG_CACHE_HOME, TMPDIR)
// point into a scratch folder, the game is named Corvellan and its data
// file lies in <scratch>/game, and the working folder is <scratch>/work.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "runner/core/command_line.h"
#include "runner/core/string/string_helpers.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamedata/save_area.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/scratch_folder.h"

namespace test_support {

// Process-wide state is changed here: environment, working folder, game name and remembered
// folders. A derived fixture with its own SetUp or TearDown has to call these, or that state leaks
// into later tests.
class StorageTest : public RunnerTest {
protected:
    StorageTest() : m_scratch("corvellan-storage") {}

    void SetUp() override
    {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // "\x01" stands for a variable that was not set, which keeps it apart from one set to
            // an empty text; TearDown unsets the first and restores the second.
            m_saved.push_back(value != nullptr ? value : "\x01");
        }
        m_cwd = std::filesystem::current_path();
        // Links in the scratch path are resolved because the working folder is reported without
        // them, and the tests compare paths as text.
        m_base = std::filesystem::weakly_canonical(m_scratch.Path()).string();
        std::filesystem::create_directories(m_base + "/game");
        std::filesystem::create_directories(m_base + "/work");
        std::filesystem::create_directories(m_base + "/tmp");
        setenv("XDG_DATA_HOME", (m_base + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_base + "/cache").c_str(), 1);
        setenv("TMPDIR", (m_base + "/tmp").c_str(), 1);
        String_Free(g_GameHeader.gameName);
        // The header owns this copy; TearDown frees it and clears the pointer.
        g_GameHeader.gameName = String_Duplicate("Corvellan");
        Runner_SetGameFile((m_base + "/game/data.win").c_str());
        // Both remembered folders are dropped after the variables, name and game file change, so
        // the next lookup uses the new values.
        Runner_ForgetGameFolder();
        Runner_ForgetSaveAreaRoot();
        // Found now: its "SavePrePend" line comes before any console a test reads.
        Runner_GetSaveAreaRoot();
        ChangeFolder(m_base + "/work");
    }

    void TearDown() override
    {
        std::filesystem::current_path(m_cwd);
        for (size_t i = 0; i < std::size(kVariables); ++i) {
            if (m_saved[i] == "\x01")
                unsetenv(kVariables[i]);
            else
                setenv(kVariables[i], m_saved[i].c_str(), 1);
        }
        String_Free(g_GameHeader.gameName);
        g_GameHeader.gameName = nullptr;
        Runner_ForgetSaveAreaRoot();
        Runner_ForgetGameFolder();
    }

    static void ChangeFolder(const std::string& folder) { std::filesystem::current_path(folder); }

    const std::string& Base() const { return m_base; }
    // Ends in a separator, so a test appends a name directly.
    std::string Root() const { return m_base + "/data/Corvellan/"; }

private:
    static constexpr const char* kVariables[] = {"XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"};
    ScratchFolder m_scratch;
    std::filesystem::path m_cwd;
    std::string m_base;
    // Old values in the order of kVariables; TearDown pairs them by index.
    std::vector<std::string> m_saved;
};

}  // namespace test_support
