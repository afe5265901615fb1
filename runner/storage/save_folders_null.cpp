// Replaced by W2.05's save area and file-system services: until then the
// save area has no temporary or cache folder.
#include "runner/storage/save_path.h"

const char* File_GetTempDirectory() { return nullptr; }

const char* File_GetCacheDirectory() { return nullptr; }
