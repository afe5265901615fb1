// Where the runner finds its own program, the game's folder and the save
// area: the per-user folder that holds what the game writes.
#pragma once

#include <string>

// The program file's full path; cached. Empty when the system does not say.
const char* Runner_GetProgramPath();

// The game file's folder with a trailing '/': the text up to the game file's
// last '/' (or, without one, its last '\'), then '/'; just "/" when the name
// has neither. Cached until Runner_ForgetGameFolder.
const char* Runner_GetGameFolder();
void Runner_ForgetGameFolder();

// The save-area root: "<data folder>/<game name>/", where the data folder is
// $XDG_DATA_HOME (else ~/.local/share), whether or not the header asks for a
// roaming folder. Empty while the game has no name or no data folder can be
// found. Cached once made.
const char* Runner_GetSaveAreaRoot();
// Empties the cached root: the next game of an in-process restart computes its own.
void Runner_ForgetSaveAreaRoot();

// The game's name made fit to be one folder name: no separators, ':' or
// control characters (each becomes '_') and no leading dots. Empty when
// the game has no name.
std::string Runner_SafeGameName();
// The folder the variable names when it is absolute, else the home folder
// followed by `underHome`; empty when there is no home folder.
std::string Runner_UserFolder(const char* variable, const char* underHome);
