/*
 * Answers questions about folders, files and attributes through the platform's File_ calls, splits
 * paths, and owns the run's temporary folder and the game's cache folder. TempDirectory_Create
 * sweeps out abandoned folders, makes and locks a new one, and adds it to the read and write path
 * lists; TempDirectory_Remove deletes it and then releases the lock. An empty s_tempFolder or
 * s_cacheFolder means that none is set, which repeat calls and getters rely on.
 */
#include "runner/storage/folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/kernel/process.h"
#include "runner/core/console.h"
#include "runner/core/string/utf8.h"
#include "runner/gamedata/save_area.h"
#include "runner/storage/load_save.h"
#include "runner/storage/save_path.h"

namespace {

constexpr size_t kAttributePathCapacity = 2048;
// The temporary folder's name when the game has none yet (start-up runs
// before the game-data file is read).
constexpr const char* kFallbackName = "Quillwork";

// Stored with a trailing '/', as s_cacheFolder is, so a file name can be appended directly.
std::string s_tempFolder;
int s_tempFolderLock = -1;  // held while the run lives: its folder is not stale
std::string s_cacheFolder;

// $TMPDIR when it names an absolute folder, else /tmp; no trailing '/'.
std::string SystemTemporaryFolder()
{
    const char* value = std::getenv("TMPDIR");
    // A relative value is ignored in favour of "/tmp". The loop below stops at one character, so a
    // value of "/" survives.
    std::string folder = value != nullptr && value[0] == '/' ? value : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool CollectName(const char* name, void* user)
{
    static_cast<std::vector<std::string>*>(user)->emplace_back(name);
    return true;
}

// Removes the empty temporary folders "<prefix>XXXXXX" in the folder that
// no live run holds: those of runs that were killed before their shutdown.
void RemoveStaleTemporaryFolders(const std::string& folder, const std::string& prefix)
{
    // The names are gathered first, so folders are removed after the listing has returned and not
    // during it.
    std::vector<std::string> names;
    if (!File_ListFolder(folder.c_str(), CollectName, &names)) return;
    for (const std::string& name : names) {
        // The six extra characters are those that replace "XXXXXX": for the prefix "Game." only
        // names of 11 characters that start with it qualify.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string path = folder + "/" + name;
        FileStatus status;
        if (!File_LinkStatus(path.c_str(), &status) || status.kind != FileKind::Folder) continue;
        const int lock = File_LockFolder(path.c_str());
        // A lock that cannot be had means the folder may belong to a live run, so it is left
        // alone.
        if (lock < 0) continue;
        File_RemoveFolder(path.c_str());  // only when empty: what a run left inside stays
        File_Close(lock);
    }
}

// Makes the folder from the pattern and locks it; false when either fails
// or the folder was taken away before the lock held (another run's sweep).
bool MakeLockedFolder(std::string* pattern)
{
    // The pattern is filled in within the string's own buffer, so from here on it holds the real
    // path.
    if (!File_MakeTemporaryFolder(pattern->data())) return false;
    const int lock = File_LockFolder(pattern->c_str());
    FileStatus status;
    // The status is asked only once the lock is held. Checked earlier, the folder could still be
    // swept away before the lock, leaving a lock on a folder that no longer has a name.
    if (lock >= 0 && File_LinkStatus(pattern->c_str(), &status) && status.kind == FileKind::Folder) {
        s_tempFolderLock = lock;
        return true;
    }
    // Undoes a half-made attempt, so the caller can try again with a fresh pattern.
    if (lock >= 0) File_Close(lock);
    File_RemoveFolder(pattern->c_str());
    return false;
}

// Builds the bits from the file status and the last part of the path: a folder ".cfg" that its
// owner cannot write gives 0x1 + 0x2 + 0x10 = 0x13. On failure the bits are left untouched.
bool AttributesOf(const char* path, uint32_t* bits)
{
    FileStatus status;
    if (!File_Status(path, &status)) return false;
    *bits = status.ownerWritable ? 0 : kFileAttributeReadOnly;
    const char* slash = std::strrchr(path, '/');
    if ((slash != nullptr ? slash[1] : path[0]) == '.') *bits |= kFileAttributeHidden;
    *bits |= status.kind == FileKind::Folder ? kFileAttributeDirectory : kFileAttributeArchive;
    return true;
}

}  // namespace

bool Directory_Exists(const char* path)
{
    FileStatus status;
    return path != nullptr && File_Status(path, &status) && status.kind == FileKind::Folder;
}

bool File_ExistsNotDirectory(const char* path)
{
    FileStatus status;
    return path != nullptr && File_Status(path, &status) && status.kind == FileKind::Regular;
}

uint32_t File_GetAttributes(const char* name)
{
    char path[kAttributePathCapacity];
    uint32_t bits = 0;
    // The save area wins when both places have the name. A found entry always carries the
    // directory or the archive bit, so 0 can only mean that nothing was found.
    if (LoadSave_ResolveSavePath(path, sizeof path, name) && AttributesOf(path, &bits)) return bits;
    if (LoadSave_ResolveBundlePath(path, sizeof path, name) && AttributesOf(path, &bits)) return bits;
    return 0;
}

bool Directory_CreateOne(const char* path) { return path != nullptr && File_MakeFolder(path); }

// Works upwards by recursion and creates on the way back: for "a/b/c" with nothing there, it makes
// "a", then "a/b", then "a/b/c". The first failure stops the rest.
bool Directory_CreateAll(const char* path)
{
    if (path == nullptr || path[0] == '\0') return false;
    if (Directory_Exists(path)) return true;
    const char* cut = UTF8_FindLastOf(path, '\\', '/');
    // A separator at the very start has no parent text before it; recursing would pass an empty
    // path, which is refused above, and "/a" could never be made.
    if (cut != nullptr && cut != path) {
        const std::string parent(path, static_cast<size_t>(cut - path));
        if (!Directory_CreateAll(parent.c_str())) return false;
    }
    // The second test accepts a folder that another process made in the meantime, and a path such
    // as "a/b/", whose folder the parent step has already made.
    if (Directory_CreateOne(path) || Directory_Exists(path)) return true;
    g_DebugConsole->Output("Error creating directory %s\n", path);
    return false;
}

bool Directory_DeleteRecursive(const char* path) { return path != nullptr && File_RemoveTree(path); }

int32_t File_Rename(const char* from, const char* to)
{
    return from != nullptr && to != nullptr && File_RenameNoReplace(from, to) ? 0 : -1;
}

std::string Path_GetFileName(const char* path)
{
    if (path == nullptr) return std::string();
    const char* cut = UTF8_FindLastOf(path, '\\', '/');
    // A path that ends in a separator gives empty text.
    return cut != nullptr ? std::string(cut + 1) : std::string(path);
}

std::string Path_GetExtension(const char* path)
{
    const char* dot = path != nullptr ? UTF8_FindLastOf(path, '.', '.') : nullptr;
    return dot != nullptr ? std::string(dot) : std::string();
}

std::string Path_GetDrive(const char* path)
{
    // The test for an empty path comes first, so path[1] is never read beyond the terminator.
    if (path == nullptr || path[0] == '\0' || path[1] != ':') return std::string();
    const char c = path[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? std::string(path, 2) : std::string();
}

std::string Directory_GetCurrentUTF8() { return Process_WorkingFolder(); }

void TempDirectory_Create()
{
    // A second call keeps the current folder and does not add it to the path lists again.
    if (!s_tempFolder.empty()) return;
    // A run that ends without the shutdown (exit() from anywhere, a test
    // program) still takes its temporary folder with it.
    static const bool s_removedAtExit = std::atexit(TempDirectory_Remove) == 0;
    (void)s_removedAtExit;
    const std::string name = Runner_SafeGameName();
    const std::string prefix = (name.empty() ? kFallbackName : name) + ".";
    RemoveStaleTemporaryFolders(SystemTemporaryFolder(), prefix);
    std::string pattern;
    bool made = false;
    for (int attempt = 0; attempt < 3 && !made; ++attempt) {
        // Rebuilt for each attempt, because the one before may have overwritten the X's.
        pattern = SystemTemporaryFolder() + "/" + prefix + "XXXXXX";
        made = MakeLockedFolder(&pattern);
    }
    if (!made) {
        g_DebugConsole->Output("Unable to create temporary directory %s (%u)\n", pattern.c_str(),
                               static_cast<unsigned>(errno));
        return;
    }
    s_tempFolder = pattern + "/";
    PathList_Add(PathList::Read, s_tempFolder.c_str(), true);
    PathList_Add(PathList::Write, s_tempFolder.c_str(), true);
}

void TempDirectory_Remove()
{
    // Makes a repeat call do nothing, which is needed because the exit handler also runs after an
    // ordinary shutdown has removed the folder.
    if (s_tempFolder.empty()) return;
    // The lock is still held during the deletion, so another run's sweep leaves the folder alone
    // until it is gone.
    Directory_DeleteRecursive(s_tempFolder.c_str());
    s_tempFolder.clear();
    if (s_tempFolderLock >= 0) File_Close(s_tempFolderLock);
    s_tempFolderLock = -1;
}

// The pointer is into s_tempFolder, so it must not be kept beyond TempDirectory_Remove.
const char* TempDirectory_Get() { return s_tempFolder.empty() ? nullptr : s_tempFolder.c_str(); }

const char* CacheDirectory_Get()
{
    if (!s_cacheFolder.empty()) return s_cacheFolder.c_str();
    const std::string name = Runner_SafeGameName();
    // Neither this nor a failure below is remembered, so a later call tries again, for instance
    // once the game has a name.
    if (name.empty()) return nullptr;
    const std::string base = Runner_UserFolder("XDG_CACHE_HOME", "/.cache");
    if (base.empty()) return nullptr;
    const std::string folder = base + "/" + name;
    // Only the game's own folder is asked for as private; the base is made like any other folder.
    // A game folder that already exists is accepted.
    if (!Directory_CreateAll(base.c_str()) ||
        (!File_MakePrivateFolder(folder.c_str()) && !Directory_Exists(folder.c_str()))) {
        g_DebugConsole->Output("Unable to create cache directory %s (%u)\n", folder.c_str(),
                               static_cast<unsigned>(errno));
        return nullptr;
    }
    s_cacheFolder = folder + "/";
    PathList_Add(PathList::Read, s_cacheFolder.c_str(), true);
    PathList_Add(PathList::Write, s_cacheFolder.c_str(), true);
    return s_cacheFolder.c_str();
}

// Clears only the remembered path: the folder on disk stays, and the next CacheDirectory_Get works
// the path out afresh.
void CacheDirectory_Forget() { s_cacheFolder.clear(); }

const char* File_GetTempDirectory() { return TempDirectory_Get(); }

const char* File_GetCacheDirectory() { return CacheDirectory_Get(); }

void LoadSave_CreateTempFolder() { TempDirectory_Create(); }

void LoadSave_DeleteTempFolder() { TempDirectory_Remove(); }
