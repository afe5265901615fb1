// A scratch save area for the targets whose readers take a file name: a
// fresh folder under the temporary directory (ScratchFolder) holds the
// game's folder (<scratch>/game, where the data file would lie) and the
// save area (XDG_DATA_HOME=<scratch>/data, the game named Corvellan). The
// folder is removed when the process ends normally.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/core/command_line.h"
#include "runner/core/string/string_helpers.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamedata/save_area.h"

namespace fuzz_support {

// A new folder of the name under the temporary directory, this process's
// alone: the name itself where no other process has taken it, else the name
// and the process id. The fuzz stage gives each target a temporary
// directory of its own, so there the paths an input's run hashes and
// compares are the same on every run.
inline std::filesystem::path ScratchFolder(const std::string& name)
{
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    std::error_code taken;
    if (std::filesystem::create_directory(temp / name, taken)) return temp / name;
    const std::filesystem::path own = temp / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(own, taken);
    std::filesystem::create_directories(own);
    return own;
}

class SaveAreaScratch {
public:
    explicit SaveAreaScratch(const char* name) : m_base(ScratchFolder(name))
    {
        std::filesystem::create_directories(m_base / "game");
        std::filesystem::create_directories(m_base / "tmp");
        m_base = std::filesystem::canonical(m_base);
        setenv("XDG_DATA_HOME", (m_base / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_base / "cache").c_str(), 1);
        String_Free(g_GameHeader.gameName);
        g_GameHeader.gameName = String_Duplicate("Corvellan");
        Runner_SetGameFile((m_base / "game" / "data.win").c_str());
        Runner_ForgetGameFolder();
        Runner_ForgetSaveAreaRoot();
        std::filesystem::create_directories(SaveArea());
    }
    ~SaveAreaScratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_base, ignored);
    }
    SaveAreaScratch(const SaveAreaScratch&) = delete;
    SaveAreaScratch& operator=(const SaveAreaScratch&) = delete;

    const std::filesystem::path& Base() const { return m_base; }
    std::filesystem::path GameFolder() const { return m_base / "game"; }
    std::filesystem::path SaveArea() const { return m_base / "data" / "Corvellan"; }

    // Writes the bytes as they are (no temporary file, no sync: this runs
    // once per input).
    static bool Put(const std::filesystem::path& path, const uint8_t* bytes, size_t size)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return false;
        const bool written = size == 0 || std::fwrite(bytes, 1, size, file) == size;
        return std::fclose(file) == 0 && written;
    }

private:
    std::filesystem::path m_base;
};

}  // namespace fuzz_support
