// Stands in for the texture pages, sampler states and save-area
// files that fonts use, until the graphics layer and the file services land.
// Textures live only as CPU pixel copies in a table of this file;
// sampler states read back what was set; files are read
// from the save-area root and the game folder by plain path.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/memory_manager.h"
#include "runner/draw/font_services.h"
#include "runner/shell/save_area.h"

namespace {

struct FontStandInTexture {
    TexturePixels pixels{};
    std::unique_ptr<uint8_t[]> storage;
    bool live = false;
};

std::vector<FontStandInTexture>& FontStandInTextures()
{
    static std::vector<FontStandInTexture> textures;
    return textures;
}

int32_t FontStandInAddTexture(int32_t width, int32_t height, int32_t format)
{
    if (width <= 0 || height <= 0) return -1;
    std::vector<FontStandInTexture>& textures = FontStandInTextures();
    FontStandInTexture texture;
    texture.storage = std::make_unique<uint8_t[]>(static_cast<size_t>(width) * height * 4);
    texture.pixels = TexturePixels{format, width, height, texture.storage.get()};
    texture.live = true;
    textures.push_back(std::move(texture));
    return static_cast<int32_t>(textures.size() - 1);
}

int32_t s_fontStandInSamplers[8][2] = {};

bool FontStandInReadable(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

}  // namespace

int32_t GR_Texture_CreateEmpty(int32_t width, int32_t height, int32_t format)
{
    return FontStandInAddTexture(width, height, format);
}

int32_t GR_Texture_CreateFromImageData(const uint8_t* data, int32_t size)
{
    // Only the size is taken, from the PNG header; decoding is the texture layer's.
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data == nullptr || size < 24 || std::memcmp(data, kSignature, 8) != 0) return -1;
    auto word = [&](int at) {
        return static_cast<int32_t>(static_cast<uint32_t>(data[at]) << 24 | static_cast<uint32_t>(data[at + 1]) << 16 |
                                    static_cast<uint32_t>(data[at + 2]) << 8 | data[at + 3]);
    };
    const int32_t width = word(16);
    const int32_t height = word(20);
    if (width > 16384 || height > 16384) return -1;
    return FontStandInAddTexture(width, height, 0);
}

TexturePixels* GR_Texture_GetPixels(int32_t texture)
{
    std::vector<FontStandInTexture>& textures = FontStandInTextures();
    if (texture < 0 || static_cast<size_t>(texture) >= textures.size() || !textures[texture].live) return nullptr;
    return &textures[texture].pixels;
}

void GR_Texture_UpdateRect(int32_t /*texture*/, int32_t /*x*/, int32_t /*y*/, int32_t /*width*/, int32_t /*height*/) {}

void GR_Texture_Release(int32_t texture)
{
    TexturePixels* pixels = GR_Texture_GetPixels(texture);
    if (pixels == nullptr) return;
    pixels->bytes = nullptr;
    FontStandInTextures()[texture].storage.reset();
    FontStandInTextures()[texture].live = false;
}

bool GR_Texture_GetSize(int32_t texture, int32_t* width, int32_t* height)
{
    const TexturePixels* pixels = GR_Texture_GetPixels(texture);
    if (pixels == nullptr) return false;
    *width = pixels->width;
    *height = pixels->height;
    return true;
}

int32_t RenderStateManager_GetSamplerState(int32_t stage, int32_t kind)
{
    return (stage >= 0 && stage < 8 && kind >= 0 && kind < 2) ? s_fontStandInSamplers[stage][kind] : 0;
}

void RenderStateManager_SetSamplerState(int32_t stage, int32_t kind, int32_t value)
{
    if (stage >= 0 && stage < 8 && kind >= 0 && kind < 2) s_fontStandInSamplers[stage][kind] = value;
}

bool LoadSave_SaveFileExists(const char* name)
{
    const char* root = Runner_GetSaveAreaRoot();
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
        if (length > 0 && length < 0x7fffffff && std::fseek(file, 0, SEEK_SET) == 0) {
            bytes = static_cast<uint8_t*>(MM_Alloc(static_cast<size_t>(length)));
            if (std::fread(bytes, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length)) {
                *size = static_cast<int32_t>(length);
            } else {
                MM_Free(bytes);
                bytes = nullptr;
            }
        }
    }
    std::fclose(file);
    return bytes;
}
