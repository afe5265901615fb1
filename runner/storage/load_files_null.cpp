// Replaced when the save area and file-system services land (W2.05): until
// then files are read from the save-area root and the game folder by plain path.
#include <cstdio>
#include <cstring>
#include <string>

#include "runner/core/memory/memory_manager.h"
#include "runner/gamedata/save_area.h"
#include "runner/storage/load_save.h"

namespace {

// Tests by opening for reading, so a file that exists but may not be read counts as absent.
bool FontStandInReadable(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

}  // namespace

bool LoadSave_SaveFileExists(const char* name)
{
    const char* root = Runner_GetSaveAreaRoot();
    // Without a save area the answer is false, which sends IniFile to the bundle. Root and name
    // are joined as they stand, so the root has to end in a separator: "/s" and "a.ini" would give
    // "/sa.ini".
    return root[0] != '\0' && FontStandInReadable(std::string(root) + name);
}

bool LoadSave_BundleFileExists(const char* name)
{
    return FontStandInReadable(std::string(Runner_GetGameFolder()) + name);
}

uint8_t* LoadSave_LoadSaveFile(const char* name, int32_t* size)
{
    return LoadSave_LoadFileToMemory((std::string(Runner_GetSaveAreaRoot()) + name).c_str(), size);
}

uint8_t* LoadSave_LoadBundleFile(const char* name, int32_t* size)
{
    return LoadSave_LoadFileToMemory((std::string(Runner_GetGameFolder()) + name).c_str(), size);
}

uint8_t* LoadSave_LoadFileToMemory(const char* path, int32_t* size)
{
    *size = 0;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return nullptr;
    uint8_t* bytes = nullptr;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long length = std::ftell(file);
        // An empty file gives null just as a missing one does. The upper bound keeps the length
        // within int32_t for the cast below.
        if (length > 0 && length < 0x7fffffff && std::fseek(file, 0, SEEK_SET) == 0) {
            bytes = static_cast<uint8_t*>(MM_Alloc(static_cast<size_t>(length)));
            if (std::fread(bytes, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length)) {
                *size = static_cast<int32_t>(length);
            } else {
                // A short read gives no partial data: the block is freed and the caller gets null
                // with size 0.
                MM_Free(bytes);
                bytes = nullptr;
            }
        }
    }
    std::fclose(file);
    return bytes;
}
