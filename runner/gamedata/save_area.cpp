#include "runner/gamedata/save_area.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/process.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/gamedata/game_data.h"

namespace {

std::string s_programPath;
std::string s_gameFolder;
bool s_gameFolderKnown = false;
std::string s_saveAreaRoot;

// The variable when it names an absolute folder, else home + fallback.
std::string DataFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return std::string();
    return std::string(home) + fallback;
}

}  // namespace

const char* Runner_GetProgramPath()
{
    if (s_programPath.empty()) s_programPath = Process_ExecutablePath();
    return s_programPath.c_str();
}

const char* Runner_GetGameFolder()
{
    if (!s_gameFolderKnown) {
        const std::string file = g_GameFile != nullptr ? g_GameFile : "";
        size_t cut = file.rfind('/');
        if (cut == std::string::npos) cut = file.rfind('\\');
        s_gameFolder = cut == std::string::npos ? std::string() : file.substr(0, cut);
        s_gameFolder += '/';
        s_gameFolderKnown = true;
    }
    return s_gameFolder.c_str();
}

void Runner_ForgetGameFolder()
{
    s_gameFolder.clear();
    s_gameFolderKnown = false;
}

const char* Runner_GetSaveAreaRoot()
{
    const char* gameName = g_GameHeader.gameName;
    if (!s_saveAreaRoot.empty() || gameName == nullptr || gameName[0] == '\0') return s_saveAreaRoot.c_str();
    const bool roaming = (g_GameHeader.windowFlags & WINDOW_FLAG_ROAMING_SAVE_AREA) != 0;
    const std::string folder =
        roaming ? DataFolder("XDG_CONFIG_HOME", "/.config") : DataFolder("XDG_DATA_HOME", "/.local/share");
    if (folder.empty()) return s_saveAreaRoot.c_str();
    s_saveAreaRoot = folder + "/" + gameName + "/";
    g_StartupConsole->Output("SavePrePend = %s\n", s_saveAreaRoot.c_str());
    return s_saveAreaRoot.c_str();
}

void Runner_ForgetSaveAreaRoot() { s_saveAreaRoot.clear(); }
