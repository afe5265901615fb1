// Full paths of files the game writes, inside the save area.
#pragma once

#include <cstddef>

// The full path of `name` in the save area, at most capacity - 1 bytes;
// false when it does not fit.
bool LoadSave_ResolveSavePath(char* out, size_t capacity, const char* name);

// The save area's temporary and cache folders; null when there is none
// (save_folders_null.cpp until the save area has them).
const char* File_GetTempDirectory();
const char* File_GetCacheDirectory();
