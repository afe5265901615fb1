// The save area's temporary folder and text files, its options, and whole
// files read from the save area or the game's own folder (the bundle), at
// once or as a job.
#pragma once

#include <cstdint>
#include <cstdio>

void LoadSave_CreateTempFolder();
void LoadSave_DeleteTempFolder();
// Closes the text files game code left open, saving the writable ones.
void LoadSave_CloseTextFiles();

// The whole file as a new[] block; false when it cannot be read.
bool SaveArea_ReadWholeFile(const char* name, uint8_t** data, uint32_t* size);
bool Bundle_ReadWholeFile(const char* name, uint8_t** data, uint32_t* size);
// Reads a bundle file on a job worker and hands the data (null and 0 when
// it could not be read) and the user value to the completion there. False
// when no job could be queued.
using BundleFileCompletion = void (*)(uint8_t* data, uint32_t size, int64_t user);
bool LoadSave_LoadBundleFileAsync(const char* name, BundleFileCompletion completion, int64_t user);

// Files by name in the save area and beside the game. A loaded file is owned
// by the caller (MM_Free); null when it cannot be read.
bool LoadSave_SaveFileExists(const char* name);
bool LoadSave_BundleFileExists(const char* name);
uint8_t* LoadSave_LoadSaveFile(const char* name, int32_t* size);
uint8_t* LoadSave_LoadBundleFile(const char* name, int32_t* size);
// The whole file in a block with a 0 byte after the data; size (when given)
// gets the length. Null, size untouched, when the file does not open, is
// not a plain file (a named pipe, a device) or is too large for a 32-bit
// length.
uint8_t* LoadSave_LoadFileToMemory(const char* path, int32_t* size);

// True when the path names a plain file (not a folder, named pipe or
// device) that this process may read; asked without opening it.
bool LoadSave_FileReadable(const char* path);
// The size in bytes of the plain file of the name in the save area or
// beside the game, the larger where both have one; -1 when neither has.
// Asked without opening it, so a caller can refuse a file before reading.
int64_t LoadSave_ReadableFileSize(const char* name);
// Writes the bytes to the save-area file of the name, making the folders it
// needs. The bytes go to a new file beside it that then takes the name, so
// a failed write leaves the old file whole; the file keeps the permissions
// the old one had. False when the name is refused or the file cannot be
// written.
bool LoadSave_WriteSaveFile(const char* name, const void* data, size_t size);
// The new file of a save is named after the file: its name, this marker and
// six letters or digits. A save cut off before the rename leaves it behind.
inline constexpr const char* kSaveTemporaryMarker = ".~saving-";
// True when the name (without folder) is one a save's new file can have.
bool LoadSave_IsSaveTemporaryName(const char* name);
bool LoadSave_DeleteSaveFile(const char* name);
// Makes the folder part of the full path (up to its last '/') and every
// missing folder above it; a path without a folder part does nothing.
void LoadSave_MakePathDirectories(const char* path);
// Opens a full path as it is (callers resolve first).
std::FILE* LoadSave_fopenUTF8(const char* path, const char* mode);
