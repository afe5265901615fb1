// Reading files for the texture load manager: from the save area, and from
// the game's own folder (the bundle), at once or as a job.
#pragma once

#include <cstdint>

// The whole file as a new[] block; false when it cannot be read.
bool SaveArea_ReadWholeFile(const char* name, uint8_t** data, uint32_t* size);
bool Bundle_ReadWholeFile(const char* name, uint8_t** data, uint32_t* size);
// Reads a bundle file on a job worker and hands the data (null and 0 when
// it could not be read) and the user value to the completion there. False
// when no job could be queued.
using BundleFileCompletion = void (*)(uint8_t* data, uint32_t size, int64_t user);
bool LoadSave_LoadBundleFileAsync(const char* name, BundleFileCompletion completion, int64_t user);
