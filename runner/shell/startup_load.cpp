// RunnerLoadGame: finding the game-data file, options.ini and the debug
// companion beside it, and reading the file into memory.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/kernel/process.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/string/string_helpers.h"
#include "runner/gamedata/debug_companion.h"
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
#include "runner/system/file_picker.h"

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

// The debug companion ("<game>.ovdebug") beside the game file, kept for
// the debugger when it is there.
void ReadDebugCompanion(const std::string& gameFile)
{
    const size_t slash = gameFile.find_last_of("/\\");
    const size_t dot = gameFile.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return;
    const std::string path = gameFile.substr(0, dot) + ".ovdebug";
    if (!FileExists(path)) return;
    uint32_t size = 0;
    char why[256];
    uint8_t* data = GameData_ReadWholeFile(path.c_str(), &size, why, sizeof why);
    if (data != nullptr) DebugCompanion_Take(data, size);
}

[[noreturn]] void NoGame(const char* text)
{
    Startup_ShowMessage(text);
    std::fflush(stdout);
    std::exit(1);
}

// A game file of the bundle: a full path stands for itself, a relative one
// is looked for beside the program, then in the working folder.
bool FindInBundle(const char* name, std::string* found)
{
    std::vector<std::string> candidates;
    if (name[0] == '/') {
        candidates.emplace_back(name);
    } else {
        const std::string program = Runner_GetProgramPath();
        const size_t slash = program.rfind('/');
        if (slash != std::string::npos) candidates.push_back(program.substr(0, slash + 1) + name);
        const std::string working = Process_WorkingFolder();
        if (!working.empty()) candidates.push_back(working + "/" + name);
    }
    for (const std::string& candidate : candidates) {
        if (!PathExists(candidate)) continue;
        *found = candidate;
        return true;
    }
    return false;
}

// No game file given: one is asked for, unless nobody is there to ask.
std::string AskForGameFile()
{
    char* chosen = nullptr;
    if (g_RunnerOptions.headless) {
        // Nobody to ask and no window: the reason goes where a user of the
        // command line reads it, naming the file the run looked for.
        const std::string program = Runner_GetProgramPath();
        const std::string beside = program.substr(0, program.rfind('/') + 1) + "data.win";
        char text[1024];
        std::snprintf(text, sizeof text, "Unable to find game!!: %s", beside.c_str());
        std::fprintf(stderr, "%s\n", text);
    } else {
        chosen = File_ShowOpenDialog();
    }
    // Headless, or the choice cancelled: the run ends with status 1.
    if (chosen == nullptr) {
        std::fflush(nullptr);
        std::exit(1);
    }
    std::string path = chosen;
    String_Free(chosen);
    return path;
}

}  // namespace

void Runner_SetGameLink(GameLinkFunction link) { s_gameLink = link; }

GameLoadResult RunnerLoadGame(const char* gameFile)
{
    g_StartupConsole->Output("RunnerLoadGame: %s\n", gameFile != nullptr ? gameFile : "(null)");
    GameLink_Bind(s_gameLink);
    const bool linkedData = g_pLinkRecord != nullptr && g_pLinkRecord->image != nullptr;

    std::string resolved;
    if (linkedData) {
        resolved = Runner_GetProgramPath();
    } else if (gameFile == nullptr) {
        resolved = AskForGameFile();
        g_StartupConsole->Output("RunnerLoadGame() - %s\n", resolved.c_str());
    } else if (FindInBundle(gameFile, &resolved)) {
        g_StartupConsole->Output("RunnerLoadGame() - %s\n", resolved.c_str());
    } else {
        // A full path that is not there stays as it was given, for the report.
        resolved = gameFile[0] == '/' ? std::string(gameFile) : std::string(Runner_GetSaveAreaRoot()) + gameFile;
        g_StartupConsole->Output("not in bundle\n");
        g_StartupConsole->Output("RunnerLoadGame() - %s\n", resolved.c_str());
    }
    Runner_SetGameFile(resolved.c_str());
    WorkingDirectory_SetFromGameFile(resolved.c_str());
    Runner_ForgetGameFolder();

    ReadOptionsIni(resolved);
    ReadDebugCompanion(resolved);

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
        // Missing, or there but not readable as a whole file: the same report.
        char text[1024];
        std::snprintf(text, sizeof text, "Unable to find game!!: %s", resolved.c_str());
        NoGame(text);
    }
    return read;
}
