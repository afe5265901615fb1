// RunnerLoadGame: finding the game-data file, options.ini and the debug
// companion beside it, and reading the file into memory.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/files/file_system.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamedata/save_area.h"
#include "runner/input/io_state.h"
#include "runner/room/variables/global_variables.h"
#include "runner/script/link_record.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/game_link.h"
#include "runner/shell/game_options.h"
#include "runner/shell/startup.h"
#include "runner/shell/startup_internal.h"
#include "runner/storage/ini_file.h"
#include "runner/storage/load_save.h"

namespace {

GameLinkFunction s_gameLink = nullptr;
// Kept for the rest of the process: a later cycle whose game file has no
// folder reads its options from the document an earlier cycle found.
std::unique_ptr<IniFile> s_optionsIni;

bool FileExists(const std::string& path)
{
    FileStatus status;
    return File_Status(path.c_str(), &status) && status.kind == FileKind::Regular;
}

// True for any entry of that name, a folder or a named pipe too: such a game
// file is refused by the reader with its reason, not looked for elsewhere.
bool PathExists(const std::string& path)
{
    FileStatus status;
    return File_Status(path.c_str(), &status);
}

void ReadOptionsIni(const std::string& gameFile)
{
    g_StartupConsole->Output("OVG Game launching. Game file: %s\n", gameFile.c_str());
    size_t cut = gameFile.rfind('/');
    if (cut == std::string::npos) cut = gameFile.rfind('\\');
    if (cut != std::string::npos) {
        const std::string path = gameFile.substr(0, cut) + "/options.ini";
        g_StartupConsole->Output("Checking if INIFile exists at %s\n", path.c_str());
        if (FileExists(path)) {
            g_StartupConsole->Output("INIFile %s Exists, loading....\n", path.c_str());
            s_optionsIni = std::make_unique<IniFile>(IniFile::FromPath(path.c_str()));
        }
    }
    const IniFile* document = s_optionsIni.get();
    // Of the options file only the runner's own options are read: input and
    // the save area take none from it.
    Options_ReadIni(document);
}

// The debug companion ("<game>.ovdebug") is listed chunk by chunk; the
// debugger that would use it does not exist here.
void ListDebugCompanion(const std::string& gameFile)
{
    const size_t slash = gameFile.find_last_of("/\\");
    const size_t dot = gameFile.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return;
    const std::string path = gameFile.substr(0, dot) + ".ovdebug";
    if (!FileExists(path)) return;
    uint32_t size = 0;
    char why[256];
    uint8_t* data = GameData_ReadWholeFile(path.c_str(), &size, why, sizeof why);
    if (data == nullptr) return;
    uint32_t declared = 0;
    if (size >= 8) std::memcpy(&declared, data + 4, 4);
    if (size >= 8 && declared == size - 8) {
        for (uint32_t position = 8; size - position >= 8;) {
            char tag[5] = {};
            uint32_t length = 0;
            std::memcpy(tag, data + position, 4);
            std::memcpy(&length, data + position + 4, 4);
            g_StartupConsole->Output("Process Chunk: %s   %d\n", tag, static_cast<int32_t>(length));
            if (length > size - position - 8) break;
            position += 8 + length;
        }
    }
    MM_Free(data);
}

[[noreturn]] void NoGame(const char* text)
{
    Startup_ShowMessage(text);
    std::fflush(stdout);
    std::exit(1);
}

}  // namespace

void Runner_SetGameLink(GameLinkFunction link) { s_gameLink = link; }

const IniFile* Runner_GetOptionsIni() { return s_optionsIni.get(); }

GameLoadResult RunnerLoadGame(const char* gameFile)
{
    g_StartupConsole->Output("RunnerLoadGame: %s\n", gameFile != nullptr ? gameFile : "(null)");
    GameLink_Bind(s_gameLink);
    const bool linkedData = g_pLinkRecord != nullptr && g_pLinkRecord->image != nullptr;

    std::string resolved;
    if (linkedData) {
        resolved = Runner_GetProgramPath();
    } else if (gameFile == nullptr) {
        // No file picker here: a run without a game file has nothing to do.
        NoGame("No game file: give one with -game FILE, or put data.win beside the program");
    } else if (PathExists(gameFile)) {
        resolved = gameFile;
        g_StartupConsole->Output("RunnerLoadGame() - %s\n", resolved.c_str());
    } else {
        resolved = std::string(Runner_GetSaveAreaRoot()) + gameFile;
        g_StartupConsole->Output("not in bundle\n");
        g_StartupConsole->Output("RunnerLoadGame() - %s\n", resolved.c_str());
    }
    Runner_SetGameFile(resolved.c_str());
    WorkingDirectory_SetFromGameFile(resolved.c_str());
    Runner_ForgetGameFolder();

    ReadOptionsIni(resolved);
    ListDebugCompanion(resolved);

    g_StartupConsole->Output("Reading File %s\n", resolved.c_str());
    if (linkedData) {
        const uint32_t size = g_pLinkRecord->imageSize;
        auto* data = static_cast<uint8_t*>(MM_Alloc(static_cast<uint64_t>(size) + 1));
        std::memcpy(data, g_pLinkRecord->image, size);
        data[size] = 0;
        return GameLoad_TakeBlock(data, size);
    }
    const GameLoadResult read = GameLoad_ReadFile(resolved.c_str());
    if (!read) {
        char text[1024];
        if (read.outcome == GameLoadOutcome::NoFile)
            std::snprintf(text, sizeof text, "Unable to find game!!: %s", resolved.c_str());
        else
            std::snprintf(text, sizeof text, "Unable to load game %s: %s", resolved.c_str(), read.why);
        NoGame(text);
    }
    return read;
}
