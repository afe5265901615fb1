// The white texture and the frame render target.
#include "runner/gfx/texture/texture_defaults.h"

#include <algorithm>
#include <cstring>

#include "runner/gfx/frame_copy.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/texture/texture_internal.h"

namespace {

Texture* s_defaultWhite = nullptr;
Texture* s_defaultFrameTarget = nullptr;

}  // namespace

void NullTexture_Create()
{
    // A texture already held is kept, so calling this twice makes only one.
    if (s_defaultWhite == nullptr) s_defaultWhite = Graphics::CreateWhiteTexture();
}

void NullTexture_Release()
{
    // The pointer is cleared before the free, so code that asks GetWhiteTexture while FreeTexture
    // runs gets null and not the texture being freed.
    Texture* white = s_defaultWhite;
    s_defaultWhite = nullptr;
    Graphics::FreeTexture(white);
}

void FrameTarget_Create(int32_t width, int32_t height)
{
    FrameTarget_Release();
    s_defaultFrameTarget = Graphics::CreateFrameTarget(width, height);
}

void FrameTarget_Release()
{
    // Unlike the white texture, the target stays visible through GetFrameTarget until FreeTexture
    // has returned.
    Texture* frame = s_defaultFrameTarget;
    if (frame == nullptr) return;
    Graphics::FreeTexture(frame);
    s_defaultFrameTarget = nullptr;
}

TextureHandle FrameTarget_Texture()
{
    Texture* frame = s_defaultFrameTarget;
    if (frame == nullptr || GR_D3D_Device == nullptr) return {};
    Graphics::EnsureTextureOnDevice(frame, true, -1, nullptr, 0, 0);
    FrameCopy_BeforeRead(frame);
    // The resources are read only after EnsureTextureOnDevice has run, and tested because the
    // texture may still have none.
    return frame->resources != nullptr ? frame->resources->texture : TextureHandle{};
}

namespace Graphics {

Texture* CreateWhiteTexture()
{
    const int32_t side = std::min(16, GetMaxTextureSize());
    Texture* white = CreateTexture(side, side, 1, 0, 6);
    // Format 6 takes 4 bytes a pixel, so a 16 x 16 texture fills 16 * 16 * 4 = 1024 bytes, giving
    // opaque white.
    if (white->pixels != nullptr) std::memset(white->pixels, 0xFF, static_cast<size_t>(side) * side * 4);
    return white;
}

Texture* CreateFrameTarget(int32_t width, int32_t height)
{
    // A back buffer of 0 x 0 still gives a 1 x 1 target.
    Texture* frame = CreateTexture(std::max(width, 1), std::max(height, 1), 0,
                                   TEXCREATE_RENDER_TARGET | TEXCREATE_DEPTH | TEXCREATE_KEEP, 6);
    EnsureTextureOnDevice(frame, false, -1, nullptr, 0, 0);
    return frame;
}

Texture* GetWhiteTexture() { return s_defaultWhite; }

Texture* GetFrameTarget() { return s_defaultFrameTarget; }

void FreeDefaultTextures()
{
    NullTexture_Release();
    FrameTarget_Release();
}

void ResetDefaultTextures()
{
    // Both must go first: NullTexture_Create makes nothing while the old pointer is still held.
    FreeDefaultTextures();
    NullTexture_Create();
    ResetFrameTarget();
}

void ResetFrameTarget() { FrameTarget_Create(g_GraphicsDevice.backBufferWidth, g_GraphicsDevice.backBufferHeight); }

}  // namespace Graphics
