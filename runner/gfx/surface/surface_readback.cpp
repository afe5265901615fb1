// Reading pixels back from a page's device texture, and copying one surface
// into another by drawing a quad.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/frame_copy.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_view.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_pages.h"

namespace Graphics {

// Reads only the part of the rectangle on the texture, but into a zeroed block of the full asked
// size, so callers can index it by their own coordinates. The caller frees it with delete[].
uint8_t* ReadTexturePixels(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (texture == nullptr || GR_D3D_Device == nullptr || width < 1 || height < 1) return nullptr;
    // Queued drawing may still be aimed at this texture, so it has to reach the device before the
    // pixels are read.
    Flush();
    // The part of the rectangle that lies on the texture.
    const int32_t left = std::max(x, 0);
    const int32_t top = std::max(y, 0);
    // The sum is made in 64 bits so that a large x or width can't wrap round before it is limited.
    const auto right = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(x) + width, texture->width));
    const auto bottom = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(y) + height, texture->height));
    if (right - left < 1 || bottom - top < 1) return nullptr;
    // The texture may have no device resources until this call, so the handle can only be tested
    // after it.
    EnsureTextureOnDevice(texture, true, -1, nullptr, 0, 0);
    if (texture->resources == nullptr || !texture->resources->texture) return nullptr;
    FrameCopy_BeforeRead(texture);
    const auto bytesPerPixel = static_cast<size_t>(SurfaceFormat_BytesPerPixel(texture->format));
    const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
    auto* block = new (std::nothrow) uint8_t[rowBytes * static_cast<size_t>(height)]();
    if (block == nullptr) return nullptr;
    // An 8 by 8 rectangle at (-2, -1) with 4 bytes per pixel has 32-byte rows, so the first
    // visible pixel goes to 1 * 32 + 2 * 4 = 40.
    uint8_t* first = block + static_cast<size_t>(top - y) * rowBytes + static_cast<size_t>(left - x) * bytesPerPixel;
    if (GR_D3D_Device->ReadPixels(texture->resources->texture, left, top, right - left, bottom - top, first,
                                  static_cast<int32_t>(rowBytes)) != RENDER_OK) {
        delete[] block;
        return nullptr;
    }
    return block;
}

}  // namespace Graphics

uint8_t* GR_Surface_ReadPixels(int32_t textureId, int32_t x, int32_t y, int32_t width, int32_t height)
{
    return Graphics::ReadTexturePixels(GR_Texture_GetDeviceTexture(textureId), x, y, width, height);
}

// Both ids name texture pages, not surfaces. The destination page is used only for its size, and
// nothing here binds it.
void GR_Surface_Copy(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t sx, int32_t sy, int32_t width,
                     int32_t height)
{
    const TexturePage* target = GR_Texture_GetPage(destination);
    const TexturePage* from = GR_Texture_GetPage(source);
    if (target == nullptr || from == nullptr || from->texture == nullptr) return;
    // Earlier queued drawing must go out under the caller's view, before it is replaced.
    Graphics::Flush();
    float saved[5][16];
    for (int32_t kind = 0; kind < 5; ++kind) Graphics::GetMatrix(kind, saved[kind]);
    // A full copy, because setting the view area below may change the global.
    const ViewState savedView = g_View;
    int32_t viewport[4];
    Graphics::GetViewport(viewport);
    // The view spans the whole destination page, so the quad's corners can be given in destination
    // pixels.
    GR_SetViewArea(0.0f, 0.0f, static_cast<float>(target->width), static_cast<float>(target->height), 0.0f);
    // Texture coordinates follow the source's device texture, which may be larger than its surface.
    const float sourceWidth = static_cast<float>(from->texture->width);
    const float sourceHeight = static_cast<float>(from->texture->height);
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    const auto fw = static_cast<float>(width);
    const auto fh = static_cast<float>(height);
    // Source pixels are divided by the texture size: sx 32 and width 64 on a texture 128 wide give
    // 0.25 to 0.75.
    GR_Texture_DrawQuad(source, fx, fy, fx + fw, fy, fx + fw, fy + fh, fx, fy + fh, sx / sourceWidth, sy / sourceHeight,
                        (sx + fw) / sourceWidth, (sy + fh) / sourceHeight, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                        0xFFFFFFFFu);
    // The quad is only queued until this flush, so it has to happen before the caller's view and
    // matrices come back.
    Graphics::Flush();
    g_View = savedView;
    // The argument order differs from the saved order: kind 2 goes first, then 0 and 1.
    Graphics::SetMatrices(saved[2], saved[0], saved[1]);
    Graphics::SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
