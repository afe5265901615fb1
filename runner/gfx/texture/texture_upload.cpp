// Putting textures on the device, keeping them there and dropping them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error_dialog.h"
#include "runner/core/error/error_settings.h"
#include "runner/gfx/frame_copy.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/texture/image_decode_kinds.h"
#include "runner/gfx/texture/texture_debug.h"
#include "runner/gfx/texture/texture_decode_ahead.h"
#include "runner/gfx/texture/texture_groups.h"
#include "runner/gfx/texture/texture_internal.h"
#include "runner/gfx/texture/texture_mips.h"
#include "runner/image/image_decode.h"

namespace {

// Raised whenever the device's objects are all let go, so resources made for
// an earlier device are known to be stale.
uint32_t s_deviceGeneration = 1;

// Where an upload's pixels come from, and how to let them go.
struct UploadSource {
    // Borrowed, not owned: it points at the caller's buffer, the texture's own data or the decode
    // below. The source must therefore not outlive any of them.
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t decodedKind = 0;  // non-zero: decoded here, freed by that kind's decoder
    uint8_t* decoded = nullptr;
    bool renderTarget = false;
};

// Tries the sources in a fixed order: the caller's pixels, then the texture's pending encoded
// data, then its CPU pixels. A texture with none of these is taken to be a render target. The
// result may own a decode, so each path of the caller has to end in TextureUpload_FreeSource.
UploadSource TextureUpload_FindSource(const Texture* texture, const uint8_t* pixels, int32_t width, int32_t height)
{
    UploadSource source;
    if (pixels != nullptr) {
        source.pixels = pixels;
        source.width = width;
        source.height = height;
        return source;
    }
    // Pending data settles the matter even when it turns out unusable. The source then comes back
    // with a size but null pixels, and the texture is created unfilled instead of being mistaken
    // for a render target.
    if (texture->pendingData != nullptr) {
        const uint32_t kind = ImageData_Kind(texture->pendingData, texture->pendingSize);
        source.width = static_cast<int32_t>(texture->width);
        source.height = static_cast<int32_t>(texture->height);
        if (kind == kImageKindAstc) {
            // Whole blocks only: data cut short is not put on the device.
            RenderFormat format = RenderFormat::RGBA8;
            // The blocks go to the device as they are, so the data must hold the header plus the
            // full image size for this format. The sum is made in 64 bits, and an unknown or
            // non-ASTC surface format also ends in the message.
            if (SurfaceFormat_ToRender(texture->format, &format) && RenderFormat_IsAstc(format) &&
                static_cast<int64_t>(texture->pendingSize) >=
                    kAstcHeaderSize + RenderFormat_ImageSize(format, source.width, source.height))
                source.pixels = texture->pendingData + kAstcHeaderSize;
            else
                g_OutputConsole->Output("Texture page %d: its compressed image (%u bytes) is cut short\n",
                                        texture->page, texture->pendingSize);
        } else if (kind == kImageKindRaw) {
            // The header's size is only believed when the data holds it. Its
            // two words may be any 32-bit values: the pixels they promise are
            // counted in 64 bits and held against the pixels the data has.
            const uint64_t promised = uint64_t{texture->width} * texture->height;
            // The division rounds down, so a partial last pixel does not count. At 4 bytes a
            // pixel, 20003 bytes after the header hold 5000 pixels: enough for 100 x 50, not for
            // 100 x 51. Data shorter than the header counts as 0, which also keeps the unsigned
            // subtraction from wrapping.
            const uint64_t held =
                texture->pendingSize >= kRawHeaderSize
                    ? (texture->pendingSize - kRawHeaderSize) /
                          static_cast<uint64_t>(SurfaceFormat_BytesPerPixel(texture->format))
                    : 0;
            // Zero sizes are refused separately, because a promise of 0 pixels would pass the
            // comparison with any data.
            if (texture->width > 0 && texture->height > 0 && promised <= held)
                source.pixels = texture->pendingData + kRawHeaderSize;
        } else if (kind != 0) {
            int32_t decodedWidth = 0;
            int32_t decodedHeight = 0;
            const bool scaled = (texture->flags & TEXTURE_UNSCALED) == 0;
            // A page decoded ahead is scaled here, as its decode would have.
            if (kind == kImageKindPng && TextureDecodeAhead_Take(texture->pendingData, texture->pendingSize,
                                                                 &source.decoded, &decodedWidth, &decodedHeight)) {
                // The scale may change the size as well as the pixels, so the source takes its
                // width and height only after this step.
                if (scaled) Image_ApplyGlobalScale(source.decoded, &decodedWidth, &decodedHeight);
            } else {
                source.decoded = ImageData_Decode(kind, texture->pendingData, texture->pendingSize, scaled,
                                                  &decodedWidth, &decodedHeight);
            }
            if (source.decoded != nullptr && decodedWidth > 0 && decodedHeight > 0) {
                // Set only together with a kept decode, so the matching decoder frees it later.
                // The decoded size replaces the header's, as scaling can make the two differ.
                source.decodedKind = kind;
                source.pixels = source.decoded;
                source.width = decodedWidth;
                source.height = decodedHeight;
            } else if (source.decoded != nullptr) {
                // A decode without a usable size is let go here, while its kind is still at hand:
                // decodedKind stays 0 on this path, so TextureUpload_FreeSource could not free it
                // properly.
                ImageData_Free(kind, source.decoded);
                source.decoded = nullptr;
            }
            // The decoder's own line cannot say which page it was decoding.
            if (source.pixels == nullptr)
                g_OutputConsole->Output("Texture page %d: its image (%u bytes) could not be decoded\n", texture->page,
                                        texture->pendingSize);
        }
        return source;
    }
    if (texture->pixels != nullptr) {
        source.pixels = texture->pixels;
        source.width = static_cast<int32_t>(texture->width);
        source.height = static_cast<int32_t>(texture->height);
        return source;
    }
    source.width = static_cast<int32_t>(texture->width);
    source.height = static_cast<int32_t>(texture->height);
    source.renderTarget = true;
    return source;
}

// Frees just what was decoded for this upload; pixels of the caller or the texture are left alone.
// The pointer is cleared, so a second call does nothing.
void TextureUpload_FreeSource(UploadSource* source)
{
    if (source->decoded != nullptr) ImageData_Free(source->decodedKind, source->decoded);
    source->decoded = nullptr;
}

// A modal box would hold a headless run or a test run until someone
// answers it, so there it is a console line.
void TextureUpload_ReportOversize(int32_t width, int32_t height)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "Attempting to create a texture of size %d x %d in SetupD3DTexture, this is bigger than the maximum "
                  "allowable dimension (%d)\n",
                  width, height, Graphics::kTextureSizeLimit);
    // Either condition is enough to keep the box away: a headless run, or dialogs switched off.
    if (g_ErrorSettings.headless || !g_ErrorSettings.dialogEnabled) {
        g_OutputConsole->Output("%s", text);
        return;
    }
    Win_ShowMessage(text);
}

// Fills level 0 and, for a mip chain, every further level made on the CPU
// from the one before. True when a chain was planned.
bool TextureUpload_WriteLevels(TextureHandle handle, const UploadSource& source, RenderFormat format, int32_t levels,
                               bool chain)
{
    RenderDevice* device = GR_D3D_Device;
    const int32_t bytesPerPixel = RenderFormat_BytesPerPixel(format);
    // Block-compressed data has no rows of single pixels, so its pitch is given as 0. For plain
    // formats the rows are tightly packed: 100 pixels of 4 bytes give 400.
    const int32_t pitch = RenderFormat_IsCompressed(format) ? 0 : source.width * bytesPerPixel;
    device->UpdateTexture(handle, 0, 0, 0, source.width, source.height, source.pixels, pitch);
    if (!chain) return false;
    // A working copy, since the source pixels are read-only and may belong to someone else. The 4
    // is the bytes per pixel: a chain is planned only for surface format 6, which the halving
    // treats as four bytes a pixel.
    std::vector<uint8_t> previous(source.pixels, source.pixels + static_cast<size_t>(source.width) * source.height * 4);
    std::vector<uint8_t> next;
    int32_t width = source.width;
    int32_t height = source.height;
    // Stops at the planned level count or once both sides are 1, whichever comes first. An 8 x 2
    // image goes to 4 x 1, 2 x 1 and 1 x 1.
    for (int32_t level = 1; level < levels && (width > 1 || height > 1); ++level) {
        // Each side is halved rounding down but never below 1, so 5 x 1 needs room for 2 x 1. The
        // buffer must be large enough before TextureMips_Halve writes into it.
        next.resize(static_cast<size_t>(width > 1 ? width / 2 : 1) * static_cast<size_t>(height > 1 ? height / 2 : 1) *
                    4);
        int32_t nextWidth = 0;
        int32_t nextHeight = 0;
        TextureMips_Halve(previous.data(), width, height, next.data(), &nextWidth, &nextHeight);
        device->UpdateTexture(handle, level, 0, 0, nextWidth, nextHeight, next.data(), nextWidth * 4);
        // The level just made becomes the input of the next one. Swapping reuses both buffers
        // instead of copying pixels.
        previous.swap(next);
        width = nextWidth;
        height = nextHeight;
    }
    return true;
}

}  // namespace

void Textures_ReleaseAllDeviceObjects()
{
    // The stages forget first, so flushing binds nothing on a device that is
    // going away.
    TextureStages_Clear();
    // Forced, so textures marked to survive a flush go too. This has to come before the generation
    // is raised: ReleaseTextureResources destroys device objects only while their generation is
    // the current one.
    Graphics::FlushAllTextures(true);
    ++s_deviceGeneration;
}

void Textures_SetMaxSize(int32_t size) { Graphics::SetMaxTextureSize(size); }

namespace Graphics {

// Builds new device resources and stores them in the texture without looking at what was there.
// Callers must release the old ones first, as EnsureTextureOnDevice does. On failure the texture's
// resources pointer is left as it was.
void UploadTexture(Texture* texture, int32_t mipMode, const uint8_t* pixels, int32_t width, int32_t height)
{
    RenderDevice* device = GR_D3D_Device;
    if (texture == nullptr || device == nullptr) return;
    UploadSource source = TextureUpload_FindSource(texture, pixels, width, height);
    // Tested on the size after decoding and scaling, since that is what the device would get. A
    // single side over the limit is enough to refuse the texture.
    if (source.width > kTextureSizeLimit || source.height > kTextureSizeLimit) {
        TextureUpload_ReportOversize(source.width, source.height);
        TextureUpload_FreeSource(&source);
        return;
    }
    RenderFormat format = RenderFormat::RGBA8;
    if (!SurfaceFormat_ToRender(texture->format, &format) || source.width <= 0 || source.height <= 0) {
        GR_D3D_CHECK(RENDER_ERROR_INVALID_ARG, "GR_D3D_Device->CreateTexture2D");
        TextureUpload_FreeSource(&source);
        return;
    }

    auto* resources = new TextureResources;
    const bool mipCapable = texture->format == 6 && !source.renderTarget;
    if (mipCapable) resources->flags |= RESOURCES_MIP_CAPABLE;
    // Mode 1 asks for a chain on each capable texture, mode 2 only on those marked as wanting one,
    // and other modes on none. Without pixels there is nothing to halve, so no chain is planned.
    const bool chain = mipCapable && source.pixels != nullptr &&
                       (mipMode == 1 || (mipMode == 2 && (texture->flags & TEXTURE_WANTS_MIPS) != 0));
    TextureDesc& desc = resources->desc;
    desc.width = source.width;
    desc.height = source.height;
    desc.format = format;
    desc.mipLevels = chain ? TextureMips_LevelCount(source.width, source.height, texture->mipLimit) : 1;

    RenderResult result = RENDER_OK;
    int32_t samples = 1;
    if (source.renderTarget) {
        const int32_t wanted = g_GraphicsDevice.requestedSamples;
        if (wanted > 0) {
            // A sample count the device has no quality level for falls back to 1, giving a plain
            // target.
            if (device->MultisampleQualityLevels(format, wanted) > 0) samples = wanted;
        }
        desc.renderTarget = true;
        if (samples > 1) {
            // Copied after renderTarget was set, so both textures are targets of the same size and
            // format and differ only in samples. The multisampled one is drawn to, and is later
            // resolved into the single-sampled one made below.
            TextureDesc multisampled = desc;
            multisampled.samples = samples;
            resources->multisampled = device->CreateTexture(multisampled, &result);
            GR_D3D_CHECK(result, "GR_D3D_Device->CreateTexture2D");
            if (resources->multisampled)
                resources->flags |= RESOURCES_MULTISAMPLED;
            else
                samples = 1;
        }
    }
    resources->texture = device->CreateTexture(desc, &result);
    GR_D3D_CHECK(result, "GR_D3D_Device->CreateTexture2D");
    if (!resources->texture) {
        // The resources are not attached to the texture yet, so nothing else would destroy the
        // multisampled texture.
        if (resources->multisampled) device->DestroyTexture(resources->multisampled);
        delete resources;
        TextureUpload_FreeSource(&source);
        return;
    }
    // The flag records that a chain was planned, even if the level count came out as 1.
    // EnsureTextureOnDevice compares it with the mip mode, and would otherwise take the finished
    // texture for one lacking its chain.
    if (source.pixels != nullptr &&
        TextureUpload_WriteLevels(resources->texture, source, format, desc.mipLevels, chain))
        resources->flags |= RESOURCES_MIPS_GENERATED;
    // Most games never test depth or stencil: the buffer, as large as the
    // target, is made when a draw first needs it.
    resources->samples = samples;
    if (source.renderTarget && (texture->flags & TEXTURE_WITH_DEPTH) != 0) resources->flags |= RESOURCES_DEPTH_WANTED;
    // Ties the objects to the present device. Once the generation moves on, the texture counts as
    // stale and is made again.
    resources->generation = s_deviceGeneration;
    texture->resources = resources;
    TextureUpload_FreeSource(&source);
    // The log line and group update happen only when the texture passes from off to on the device;
    // ReleaseTextureResources does the reverse.
    if ((texture->flags & TEXTURE_ON_DEVICE) == 0) {
        texture->flags |= TEXTURE_ON_DEVICE;
        if (TextureDebug_MessagesOn()) TextureDebug_LogUnpacked(texture);
        GR_Texture_UpdateGroupStatus(texture->page);
    }
}

// Makes the texture if it is missing or stale, remakes it if its mip chain does not suit the mode,
// then resolves it if asked. The pixels passed in are used only when an upload happens: a texture
// already in order keeps its contents.
void EnsureTextureOnDevice(Texture* texture, bool resolve, int32_t mipMode, const uint8_t* pixels, int32_t width,
                           int32_t height)
{
    if (texture == nullptr || GR_D3D_Device == nullptr) return;
    TextureResources* resources = texture->resources;
    const bool stale = resources == nullptr || resources->generation != s_deviceGeneration;
    bool remade = false;
    // Modes outside 0 to 2 express no wish about mips and leave the texture as it is. Mode 0, for
    // instance, drops a chain made earlier by rebuilding the texture with one level.
    if (!stale && mipMode >= 0 && mipMode <= 2) {
        const bool capable = (resources->flags & RESOURCES_MIP_CAPABLE) != 0;
        const bool generated = (resources->flags & RESOURCES_MIPS_GENERATED) != 0;
        const bool marked = (texture->flags & TEXTURE_WANTS_MIPS) != 0;
        const bool disagrees = (mipMode == 1 && capable && !generated) || (mipMode == 0 && generated) ||
                               (mipMode == 2 && marked && !generated) || (mipMode == 2 && !marked && generated);
        if (disagrees) {
            ReleaseTextureResources(texture);
            UploadTexture(texture, mipMode, pixels, width, height);
            remade = true;
        }
    }
    if (!remade && stale) {
        ReleaseTextureResources(texture);
        UploadTexture(texture, mipMode, pixels, width, height);
    }
    // Read again, because the old pointer may have been deleted above. It can be null here if the
    // upload failed.
    resources = texture->resources;
    // Both bits are needed: something awaiting a resolve, and a multisampled texture to resolve
    // from. Clearing the pending bit spares later calls the same copy until it is set again.
    if (resolve && resources != nullptr &&
        (resources->flags & (RESOURCES_RESOLVE_PENDING | RESOURCES_MULTISAMPLED)) ==
            (RESOURCES_RESOLVE_PENDING | RESOURCES_MULTISAMPLED)) {
        GR_D3D_Device->ResolveTexture(resources->texture, resources->multisampled);
        resources->flags &= ~static_cast<uint32_t>(RESOURCES_RESOLVE_PENDING);
    }
}

// Tells whether EnsureDepthOnDevice still has a buffer to make. It turns false once the buffer
// exists, and also after a failed attempt, which clears the wanted flag.
bool DepthStillUnmade(const Texture* texture)
{
    const TextureResources* resources = texture != nullptr ? texture->resources : nullptr;
    return resources != nullptr && (resources->flags & RESOURCES_DEPTH_WANTED) != 0 && !resources->depth;
}

// Returns true when a depth buffer exists on return, whether found or just made. It does not
// create the colour texture: without resources the answer is false.
bool EnsureDepthOnDevice(Texture* texture)
{
    if (texture == nullptr || texture->resources == nullptr || GR_D3D_Device == nullptr) return false;
    TextureResources* resources = texture->resources;
    if (resources->depth) return true;
    if ((resources->flags & RESOURCES_DEPTH_WANTED) == 0) return false;
    RenderResult result = RENDER_OK;
    // Size and sample count are those of the colour target, since the two must agree to be bound
    // together.
    resources->depth =
        GR_D3D_Device->CreateDepthStencil(resources->desc.width, resources->desc.height, resources->samples, &result);
    GR_D3D_CHECK(result, "GR_D3D_Device->CreateDepthStencilView");
    if (!resources->depth) {
        // Withdrawing the wish keeps each later draw from trying, and failing, again.
        resources->flags &= ~static_cast<uint32_t>(RESOURCES_DEPTH_WANTED);
        return false;
    }
    // A new buffer holds anything: it gets the values of a clear, bound
    // alone so no colour is touched.
    GR_D3D_Device->SetRenderTargets(nullptr, 0, resources->depth);
    const float none[4] = {};
    GR_D3D_Device->Clear(CLEAR_DEPTH | CLEAR_STENCIL, none, 1.0f, 0);
    return true;
}

void PrefetchTexture(Texture* texture)
{
    // No pixels are passed, so an upload draws on the texture's own data. The mip mode is the one
    // requested for stage 0.
    EnsureTextureOnDevice(texture, true, RenderStateManager_GetMipEnable(0), nullptr, 0, 0);
}

void PrefetchTextureData(Texture* texture, const uint8_t* pixels, int32_t width, int32_t height)
{
    // Null pixels end the call here; passed on, they would make the upload fall back to the
    // texture's own data.
    if (texture == nullptr || pixels == nullptr) return;
    EnsureTextureOnDevice(texture, true, RenderStateManager_GetMipEnable(0), pixels, width, height);
}

// Has no effect: PrefetchTexture is the call that puts a texture on the device.
void PreloadTexture(Texture* /*texture*/) {}

void SetTexturePriority(Texture* /*texture*/, int32_t /*priority*/) {}

// Sends a changed rectangle of the CPU pixels to the device copy. False means only that the
// texture has no CPU pixels; true is also returned when nothing needed sending.
bool UpdateTextureRegion(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (texture == nullptr || texture->pixels == nullptr) return false;
    TextureResources* resources = texture->resources;
    // With no current device copy there is nothing to patch.
    if (resources == nullptr || GR_D3D_Device == nullptr || resources->generation != s_deviceGeneration) return true;
    // The rectangle is clipped to the texture, with sums in 64 bits so that x + width cannot
    // overflow. In a texture 64 wide, x = -4 and width = 10 give left 0 and right 6.
    const int64_t left = x > 0 ? x : 0;
    const int64_t top = y > 0 ? y : 0;
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + width, texture->width);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + height, texture->height);
    if (right <= left || bottom <= top) return true;
    FrameCopy_BeforeWrite(texture);
    RenderFormat format = RenderFormat::RGBA8;
    SurfaceFormat_ToRender(texture->format, &format);
    // A device copy of another size (a scaled decode) takes no CPU rows.
    if (resources->desc.width != static_cast<int32_t>(texture->width) ||
        resources->desc.height != static_cast<int32_t>(texture->height))
        return true;
    const int64_t bytesPerPixel = SurfaceFormat_BytesPerPixel(texture->format);
    const int64_t pitch = static_cast<int64_t>(texture->width) * bytesPerPixel;
    // Finds the first byte of the clipped rectangle. With 64 pixels of 4 bytes a row is 256 bytes,
    // so left 2 and top 3 start at 3 * 256 + 8 = 776. Compressed data cannot be addressed by
    // pixel, so it starts at the beginning and is sent whole.
    const uint8_t* start =
        RenderFormat_IsCompressed(format) ? texture->pixels : texture->pixels + top * pitch + left * bytesPerPixel;
    if (RenderFormat_IsCompressed(format)) {
        GR_D3D_Device->UpdateTexture(resources->texture, 0, 0, 0, resources->desc.width, resources->desc.height, start,
                                     0);
        return true;
    }
    // The pitch is that of the full texture row, not of the rectangle, because the rows are read
    // straight out of the larger image.
    GR_D3D_Device->UpdateTexture(resources->texture, 0, static_cast<int32_t>(left), static_cast<int32_t>(top),
                                 static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top), start,
                                 static_cast<int32_t>(pitch));
    return true;
}

// Drops the device side and leaves the texture's CPU or encoded data in place, so it can be
// uploaded again. Repeated calls do nothing.
void ReleaseTextureResources(Texture* texture)
{
    if (texture == nullptr || texture->resources == nullptr) return;
    FrameCopy_BeforeRelease(texture);
    // Flag, log line and group status change while the resources still exist, and only if the
    // texture counted as on the device.
    if ((texture->flags & TEXTURE_ON_DEVICE) != 0) {
        texture->flags &= ~static_cast<uint32_t>(TEXTURE_ON_DEVICE);
        if (TextureDebug_MessagesOn()) TextureDebug_LogFlushed(texture);
        GR_Texture_UpdateGroupStatus(texture->page);
    }
    TextureResources* resources = texture->resources;
    // Objects of an earlier device went with it.
    if (GR_D3D_Device != nullptr && resources->generation == s_deviceGeneration) {
        if (resources->texture) GR_D3D_Device->DestroyTexture(resources->texture);
        if (resources->depth) GR_D3D_Device->DestroyDepthStencil(resources->depth);
        if (resources->multisampled) GR_D3D_Device->DestroyTexture(resources->multisampled);
    }
    delete resources;
    // Null is what EnsureTextureOnDevice takes as a reason to upload again.
    texture->resources = nullptr;
}

// Detaches the texture from targets and stages before its objects are destroyed. A texture with
// pixels or pending data can be refilled later; a render target has no such source, so its picture
// is lost.
void FlushTexture(Texture* texture)
{
    if (texture == nullptr) return;
    RenderTargets_Forget(texture);
    // A device texture deleted while bound would leave its stage reading
    // nothing, and the stage would skip binding the remade one.
    TextureStages_Unbind(texture, false);
    ReleaseTextureResources(texture);
}

void FlushAllTextures(bool force)
{
    // Flushing deletes the resources and not the Texture itself, so its next link can still be
    // followed afterwards.
    for (Texture* texture = FirstTexture(); texture != nullptr; texture = texture->next)
        if (force || (texture->flags & TEXTURE_KEEP_ON_FLUSH) == 0) FlushTexture(texture);
}

}  // namespace Graphics
