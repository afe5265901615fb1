#include "runner/storage/save_path.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/process.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/string/utf8.h"
#include "runner/gamedata/save_area.h"
#include "runner/storage/path_text.h"

namespace {

struct AllowedPath {
    std::string path;  // normalised
    bool isDirectory;
};

std::vector<AllowedPath> s_readList;
std::vector<AllowedPath> s_writeList;
bool s_unrestricted = false;

std::vector<AllowedPath>& ListOf(PathList list) { return list == PathList::Read ? s_readList : s_writeList; }

bool ListMatches(PathList list, const std::string& path, bool foldersOnly)
{
    const std::vector<AllowedPath>& entries = ListOf(list);
    // Newest first, as the entries were pushed.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->isDirectory) {
            if (Path_IsWithin(path, entry->path)) return true;
        } else if (!foldersOnly && UTF8_CompareNoCase(path.c_str(), entry->path.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

// Copies the path out when it fits.
bool Emit(char* out, size_t capacity, const std::string& path)
{
    if (path.size() + 1 > capacity) {
        if (capacity > 0) out[0] = '\0';
        return false;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

void Clear(char* out, size_t capacity)
{
    if (capacity > 0) out[0] = '\0';
}

// The root folder with exactly one trailing '/'.
std::string AsFolder(const std::string& path) { return path.back() == '/' ? path : path + '/'; }

}  // namespace

std::string LoadSave_GameFolderPath()
{
    const std::string working = Process_WorkingFolder();
    const std::string file = g_GameFile != nullptr ? Path_Normalise(g_GameFile, working) : working + "/.";
    return AsFolder(file.substr(0, file.rfind('/') + 1));
}

bool LoadSave_ResolveSavePath(char* out, size_t capacity, const char* name)
{
    Clear(out, capacity);
    if (name == nullptr || name[0] == '\0') return false;
    const char* rootText = Runner_GetSaveAreaRoot();
    if (rootText[0] == '\0') {
        // No save area yet (the game has no name): only granted full paths.
        const std::string full = Path_Normalise(name, "/");
        const bool absolute = name[0] == '/' || name[0] == '\\';
        if (absolute && (s_unrestricted || ListMatches(PathList::Write, full, false))) return Emit(out, capacity, full);
        g_DebugConsole->Output("Error! not allowing file operation with filename '%s'.\n", name);
        return false;
    }
    const std::string root = AsFolder(Path_Normalise(rootText, "/"));
    const std::string full = Path_Normalise(name, root);
    const bool allowed = ListMatches(PathList::Write, full, false);
    if (!s_unrestricted) {
        // The save area first, so that a resolved path resolves to itself
        // even when the working folder holds the save area. A granted path
        // that lands in the save area is reported as every such one is.
        if (Path_IsWithin(full, root)) {
            if (!Emit(out, capacity, full)) return false;
            if (allowed) g_DebugConsole->Output("Warning! Save location - redirected to: '%s'\n", out);
            return true;
        }
        size_t rest = 0;
        const std::string working = Process_WorkingFolder();
        if ((!working.empty() && Path_IsWithin(full, working, &rest)) ||
            Path_IsWithin(full, LoadSave_GameFolderPath(), &rest)) {
            const std::string moved = root + full.substr(rest);
            if (!Emit(out, capacity, moved)) {
                g_DebugConsole->Output("Error! not allowing file operation with filename '%s'.\n", moved.c_str());
                return false;
            }
            if (allowed) g_DebugConsole->Output("Warning! Save location - redirected to: '%s'\n", out);
            return true;
        }
        if (!allowed) {
            g_DebugConsole->Output("Error! not allowing file operation with filename '%s'.\n", full.c_str());
            return false;
        }
    }
    if (Emit(out, capacity, full)) return true;
    g_DebugConsole->Output("Error! not allowing file operation with filename '%s'.\n", full.c_str());
    return false;
}

bool LoadSave_ResolveBundlePath(char* out, size_t capacity, const char* name)
{
    Clear(out, capacity);
    if (name == nullptr || name[0] == '\0') return false;
    const std::string working = Process_WorkingFolder();
    const std::string game = LoadSave_GameFolderPath();
    // Relative names read against the working folder, which is not changed.
    const std::string full = Path_Normalise(name, working.empty() ? game : working);
    size_t rest = 0;
    // Under the working folder: kept where it is when the game folder holds
    // it too, else moved into the game folder.
    if (!working.empty() && Path_IsWithin(full, working, &rest))
        return Emit(out, capacity, Path_IsWithin(full, game) ? full : game + full.substr(rest));
    if (Path_IsWithin(full, game, &rest)) return Emit(out, capacity, game + full.substr(rest));
    if (s_unrestricted || ListMatches(PathList::Read, full, false)) return Emit(out, capacity, full);
    return false;
}

void LoadSave_SetUnrestrictedFileAccess(bool on) { s_unrestricted = on; }

void PathList_Add(PathList list, const char* path, bool isDirectory)
{
    if (path == nullptr || path[0] == '\0') return;
    ListOf(list).push_back({Path_Normalise(path, Process_WorkingFolder()), isDirectory});
}

bool PathList_Matches(PathList list, const char* path)
{
    return path != nullptr && ListMatches(list, Path_Normalise(path, Process_WorkingFolder()), false);
}

bool PathList_HasDirPrefix(PathList list, const char* path)
{
    return path != nullptr && ListMatches(list, Path_Normalise(path, Process_WorkingFolder()), true);
}

void PathList_Reset()
{
    s_readList.clear();
    s_writeList.clear();
}
