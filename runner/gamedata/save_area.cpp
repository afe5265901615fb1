/*
 * Works out the program path, the game folder and the save-area root on first use and keeps them
 * as strings. The save root joins a per-user data folder with a cleaned form of the header's game
 * name, so the header has to be read first. Returned pointers refer to the cached strings, so a
 * caller must not hold one across the matching forget call.
 */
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

}  // namespace

const char* Runner_GetProgramPath()
{
    // An empty answer is not remembered as final; the next call asks again.
    if (s_programPath.empty()) s_programPath = Process_ExecutablePath();
    return s_programPath.c_str();
}

const char* Runner_GetGameFolder()
{
    if (!s_gameFolderKnown) {
        const std::string file = g_GameFile != nullptr ? g_GameFile : "";
        size_t cut = file.rfind('/');
        // A backslash counts only when the name has no '/' at all.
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
    if (!s_saveAreaRoot.empty()) return s_saveAreaRoot.c_str();
    const std::string name = Runner_SafeGameName();
    // Nothing is cached on this path, so a call made before the header is read does no harm to
    // later ones.
    if (name.empty()) return s_saveAreaRoot.c_str();
    // One per-user data folder: the roaming flag has no folder of its own here.
    std::string folder = Runner_UserFolder("XDG_DATA_HOME", "/.local/share");
    if (folder.empty()) return s_saveAreaRoot.c_str();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // A bare "/" is dropped so that the root does not begin with two slashes. "/home/u/data//" and
    // the name "Demo" give "/home/u/data/Demo/".
    s_saveAreaRoot = (folder == "/" ? "" : folder) + "/" + name + "/";
    g_DebugConsole->Output("SavePrePend = %s\n", s_saveAreaRoot.c_str());
    return s_saveAreaRoot.c_str();
}

void Runner_ForgetSaveAreaRoot() { s_saveAreaRoot.clear(); }

std::string Runner_SafeGameName()
{
    const char* name = g_GameHeader.gameName != nullptr ? g_GameHeader.gameName : "";
    while (*name == '.') ++name;
    std::string safe;
    for (const char* c = name; *c != '\0'; ++c) {
        // Unsigned, because where char is signed the bytes of UTF-8 letters would be negative and
        // count as control characters.
        const auto byte = static_cast<unsigned char>(*c);
        safe += byte < 0x20 || byte == 0x7f || *c == '/' || *c == '\\' || *c == ':' ? '_' : *c;
    }
    return safe;
}

std::string Runner_UserFolder(const char* variable, const char* underHome)
{
    const char* value = std::getenv(variable);
    // A relative value is ignored like an unset one.
    if (value != nullptr && value[0] == '/') return value;
    const std::string home = Process_HomeFolder();
    return home.empty() ? std::string() : home + underHome;
}
