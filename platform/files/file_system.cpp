/*
 * Wraps POSIX file calls in plain functions that report failure by their return value. The status
 * queries share Describe, which reduces a stat record to a kind, a size and a write flag.
 * File_CreateTemporary, File_WriteAll, File_Sync, File_Replace and File_SyncFolderOf can be
 * chained in that order to put new contents on disk before a name points to them. File_RemoveTree
 * opens the top folder and leaves the emptying to RemoveContents, which calls itself for inner
 * folders.
 */
#include "platform/files/file_system.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

// realpath may fill PATH_MAX bytes of the buffer given to File_FullPath, so a smaller constant
// would let it write past the end.
static_assert(FILE_PATH_MAX == PATH_MAX, "the path size callers allocate is the system's");

namespace {

void Describe(const struct stat& info, FileStatus* status)
{
    // A link shows up as Other only through lstat; stat and fstat describe what was opened or
    // pointed to.
    status->kind = S_ISREG(info.st_mode)   ? FileKind::Regular
                   : S_ISDIR(info.st_mode) ? FileKind::Folder
                                           : FileKind::Other;
    status->size = static_cast<int64_t>(info.st_size);
    status->ownerWritable = (info.st_mode & S_IWUSR) != 0;
}

}  // namespace

bool File_Status(const char* path, FileStatus* status)
{
    struct stat info {};
    if (stat(path, &info) != 0) return false;
    Describe(info, status);
    return true;
}

bool File_LinkStatus(const char* path, FileStatus* status)
{
    struct stat info {};
    if (lstat(path, &info) != 0) return false;
    Describe(info, status);
    return true;
}

// access judges by the real user and group ids, not the effective ones.
bool File_IsReadable(const char* path) { return access(path, R_OK) == 0; }

bool File_MakeFolder(const char* path) { return mkdir(path, 0755) == 0; }

bool File_Remove(const char* path) { return unlink(path) == 0; }

bool File_FullPath(const char* path, char* out) { return realpath(path, out) != nullptr; }

bool File_ListFolder(const char* path, bool (*visit)(const char* name, void* user), void* user)
{
    DIR* folder = opendir(path);
    if (folder == nullptr) return false;
    // The name is valid only until the next readdir, so visit must copy what it keeps. Stopping
    // early still counts as success.
    while (const dirent* entry = readdir(folder))
        if (!visit(entry->d_name, user)) break;
    closedir(folder);
    return true;
}

int File_OpenForReading(const char* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

int File_Create(const char* path) { return open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); }

int File_CreateTemporary(char* pattern, const char* replacing)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const size_t length = std::strlen(pattern);
    // The length test comes first, as a shorter pattern would put the comparison before the start
    // of the string.
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    // The file the new one will replace lends it its permissions.
    struct stat old {};
    const bool keepMode = replacing != nullptr && stat(replacing, &old) == 0 && S_ISREG(old.st_mode);
    // O_EXCL makes open fail on a taken name, and only that failure draws new letters; any other
    // ends the search.
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
        // The size less one leaves out the terminator, giving 62 characters: byte 200 gives 200 %
        // 62 = 14, the letter O.
        for (size_t i = 0; i < 6; ++i) pattern[length - 6 + i] = kLetters[random[i] % (sizeof kLetters - 1)];
        // Made with the mode an ordinary new file has: 0644 less the umask.
        const int descriptor = open(pattern, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // fchmod ignores the umask, so the old permissions arrive exactly; the mask drops the
        // set-id and sticky bits.
        if (keepMode) fchmod(descriptor, old.st_mode & 0777);
        return descriptor;
    }
    errno = EEXIST;
    return -1;
}

bool File_DescriptorStatus(int descriptor, FileStatus* status)
{
    struct stat info {};
    if (fstat(descriptor, &info) != 0) return false;
    Describe(info, status);
    return true;
}

int64_t File_Read(int descriptor, void* data, size_t size)
{
    for (;;) {
        const ssize_t count = read(descriptor, data, size);
        if (count < 0 && errno == EINTR) continue;
        return count;
    }
}

bool File_WriteAll(int descriptor, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        // A write of 0 counts as failure, or the loop could spin without progress.
        if (written <= 0) return false;
        // If 4 of 10 bytes were taken, the next round writes 6 from offset 4.
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

void File_Close(int descriptor)
{
    // Accepts the -1 of a failed open, so callers need not test for it.
    if (descriptor >= 0) close(descriptor);
}

std::FILE* File_StreamOf(int descriptor, const char* mode) { return fdopen(descriptor, mode); }

bool File_Sync(int descriptor) { return fsync(descriptor) == 0; }

bool File_SyncFolderOf(const char* path)
{
    const char* cut = path != nullptr ? std::strrchr(path, '/') : nullptr;
    // "a/b" gives "a", "/b" gives "/", and a bare "b" or a null path gives the current folder.
    const std::string folder = cut == nullptr ? std::string(".") : cut == path ? std::string("/") : std::string(path, cut);
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool synced = fsync(descriptor) == 0;
    close(descriptor);
    return synced;
}

int File_LockFolder(const char* path)
{
    // O_CLOEXEC matters for the lock too: a started program inheriting the descriptor would keep
    // it held after this process closes its own.
    const int descriptor = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return -1;
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return descriptor;
    close(descriptor);
    return -1;
}

int File_StandardOutput() { return STDOUT_FILENO; }

bool File_MakePrivateFolder(const char* path) { return mkdir(path, 0700) == 0; }

bool File_MakeTemporaryFolder(char* pattern) { return mkdtemp(pattern) != nullptr; }

bool File_RemoveFolder(const char* path) { return rmdir(path) == 0; }

namespace {

// Empties the folder open as `folder` (which this takes over), depth first.
bool RemoveContents(int folder)
{
    // On success the listing owns the descriptor, and closedir closes both; it stays usable for
    // the *at calls until then.
    DIR* listing = fdopendir(folder);
    if (listing == nullptr) {
        close(folder);
        return false;
    }
    bool ok = true;
    while (const dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        // Following these would re-enter this folder or climb to its parent.
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat info {};
        if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // A failed entry is noted and passed over, so the rest still gets removed.
            ok = false;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            // Listing a folder and removing its entries need the owner's read, write and search
            // bits, so mode 0500 becomes 0700 before the open.
            if ((info.st_mode & S_IRWXU) != S_IRWXU) fchmodat(folder, name, info.st_mode | S_IRWXU, 0);
            const int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // The order counts: the inner call closes its descriptor whatever happens, and the
            // folder is removed only once emptied.
            if (inner < 0 || !RemoveContents(inner) || unlinkat(folder, name, AT_REMOVEDIR) != 0) ok = false;
        } else if (unlinkat(folder, name, 0) != 0) {
            ok = false;
        }
    }
    closedir(listing);
    return ok;
}

}  // namespace

bool File_RemoveTree(const char* path)
{
    // A trailing separator would make the system follow a link in the last part.
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat info {};
    if (fstat(descriptor, &info) == 0 && (info.st_mode & S_IRWXU) != S_IRWXU)
        fchmod(descriptor, info.st_mode | S_IRWXU);
    const bool emptied = RemoveContents(descriptor);
    // rmdir stands first so that it is tried even after a failure inside; true needs both to
    // succeed.
    return rmdir(folder.c_str()) == 0 && emptied;
}

bool File_Replace(const char* from, const char* to) { return rename(from, to) == 0; }

bool File_RenameNoReplace(const char* from, const char* to)
{
    // The flag makes the test and the move one step, so no other process can take the name in
    // between.
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0;
}
