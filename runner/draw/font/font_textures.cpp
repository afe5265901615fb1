#include "runner/draw/font/font_textures.h"

#include <cstddef>
#include <vector>

#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_pages.h"

int32_t FontTexture_CreateBlank(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return -1;
    // Glyph edges are filtered against the cleared area, so it is white rather than black.
    std::vector<uint32_t> blank(static_cast<size_t>(width) * static_cast<size_t>(height), 0x00FFFFFFu);
    return GR_Texture_Create(width, height, 6, blank.data(), static_cast<int32_t>(blank.size() * 4));
}

int32_t FontTexture_CreateFromImage(const uint8_t* data, int32_t size)
{
    if (data == nullptr || size <= 0) return -1;
    return GR_Texture_Create(0, 0, 6, data, size);
}

Texture* FontTexture_Get(int32_t page) { return page < 0 ? nullptr : GR_Texture_GetDeviceTexture(page); }

void FontTexture_Upload(int32_t page, int32_t x, int32_t y, int32_t width, int32_t height)
{
    Graphics::UpdateTextureRegion(FontTexture_Get(page), x, y, width, height);
}

void FontTexture_Release(int32_t page)
{
    if (page >= 0) GR_Texture_Release(page);
}

bool FontTexture_GetSize(int32_t page, int32_t* width, int32_t* height)
{
    const Texture* texture = FontTexture_Get(page);
    if (texture == nullptr) return false;
    *width = static_cast<int32_t>(texture->width);
    *height = static_cast<int32_t>(texture->height);
    return true;
}
