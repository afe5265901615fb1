// Full paths of the files game code names. Writes go to the save area only;
// reads come from the save area or the game's own folder (the bundle).
// Paths elsewhere are refused unless the user or the runner granted them
// through the read or the write list, or the game's options allow any path.
#pragma once

#include <cstddef>
#include <string>

// The full path of `name` in the save area, at most capacity - 1 bytes.
// Relative names, "." and ".." go against the save-area root; a path already
// in the save area stays as it is; an absolute path under the working folder
// or the game folder moves into the save area. Anything else is refused
// ("Error! not allowing file operation with filename '%s'." on the debug
// console) unless the write list holds it. False, with out empty, for an
// empty name, a refused path or one that does not fit.
bool LoadSave_ResolveSavePath(char* out, size_t capacity, const char* name);
// The full path of `name` for reading beside the game: relative names go
// against the game folder, absolute ones under the working folder move
// there, anything else is refused silently unless the read list holds it.
bool LoadSave_ResolveBundlePath(char* out, size_t capacity, const char* name);

// The game folder as an absolute path with a trailing '/'.
std::string LoadSave_GameFolderPath();

// The game's option that lets game code name any full path.
void LoadSave_SetUnrestrictedFileAccess(bool on);

// Paths granted outside the save area (writes) or outside the game folder
// (reads). A folder entry covers what lies inside it (whole parts, case
// counts); a file entry only that file (case ignored). Entries live until
// the process ends.
enum class PathList { Read, Write };
void PathList_Add(PathList list, const char* path, bool isDirectory);
bool PathList_Matches(PathList list, const char* path);
// The same over the folder entries only.
bool PathList_HasDirPrefix(PathList list, const char* path);
// Empties both lists (tests; a running game only adds).
void PathList_Reset();

// The save area's temporary and cache folders, with a trailing '/'; null
// when there is none.
const char* File_GetTempDirectory();
const char* File_GetCacheDirectory();
