// Files and folders of the operating system. Failures answer false, -1 or
// null and leave the system's error code in errno, so a caller reports the
// same reason the system gave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The longest path the system hands back (its PATH_MAX), terminator included.
constexpr size_t FILE_PATH_MAX = 4096;

enum class FileKind : uint8_t {
    Regular,
    Folder,
    Other,  // a named pipe, device, socket or link
};

struct FileStatus {
    FileKind kind = FileKind::Other;
    int64_t size = 0;
    bool ownerWritable = false;
};

// What the path names, following links.
bool File_Status(const char* path, FileStatus* status);
// What the path names, a link itself rather than what it points to.
bool File_LinkStatus(const char* path, FileStatus* status);
// Whether this process may read the file, asked without opening it.
bool File_IsReadable(const char* path);
// Makes one folder, readable by all; false (errno EEXIST) when the name is taken.
bool File_MakeFolder(const char* path);
bool File_Remove(const char* path);
// The absolute path without links or dots, written to out (FILE_PATH_MAX bytes).
bool File_FullPath(const char* path, char* out);
// Calls visit with each name the folder lists ("." and ".." too) until it
// answers false; false when the folder cannot be read.
bool File_ListFolder(const char* path, bool (*visit)(const char* name, void* user), void* user);

// Descriptors: -1 is none. None is inherited by programs this one starts.
// Opens to read without waiting, so that a named pipe cannot hold the caller.
int File_OpenForReading(const char* path);
// Opens to read and write, made if missing and emptied, readable by all.
int File_Create(const char* path);
// Makes and opens a new file whose name is the pattern with its last six
// characters ("XXXXXX") replaced by letters and digits, written back into the
// pattern. It takes the permissions of the file `replacing` names when there
// is one (the new file is to take its place), else those of any new file
// (0644 less the umask).
int File_CreateTemporary(char* pattern, const char* replacing = nullptr);
bool File_DescriptorStatus(int descriptor, FileStatus* status);
// Reads up to size bytes, resuming after signal interruptions; the count
// read (0 at the end) or -1.
int64_t File_Read(int descriptor, void* data, size_t size);
// Writes everything, resuming after signal interruptions and short writes.
bool File_WriteAll(int descriptor, const void* data, size_t size);
void File_Close(int descriptor);
// Waits until what was written through the descriptor is on the disk.
bool File_Sync(int descriptor);
// The same for the folder the path lies in: a name just made or moved
// there is then on the disk too.
bool File_SyncFolderOf(const char* path);
// Opens the folder and takes an exclusive lock on it without waiting: the
// descriptor holds the lock until it is closed (or the process ends); -1
// when the folder does not open or another process holds the lock.
int File_LockFolder(const char* path);
// A stdio stream over the descriptor, which it then owns.
std::FILE* File_StreamOf(int descriptor, const char* mode);
// The process's standard output.
int File_StandardOutput();

// Makes one folder that only this user may enter; false (errno EEXIST) when
// the name is taken.
bool File_MakePrivateFolder(const char* path);
// Makes a new private folder whose name is the pattern with its last six
// characters ("XXXXXX") replaced, written back into the pattern.
bool File_MakeTemporaryFolder(char* pattern);
// Removes an empty folder.
bool File_RemoveFolder(const char* path);
// Removes the folder and everything in it. Links are removed as names and
// never followed, so nothing outside the folder is touched; files and
// folders without write permission are made writable first. False when the
// path is not a folder (a link to one included) or something stays behind.
bool File_RemoveTree(const char* path);
// Moves a file or folder, replacing what the new name held (one step: a
// reader sees the old file or the new one, never a part).
bool File_Replace(const char* from, const char* to);
// Moves a file or folder; false (errno EEXIST) when the new name is taken.
bool File_RenameNoReplace(const char* from, const char* to);
