// Where the runner finds its own program, the game's folder and the save
// area: the per-user folder that holds what the game writes.
#pragma once

// The program file's full path; cached. Empty when the system does not say.
const char* Runner_GetProgramPath();

// The game file's folder with a trailing '/': the text up to the game file's
// last '/' (or, without one, its last '\'), then '/'; just "/" when the name
// has neither. Cached until Runner_ForgetGameFolder.
const char* Runner_GetGameFolder();
void Runner_ForgetGameFolder();

// The save-area root: "<data folder>/<game name>/", where the data folder is
// $XDG_DATA_HOME (else ~/.local/share), or $XDG_CONFIG_HOME (else ~/.config)
// when the header's roaming flag is set. Empty while the game has no name or
// no data folder can be found. Cached once made.
const char* Runner_GetSaveAreaRoot();
// Empties the cached root: the next game of an in-process restart computes its own.
void Runner_ForgetSaveAreaRoot();
