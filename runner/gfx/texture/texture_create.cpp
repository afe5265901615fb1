// Making textures, copying pixels into them and freeing them.
#include <algorithm>
#include <cstring>
#include <new>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/runner_resources.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/texture/image_decode_kinds.h"
#include "runner/gfx/texture/texture_internal.h"

namespace {

// Creates textures in two ways and keeps them in one linked list until they are freed.
// CreateTexture gives an ordinary texture a zeroed pixel copy, which CopySurface fills and sends
// on to the device. CreateTextureFromData reads just the size from encoded data and keeps a
// pointer to it, leaving the pixels for later. FreeTexture undoes both: it first clears the
// references held by the render state, batcher, targets and stages, then releases the memory and
// unlinks the texture.
Texture* s_textureList = nullptr;
int32_t s_maxTextureSize = Graphics::kTextureSizeLimit;

uint32_t TextureCreate_ReadWord(const uint8_t* bytes)
{
    // The lowest byte comes first whatever the host's byte order, and the data needs no alignment:
    // bytes 1, 2, 0, 0 give 513.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

bool TextureCreate_InGameData(const uint8_t* data)
{
    // FreeTexture relies on this range test to leave alone data that lies inside the game-data
    // block, which is not a separate allocation.
    return g_GameData.data != nullptr && data >= g_GameData.data && data < g_GameData.data + g_GameData.size;
}

void TextureCreate_FillInfo(TextureInfo* info, const Texture* texture)
{
    if (info == nullptr) return;
    info->width = static_cast<int32_t>(texture->width);
    info->height = static_cast<int32_t>(texture->height);
    // Every format other than 11 is reported as 32 bits, block-compressed ones included. The
    // mipLevel and sourceFormat fields are left as the caller had them.
    info->bitsPerPixel = texture->format == 11 ? 16 : 32;
    info->reserved = 0;
    info->format = static_cast<int32_t>(texture->format);
}

}  // namespace

uint32_t ImageData_Kind(const void* data, uint32_t size)
{
    if (data == nullptr || size < 4) return 0;
    const uint32_t word = TextureCreate_ReadWord(static_cast<const uint8_t*>(data));
    switch (word) {
    case kImageKindRaw:
    case kImageKindPng:
    case kImageKindFioq:
    case kImageKind2zoq:
    case kImageKindGif:
    case kImageKindAstc: return word;
    default: break;
    }
    // JPEG is matched last and on three bytes only, because the fourth byte of a JPEG file varies
    // with the marker that follows.
    return (word & 0x00FFFFFFu) == kImageKindJpeg ? kImageKindJpeg : 0;
}

void Textures_Link(Texture* texture)
{
    // The texture must not be in the list already: linking it twice would overwrite its next
    // pointer and break the chain.
    texture->next = s_textureList;
    s_textureList = texture;
}

void Textures_Unlink(Texture* texture)
{
    // Walking the links rather than the textures lets the head and a middle element be removed the
    // same way. A texture that is not in the list changes nothing.
    for (Texture** link = &s_textureList; *link != nullptr; link = &(*link)->next) {
        if (*link == texture) {
            *link = texture->next;
            texture->next = nullptr;
            return;
        }
    }
}

bool AstcData_Read(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height, uint32_t* format)
{
    if (data == nullptr || size < kAstcHeaderSize || ImageData_Kind(data, size) != kImageKindAstc) return false;
    const auto read24 = [data](int32_t at) { return data[at] | data[at + 1] << 8 | data[at + 2] << 16; };
    RenderFormat blocks = RenderFormat::RGBA8;
    // Only flat images pass: the block depth and the image depth must both be 1. The sizes are
    // 24-bit with the lowest byte first, so bytes 0, 4, 0 read as 1024. The format found below
    // depends on both enums listing the block sizes in the same order.
    if (data[6] != 1 || read24(13) != 1 || !RenderFormat_FromAstcBlock(data[4], data[5], &blocks)) return false;
    *width = read24(7);
    *height = read24(10);
    *format = kSurfaceFormatAstcFirst +
              static_cast<uint32_t>(static_cast<int32_t>(blocks) - static_cast<int32_t>(RenderFormat::ASTC_4x4));
    // The outputs are already written when an empty size makes this false, so callers may use them
    // only after true.
    return *width > 0 && *height > 0;
}

namespace Graphics {

// A size of 0 or less becomes 1. Textures that already exist keep their size.
void SetMaxTextureSize(int32_t size) { s_maxTextureSize = std::clamp(size, 1, kTextureSizeLimit); }

int32_t GetMaxTextureSize() { return s_maxTextureSize; }

Texture* FirstTexture() { return s_textureList; }

Texture* CreateTexture(int32_t width, int32_t height, uint32_t mipLimit, uint32_t createFlags, uint32_t format,
                       int32_t /*unused*/)
{
    auto* texture = new Texture;
    texture->format = format;
    // Linking comes before the size check, so even the empty texture returned for a bad size is in
    // the list and has to be freed with FreeTexture.
    Textures_Link(texture);
    if (width <= 0 || height <= 0) return texture;
    // A render target keeps the size asked for, without the maximum applied, and gets no pixel
    // copy. The depth flag counts only here.
    if ((createFlags & TEXCREATE_RENDER_TARGET) != 0) {
        texture->width = static_cast<uint32_t>(width);
        texture->height = static_cast<uint32_t>(height);
        if ((createFlags & TEXCREATE_DEPTH) != 0) texture->flags |= TEXTURE_WITH_DEPTH;
    } else {
        // Each side is limited on its own, so the proportions can change: with a maximum of 2048,
        // 3000 x 500 becomes 2048 x 500. CopySurface then crops the source instead of scaling it.
        texture->width = static_cast<uint32_t>(std::min(width, s_maxTextureSize));
        texture->height = static_cast<uint32_t>(std::min(height, s_maxTextureSize));
        texture->mipLimit = mipLimit;
        size_t bytes = static_cast<size_t>(texture->width) * texture->height *
                       static_cast<size_t>(SurfaceFormat_BytesPerPixel(format));
        // A block-compressed image rounds up to whole 4 x 4 blocks, which
        // can be more than a byte a pixel: the device reads them all.
        RenderFormat deviceFormat = RenderFormat::RGBA8;
        // For example, a 5 x 5 image in 4 x 4 blocks of 16 bytes takes 2 x 2 blocks, or 64 bytes,
        // while a byte a pixel gives only 25.
        if (SurfaceFormat_ToRender(format, &deviceFormat) && RenderFormat_IsCompressed(deviceFormat))
            bytes = std::max(
                bytes, static_cast<size_t>(RenderFormat_ImageSize(deviceFormat, static_cast<int32_t>(texture->width),
                                                                  static_cast<int32_t>(texture->height))));
        // A copy too large to have leaves the texture without one, as if it
        // were made from encoded data that never arrived.
        texture->pixelBlock = new (std::nothrow) uint8_t[bytes]();
        // This is a second pointer to the same block; FreeTexture deletes the block through
        // pixelBlock alone.
        texture->pixels = texture->pixelBlock;
    }
    if ((createFlags & TEXCREATE_MIPMAPS) != 0) texture->flags |= TEXTURE_WANTS_MIPS;
    if ((createFlags & TEXCREATE_KEEP) != 0) texture->flags |= TEXTURE_KEEP_ON_FLUSH;
    return texture;
}

Texture* CreateTextureRaw(const void* pixels, int32_t size, int32_t width, int32_t height, TextureInfo* info,
                          uint32_t format)
{
    if (info != nullptr) {
        info->width = std::min(width, s_maxTextureSize);
        info->height = std::min(height, s_maxTextureSize);
        info->bitsPerPixel = 8 * SurfaceFormat_BytesPerPixel(format);
        info->reserved = 0;
        info->format = static_cast<int32_t>(format);
        info->mipLevel = -1;
        info->sourceFormat = static_cast<int32_t>(format);
    }
    Texture* texture = CreateTexture(width, height, 0, 0, format);
    // If the copy is refused, the texture is still returned, with its pixels left at zero.
    CopySurface(texture, 0, width, height, pixels, size, format);
    return texture;
}

Texture* CreateTextureFromData(const void* data, uint32_t size, TextureInfo* info, uint32_t /*format*/, bool scalable)
{
    const uint32_t kind = ImageData_Kind(data, size);
    // Data of no known kind is the one case that returns null; a known kind with a bad header
    // still gives a texture.
    if (kind == 0) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(data);
    auto* texture = new Texture;
    int32_t astcWidth = 0, astcHeight = 0;
    if (kind == kImageKindAstc) {
        // The blocks go to the device as they are, with no scale applied;
        // an unreadable header leaves a 0 x 0 texture.
        uint32_t format = 0;
        if (AstcData_Read(bytes, size, &astcWidth, &astcHeight, &format)) {
            texture->width = static_cast<uint32_t>(astcWidth);
            texture->height = static_cast<uint32_t>(astcHeight);
            texture->format = format;
        }
        texture->flags |= TEXTURE_UNSCALED;
    } else if (kind == kImageKindRaw) {
        // A header cut short reads as a 0 x 0 image.
        const bool whole = size >= kRawHeaderSize;
        texture->width = whole ? TextureCreate_ReadWord(bytes + 4) : 0;
        texture->height = whole ? TextureCreate_ReadWord(bytes + 8) : 0;
        texture->format = whole && TextureCreate_ReadWord(bytes + 12) == 1 ? 11 : 6;
    } else {
        // The size stays 1 x 1 if the header gives none, and the failure is only logged.
        texture->width = 1;
        texture->height = 1;
        if (!scalable) texture->flags |= TEXTURE_UNSCALED;
        int32_t width = 0;
        int32_t height = 0;
        if (ImageData_GetSize(kind, bytes, size, &width, &height) && width > 0 && height > 0) {
            texture->width = static_cast<uint32_t>(width);
            texture->height = static_cast<uint32_t>(height);
        } else {
            g_ErrorConsole->Output("an error occured");
        }
    }
    // The data is not copied, so it must stay in place while it is pending. Unless it lies in the
    // game data or the runner's resources, FreeTexture releases it with delete[], so it must come
    // from new[].
    texture->pendingData = bytes;
    texture->pendingSize = size;
    Textures_Link(texture);
    TextureCreate_FillInfo(info, texture);
    return texture;
}

bool CopySurface(Texture* texture, int32_t /*unused*/, int32_t width, int32_t height, const void* pixels, int32_t size,
                 uint32_t format)
{
    // With no pixel copy to fill, as in a render target or a texture made from encoded data, or
    // with an empty source, there is nothing to do and that counts as success.
    if (texture == nullptr || texture->pixels == nullptr || width <= 0 || height <= 0) return true;
    if (format != texture->format) {
        g_OutputConsole->Output("Graphics::CopySurface - source buffer does not match format of destination texture\n");
        return false;
    }
    const auto bytesPerPixel = static_cast<size_t>(SurfaceFormat_BytesPerPixel(format));
    const auto textureWidth = static_cast<size_t>(texture->width);
    const auto textureHeight = static_cast<size_t>(texture->height);
    const auto sourceWidth = static_cast<size_t>(width);
    const auto sourceHeight = static_cast<size_t>(height);
    const size_t rows = std::min(sourceHeight, textureHeight);
    // Only the rows that will be copied must be present, but at the source's full width: 100 x 200
    // pixels of 4 bytes going into a texture 150 high need 60000 bytes, not 80000. A negative size
    // is caught before the cast would turn it into a huge one.
    if (pixels == nullptr || size < 0 || static_cast<size_t>(size) < rows * bytesPerPixel * sourceWidth) {
        g_OutputConsole->Output(
            "Graphics::CopySurface - source buffer does not have enough data for specified width/height\n");
        return false;
    }
    const auto* source = static_cast<const uint8_t*>(pixels);
    uint8_t* target = texture->pixels;
    // Source and target rows are stepped separately because their widths can differ: at 4 bytes a
    // pixel, a source 100 wide in a texture 128 wide has strides of 400 and 512 and copies 400
    // bytes a row.
    const size_t sourceStride = sourceWidth * bytesPerPixel;
    const size_t targetStride = textureWidth * bytesPerPixel;
    const size_t rowBytes = std::min(sourceWidth, textureWidth) * bytesPerPixel;
    for (size_t row = 0; row < rows; ++row)
        std::memcpy(target + row * targetStride, source + row * sourceStride, rowBytes);
    // One more pixel right and down, so filtering at the image's edges
    // samples the edge again rather than whatever lies beyond it.
    const uint8_t* lastSourcePixel = nullptr;
    // The extra column exists only when the texture is wider than the source; otherwise the write
    // would run into the next row.
    if (sourceWidth < textureWidth) {
        for (size_t row = 0; row < rows; ++row) {
            lastSourcePixel = source + row * sourceStride + (sourceWidth - 1) * bytesPerPixel;
            std::memcpy(target + row * targetStride + sourceWidth * bytesPerPixel, lastSourcePixel, bytesPerPixel);
        }
    }
    // Here every source row was covered by the size check, so the last one can be read.
    if (sourceHeight < textureHeight) {
        // Never more than a texture row, whatever the source's width.
        const uint8_t* lastRow = source + (sourceHeight - 1) * sourceStride;
        std::memcpy(target + sourceHeight * targetStride, lastRow, rowBytes);
        // The corner pixel is reached by neither the extra column nor the extra row, so it is
        // filled by itself.
        if (sourceWidth < textureWidth)
            std::memcpy(target + sourceHeight * targetStride + sourceWidth * bytesPerPixel,
                        lastRow + (sourceWidth - 1) * bytesPerPixel, bytesPerPixel);
    }
    UpdateTextureRegion(texture, 0, 0, static_cast<int32_t>(texture->width), static_cast<int32_t>(texture->height));
    return true;
}

void FreeTexture(Texture* texture)
{
    if (texture == nullptr) return;
    RenderStateManager_ForgetTexture(texture);
    ForgetBatchTexture(texture);
    // A texture still held as a colour target is not freed, except for the frame target. On
    // refusal it stays allocated and in the list.
    if (texture != GetFrameTarget() && RenderTargets_HoldsColour(texture)) {
        Error_Show("Cannot free this surface - call surface_reset_target before calling surface_free\n");
        return;
    }
    RenderTargets_Forget(texture);
    // This must come before the device resources are released and the texture is deleted, as the
    // stage table and the render state manager hold plain pointers to it.
    TextureStages_Unbind(texture, true);
    ReleaseTextureResources(texture);
    if (texture->pendingData != nullptr && !TextureCreate_InGameData(texture->pendingData) &&
        !RunnerResources_Contains(texture->pendingData))
        delete[] texture->pendingData;
    delete[] texture->pixelBlock;
    // Unlinking reads the texture's next pointer, so it has to happen before the delete.
    Textures_Unlink(texture);
    delete texture;
}

}  // namespace Graphics
