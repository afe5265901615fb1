// The save area's temporary folder and text files, its options, and saved games.
#pragma once

class IniFile;

void LoadSave_CreateTempFolder();
void LoadSave_DeleteTempFolder();
void LoadSave_CloseTextFiles();
// Reads the save-area options of options.ini (null when there is none).
void LoadSave_ReadIniOptions(const IniFile* document);
void GameState_ApplyPendingLoad();
// Loads the saved game named by the pending load file.
void GameState_LoadPending();
