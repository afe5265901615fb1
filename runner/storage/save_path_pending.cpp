// Replaced by W2.05's save area and file resolution: until then a name is
// used as it is given, relative to the working folder.
#include <cstring>

#include "runner/storage/save_path.h"

bool LoadSave_ResolveSavePath(char* out, size_t capacity, const char* name)
{
    const size_t length = std::strlen(name);
    if (capacity == 0 || length >= capacity) return false;
    std::memcpy(out, name, length + 1);
    return true;
}
