// The save area's temporary folder and text files, its options, saved
// games, and whole files read from the save area or the game's own folder
// (the bundle), at once or as a job (whole_files_null.cpp until W2.05).
#pragma once

#include <cstdint>

class IniFile;

void LoadSave_CreateTempFolder();
void LoadSave_DeleteTempFolder();
void LoadSave_CloseTextFiles();
// Reads the save-area options of options.ini (null when there is none).
void LoadSave_ReadIniOptions(const IniFile* document);
void GameState_ApplyPendingLoad();
// Loads the saved game named by the pending load file.
void GameState_LoadPending();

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
uint8_t* LoadSave_LoadFileToMemory(const char* path, int32_t* size);
