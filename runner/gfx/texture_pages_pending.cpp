// Stands in for the texture pages and their groups until they are built:
// a page is a slot holding a device texture, made from raw pixels or encoded
// data; groups have no status and there are no debug lines.
#include <cstddef>
#include <vector>

#include "runner/gfx/gr_services.h"
#include "runner/gfx/texture.h"
#include "runner/gfx/texture_pages_pending.h"
#include "runner/gfx/texture_services.h"

namespace {

std::vector<Texture*> s_standInPages;

}  // namespace

void TexturePages_Reset() {}

int32_t GR_Texture_Create(int32_t width, int32_t height, int32_t surfaceFormat, const void* pixels, int32_t size)
{
    const int64_t raw = static_cast<int64_t>(width) * height * SurfaceFormat_BytesPerPixel(static_cast<uint32_t>(surfaceFormat));
    Texture* texture = nullptr;
    if (raw == size) {
        texture = Graphics::CreateTextureRaw(pixels, size, width, height, nullptr, static_cast<uint32_t>(surfaceFormat));
    } else {
        // Encoded data becomes the texture's own, as a page loaded from a file does.
        auto* copy = new uint8_t[static_cast<size_t>(size > 0 ? size : 0)];
        for (int32_t i = 0; i < size; ++i) copy[i] = static_cast<const uint8_t*>(pixels)[i];
        texture = Graphics::CreateTextureFromData(copy, static_cast<uint32_t>(size), nullptr, 6, true);
        if (texture == nullptr) delete[] copy;
    }
    if (texture == nullptr) return -1;
    texture->page = static_cast<int32_t>(s_standInPages.size());
    s_standInPages.push_back(texture);
    return texture->page;
}

void GR_Texture_Free(int32_t textureId)
{
    if (textureId < 0 || textureId >= static_cast<int32_t>(s_standInPages.size())) return;
    Graphics::FreeTexture(s_standInPages[static_cast<size_t>(textureId)]);
    s_standInPages[static_cast<size_t>(textureId)] = nullptr;
}

Texture* GR_Texture_GetDeviceTexture(int32_t textureId)
{
    if (textureId < 0 || textureId >= static_cast<int32_t>(s_standInPages.size())) return nullptr;
    return s_standInPages[static_cast<size_t>(textureId)];
}

void GR_Texture_UpdateGroupStatus(int32_t /*textureId*/) {}
bool TextureDebug_MessagesOn() { return false; }
void TextureDebug_LogFlushed(const Texture* /*texture*/) {}
void TextureDebug_LogUnpacked(const Texture* /*texture*/) {}
