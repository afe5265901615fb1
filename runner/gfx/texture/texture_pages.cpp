// The texture-page table and the ways pages are made.
#include "runner/gfx/texture/texture_pages.h"

#include <cstring>
#include <new>
#include <vector>

#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_decode_ahead.h"
#include "runner/gfx/texture/texture_groups.h"

// Keeps the table that maps texture ids to page records and makes, releases and clears those
// pages. The creation functions get a device texture from Graphics and pass it to
// TexturePages_Adopt, which takes a slot from GR_Texture_AllocSlot and fills it in; a game-data
// page without image data gets a slot with no texture. Freed slots are reused, so an id can later
// stand for another page. The count below must match the table's size, since lookups check ids
// against it before indexing.
int32_t g_TexturePageCount = 0;

namespace {

// Records are never moved once made: other code keeps pointers to them.
// The table outlives static destruction, as the pages it holds do.
std::vector<TexturePage*>& s_pages = *new std::vector<TexturePage*>;

// Overwrites the texture pointer without freeing it, so the slot must have given up its texture
// beforehand.
void TexturePages_ClearRecord(TexturePage* page)
{
    *page = TexturePage{};
    page->txtrIndex = -1;
    page->group = -1;
    page->internal = 0;
}

// The page takes the texture: its size and texel size come from the device texture.
int32_t TexturePages_Adopt(Texture* texture, int32_t width, int32_t height)
{
    // Tested before a slot is taken, so creation functions can pass on a failed texture directly
    // and no slot is lost.
    if (texture == nullptr) return -1;
    const int32_t id = GR_Texture_AllocSlot();
    TexturePage* page = s_pages[static_cast<size_t>(id)];
    // AllocSlot leaves the slot marked free; until this is set, another call would hand out the
    // same one.
    page->inUse = 1;
    page->borrowed = 0;
    page->texture = texture;
    texture->page = id;
    page->width = static_cast<uint16_t>(width);
    page->height = static_cast<uint16_t>(height);
    page->textureWidth = static_cast<uint16_t>(texture->width);
    page->textureHeight = static_cast<uint16_t>(texture->height);
    // Texel size follows the device texture, which may differ from the size the page stands for: a
    // 256-wide texture gives 1 / 256 = 0.00390625.
    page->texelWidth = texture->width != 0 ? 1.0f / static_cast<float>(texture->width) : 1.0f;
    page->texelHeight = texture->height != 0 ? 1.0f / static_cast<float>(texture->height) : 1.0f;
    return id;
}

void TexturePages_FreeTexture(TexturePage* page)
{
    // A borrowed texture belongs to the fallback image, so only the pointer is dropped here;
    // freeing it would pull it from under the other user.
    if (page->texture != nullptr && page->borrowed == 0) Graphics::FreeTexture(page->texture);
    page->texture = nullptr;
    page->borrowed = 0;
}

}  // namespace

TexturePage* GR_Texture_GetPage(int32_t textureId)
{
    if (textureId < 0 || textureId >= g_TexturePageCount) return nullptr;
    TexturePage* page = s_pages[static_cast<size_t>(textureId)];
    return page->inUse != 0 ? page : nullptr;
}

int32_t GR_Texture_AllocSlot()
{
    // With slots 0 to 2 made and 1 released, the next page gets id 1 and the count stays 3. The
    // record is wiped first so nothing of the former page shows through.
    for (size_t i = 0; i < s_pages.size(); ++i) {
        if (s_pages[i]->inUse == 0) {
            TexturePages_ClearRecord(s_pages[i]);
            return static_cast<int32_t>(i);
        }
    }
    auto* page = new TexturePage;
    TexturePages_ClearRecord(page);
    s_pages.push_back(page);
    g_TexturePageCount = static_cast<int32_t>(s_pages.size());
    return g_TexturePageCount - 1;
}

void GR_Texture_Release(int32_t textureId)
{
    if (textureId < 0 || textureId >= g_TexturePageCount) return;
    TexturePage* page = s_pages[static_cast<size_t>(textureId)];
    TexturePages_FreeTexture(page);
    // Its group is no longer whole on the device.
    if (TextureGroup* group = TextureGroup_Get(page->group)) group->loaded = 0;
    // Pages of the game-data file stay in use and can be loaded again.
    if (page->txtrIndex == -1) page->inUse = 0;
}

void GR_Texture_FreeAll()
{
    // Comes first because decode-ahead works on image data that belongs to the textures freed
    // below.
    TextureDecodeAhead_DropAll();
    for (TexturePage* page : s_pages) {
        TexturePages_FreeTexture(page);
        delete page;
    }
    // No group keeps a page now: each must load again in a later game.
    for (int32_t i = 0; i < TextureGroup_Count(); ++i) {
        TextureGroup* group = TextureGroup_Get(i);
        group->loaded = 0;
        group->fetched = 0;
    }
    s_pages.clear();
    g_TexturePageCount = 0;
    // Surfaces keep texture ids, which name nothing once the table is empty.
    GR_Surface_ForgetAll();
}

// Deletes records without freeing what they point to; a caller that owns the textures must free
// them first, as TexturePages_Reset does.
void GR_Texture_ClearTable()
{
    for (TexturePage* page : s_pages) delete page;
    s_pages.clear();
    g_TexturePageCount = 0;
}

void TexturePages_Reset()
{
    // Nothing is left from an earlier start-up of the graphics layer.
    TextureDecodeAhead_DropAll();
    for (TexturePage* page : s_pages) TexturePages_FreeTexture(page);
    GR_Texture_ClearTable();
}

int32_t GR_Texture_Create(int32_t width, int32_t height, int32_t surfaceFormat, const void* pixels, int32_t size)
{
    const auto format = static_cast<uint32_t>(surfaceFormat);
    const int64_t raw = static_cast<int64_t>(width) * height * SurfaceFormat_BytesPerPixel(format);
    // A 16 x 16 image at four bytes per pixel is raw at exactly 1024 bytes; any other size is
    // taken as encoded. The sign tests matter because two negative sides also give a positive
    // product.
    if (raw == size && width > 0 && height > 0) {
        Texture* texture = Graphics::CreateTextureRaw(pixels, size, width, height, nullptr, format);
        return TexturePages_Adopt(texture, width, height);
    }
    if (pixels == nullptr || size <= 0) return -1;
    // Encoded data becomes the texture's own, as a page loaded from a file does.
    auto* copy = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
    if (copy == nullptr) return -1;
    std::memcpy(copy, pixels, static_cast<size_t>(size));
    Texture* texture = Graphics::CreateTextureFromData(copy, static_cast<uint32_t>(size), nullptr, 6, true);
    if (texture == nullptr) {
        // No texture was made to take over the copy, so it is freed here.
        delete[] copy;
        return -1;
    }
    // Encoded images may come with no size given; a side of 0 or less is replaced by the decoded
    // texture's own.
    return TexturePages_Adopt(texture, width > 0 ? width : static_cast<int32_t>(texture->width),
                              height > 0 ? height : static_cast<int32_t>(texture->height));
}

int32_t GR_Texture_CreateFromTXTR(const uint8_t* data, uint32_t size, bool scalable)
{
    if (data != nullptr) {
        // The data is passed on uncopied, unlike in GR_Texture_Create, so it has to outlive the
        // texture.
        Texture* texture = Graphics::CreateTextureFromData(data, size, nullptr, 6, scalable);
        if (texture == nullptr) return -1;
        return TexturePages_Adopt(texture, static_cast<int32_t>(texture->width), static_cast<int32_t>(texture->height));
    }
    const int32_t id = GR_Texture_AllocSlot();
    TexturePage* page = s_pages[static_cast<size_t>(id)];
    page->inUse = 1;
    page->width = page->height = 1;
    page->textureWidth = page->textureHeight = 1;
    return id;
}

int32_t GR_Texture_CreateFromAlphaMap(int32_t width, int32_t height, const uint8_t* coverage)
{
    if (width <= 0 || height <= 0 || coverage == nullptr) return -1;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Coverage 0x80 becomes 0x80FFFFFF, half-transparent white. The map must hold width x height
    // bytes with no padding between rows.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x00FFFFFFu | static_cast<uint32_t>(coverage[i]) << 24;
    return GR_Texture_Create(width, height, 6, pixels.data(), static_cast<int32_t>(pixels.size() * 4));
}

int32_t GR_Texture_CreateForSurface(int32_t width, int32_t height, bool renderTarget, uint32_t extraFlags,
                                    uint32_t surfaceFormat)
{
    uint32_t flags = 0;
    if (renderTarget) {
        // Multiplying by 8 moves the extra flags up three bits, so a value of 1 adds 8. They are
        // ignored for a texture that is no render target.
        flags = TEXCREATE_RENDER_TARGET + 8 * extraFlags;
        if (g_SurfaceDepthBuffers) flags |= TEXCREATE_DEPTH;
    }
    Texture* texture = Graphics::CreateTexture(width, height, 0, flags, surfaceFormat);
    if (texture == nullptr) return -1;
    // A texture with an empty side counts as a failure; no page owns it yet, so it must be freed
    // here.
    if (texture->width == 0 || texture->height == 0) {
        Graphics::FreeTexture(texture);
        return -1;
    }
    return TexturePages_Adopt(texture, width, height);
}
