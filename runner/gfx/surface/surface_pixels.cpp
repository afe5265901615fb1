/*
 * Moves pixel rectangles between device textures and CPU memory, flushing the batcher before any
 * pixels are read or written. The frame grab and the texture write clip the rectangle to the
 * target and then offset a pointer into the full-size block, so the block keeps the row pitch of
 * the rectangle that was asked for. The screenshot leaves clipping to GR_Surface_ReadPixels and
 * copies the packed rows it gets into a bitmap that has its own pitch.
 */
#include "runner/gfx/surface/surface_pixels.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "runner/core/console.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/frame_copy.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/tbitmap.h"

namespace {

struct SurfacePixelsRect {
    int32_t left, top, right, bottom;
    // Clipping a rectangle that lies wholly outside can leave right below left, so this tests for
    // less than one pixel rather than for equality.
    bool Empty() const { return right - left < 1 || bottom - top < 1; }
};

SurfacePixelsRect SurfacePixels_Clip(int32_t x, int32_t y, int32_t width, int32_t height, int32_t limitWidth,
                                     int32_t limitHeight)
{
    // The far edges are added in 64 bits, so a large x plus width can't overflow before it is cut
    // to the limit. With x -10, width 50 and a limit of 32, the result runs from 0 to 32.
    return {std::max(x, 0), std::max(y, 0),
            static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(x) + width, limitWidth)),
            static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(y) + height, limitHeight))};
}

}  // namespace

namespace Graphics {

uint8_t* GrabScreen(int32_t x, int32_t y, const int32_t* width, const int32_t* height, uint32_t* format)
{
    const Texture* frame = GetFrameTarget();
    // The sizes are read through their pointers without a null test, so the caller must pass valid
    // ones.
    if (GR_D3D_Device == nullptr || frame == nullptr || *width < 1 || *height < 1) return nullptr;
    Flush();
    // This is set before the clip test, so the caller can receive a format even when the result is
    // null.
    if (format != nullptr) *format = frame->format;
    const SurfacePixelsRect clip = SurfacePixels_Clip(x, y, *width, *height, static_cast<int32_t>(frame->width),
                                                      static_cast<int32_t>(frame->height));
    if (clip.Empty()) return nullptr;
    const TextureHandle handle = FrameTarget_Texture();
    if (!handle) return nullptr;
    const auto bytesPerPixel = static_cast<size_t>(SurfaceFormat_BytesPerPixel(frame->format));
    const size_t rowBytes = static_cast<size_t>(*width) * bytesPerPixel;
    // The trailing parentheses zero the block, which is what makes pixels outside the frame read
    // as zero. The nothrow form turns a failed allocation into a null result.
    auto* block = new (std::nothrow) uint8_t[rowBytes * static_cast<size_t>(*height)]();
    if (block == nullptr) return nullptr;
    // Where the first visible pixel belongs in the block. With x at -10 and 4 bytes per pixel, the
    // visible part starts 40 bytes into its row.
    uint8_t* first =
        block + static_cast<size_t>(clip.top - y) * rowBytes + static_cast<size_t>(clip.left - x) * bytesPerPixel;
    // The pitch is the full row of the block, not the clipped width, so each row lands under the
    // one before and the margins stay zero.
    if (GR_D3D_Device->ReadPixels(handle, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, first,
                                  static_cast<int32_t>(rowBytes)) != RENDER_OK) {
        delete[] block;
        return nullptr;
    }
    return block;
}

void WritePixels(const uint8_t* pixels, int32_t textureId, int32_t x, int32_t y, int32_t width, int32_t height)
{
    Texture* texture = GR_Texture_GetDeviceTexture(textureId);
    if (pixels == nullptr || texture == nullptr || GR_D3D_Device == nullptr || width < 1 || height < 1) return;
    // Draws already queued may use this texture, so they are submitted before its contents change.
    Flush();
    const SurfacePixelsRect clip = SurfacePixels_Clip(x, y, width, height, static_cast<int32_t>(texture->width),
                                                      static_cast<int32_t>(texture->height));
    if (clip.Empty()) return;
    // The device resources may not exist yet, so they are requested here and the handle is tested
    // afterwards.
    EnsureTextureOnDevice(texture, true, -1, nullptr, 0, 0);
    if (texture->resources == nullptr || !texture->resources->texture) return;
    // Called only once nothing is left that could stop the write.
    FrameCopy_BeforeWrite(texture);
    const auto bytesPerPixel = static_cast<size_t>(SurfaceFormat_BytesPerPixel(texture->format));
    const size_t pitch = static_cast<size_t>(width) * bytesPerPixel;
    // The rows of the block that land on the texture, from their first column that does.
    const uint8_t* first =
        pixels + static_cast<size_t>(clip.top - y) * pitch + static_cast<size_t>(clip.left - x) * bytesPerPixel;
    // Only the clipped size is written, but the pitch still steps over whole rows of the caller's
    // block.
    GR_D3D_Device->UpdateTexture(texture->resources->texture, 0, clip.left, clip.top, clip.right - clip.left,
                                 clip.bottom - clip.top, first, static_cast<int32_t>(pitch));
}

}  // namespace Graphics

IBitmap* GR_Surface_Screenshot_Part(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (GR_D3D_Device == nullptr || width < 1 || height < 1) return nullptr;
    Graphics::Flush();
    const SurfaceRecord* record = GR_Surface_GetRecord(id);
    if (record == nullptr || GR_Texture_GetDeviceTexture(record->texture) == nullptr) return nullptr;
    const uint32_t format = GR_Surface_GetFormat(id);
    // The row copy further down assumes 4 bytes per pixel and the bitmap is 32-bit, so other
    // formats are turned away here.
    if (format != 6) {
        g_ErrorConsole->Output("GR_Surface_Screenshot_Part - can't add surface with format %s, must be %s\n",
                                GR_Surface_FormatName(format), "surface_rgba8unorm");
        return nullptr;
    }
    const int32_t surfaceWidth = GR_Surface_GetWidth(id);
    const int32_t surfaceHeight = GR_Surface_GetHeight(id);
    // Leaving the surface is not a failure: it is logged, and it also decides below whether a
    // missing block is acceptable.
    const bool outside = x < 0 || y < 0 || static_cast<int64_t>(x) + width > surfaceWidth ||
                         static_cast<int64_t>(y) + height > surfaceHeight;
    if (outside)
        g_OutputConsole->Output("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x,
                                y, width, height);
    // The array form of unique_ptr matches the delete[] this block needs and frees it on every
    // return path.
    std::unique_ptr<uint8_t[]> block(GR_Surface_ReadPixels(record->texture, x, y, width, height));
    // Nothing of the rectangle on the surface still gives a bitmap of the asked size, all clear.
    if (block == nullptr && !outside) return nullptr;
    auto* bitmap = new TBitmap();
    bitmap->SetFormat(BITMAP_FORMAT_RGBA32);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    int32_t pitch = 0;
    uint8_t* base = bitmap->Lock(0, nullptr, &pitch);
    if (base == nullptr) {
        delete bitmap;
        return nullptr;
    }
    // Rows are copied one at a time because the bitmap's pitch may differ from width times 4, the
    // packed pitch of the block.
    if (block != nullptr)
        for (int32_t row = 0; row < height; ++row)
            std::memcpy(base + static_cast<size_t>(row) * static_cast<size_t>(pitch),
                        block.get() + static_cast<size_t>(row) * static_cast<size_t>(width) * 4,
                        static_cast<size_t>(width) * 4);
    bitmap->Unlock(nullptr);
    // The caller owns the bitmap, which is already unlocked.
    return bitmap;
}
