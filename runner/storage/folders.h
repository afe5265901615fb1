// Folders and files of the file system under the file built-ins: folder
// creation and removal, existence and attribute tests, splitting paths, and
// the per-run temporary folder and per-game cache folder.
#pragma once

#include <cstdint>
#include <string>

bool Directory_Exists(const char* path);
// A file that is neither a folder nor a device.
bool File_ExistsNotDirectory(const char* path);
// Attribute bits of the name in the save area, else in the game folder;
// 0 when neither has it.
constexpr uint32_t kFileAttributeReadOnly = 0x1;
constexpr uint32_t kFileAttributeHidden = 0x2;
constexpr uint32_t kFileAttributeDirectory = 0x10;
// Every file that is not a folder: the bit a new file carries where
// attributes were made, and what a search for archives asks for.
constexpr uint32_t kFileAttributeArchive = 0x20;
uint32_t File_GetAttributes(const char* name);
bool Directory_CreateOne(const char* path);
// Makes the folder and every missing folder above it; true when it exists
// afterwards. A failure prints "Error creating directory %s".
bool Directory_CreateAll(const char* path);
// Removes the folder and all it holds without following links out of it.
bool Directory_DeleteRecursive(const char* path);
// 0 on success, -1 when it fails or the new name is taken.
int32_t File_Rename(const char* from, const char* to);

// The part after the last '\' or '/' (the whole path without one).
std::string Path_GetFileName(const char* path);
// From the last '.' on, dot included; empty without one.
std::string Path_GetExtension(const char* path);
// "C:" for a path that starts with a drive letter, else empty.
std::string Path_GetDrive(const char* path);
std::string Directory_GetCurrentUTF8();

// The temporary folder of this run: a new private folder under $TMPDIR
// (else /tmp), made at start-up, added to both path lists, and removed with
// its contents at shutdown. Null when it could not be made.
void TempDirectory_Create();
void TempDirectory_Remove();
const char* TempDirectory_Get();
// The game's cache folder under $XDG_CACHE_HOME (else ~/.cache), private
// to the user, made on first use; null while the game has no name.
const char* CacheDirectory_Get();
// Forgets the cache folder (the next game names its own).
void CacheDirectory_Forget();
