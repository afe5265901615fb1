/*
 * Brackets each drawn frame and keeps the drawing area. Starting a frame binds the frame target
 * and marks the frame open; ending it draws the overlay, flushes the batch, marks it closed, then
 * presents or just waits for the blank. The screen size and viewport functions flush queued
 * drawing before a change, so that it lands where it was meant to.
 */
#include "runner/gfx/gr_frame.h"

#include "runner/core/timing.h"
#include "runner/debug/debug_overlay.h"
#include "runner/debug/profiler.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/frame_copy.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_present.h"
#include "runner/gfx/gr_view.h"
#include "runner/gfx/render_targets.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_decode_ahead.h"
#include "runner/window_base/window_shared_block.h"

FrameState g_Frame;

namespace Graphics {

void StartFrame()
{
    // A second start before the end is ignored, so the frame count and the buffer index move once
    // per frame.
    if (g_Frame.open != 0 || GR_D3D_Device == nullptr) return;
    ++g_Frame.frameCount;
    Textures_UnbindAllStages();
    g_Frame.doubleBufferIndex ^= 1;
    g_Frame.perFrameCounter = 0;
    FrameTarget_Bind();
    g_Frame.open = 1;
    DebugOverlay_BeginFrame();
}

void EndFrame()
{
    if (g_Frame.open == 0) return;
    // Drawn before the flush and while the frame is open, so the overlay goes out with this frame.
    DebugOverlay_Draw();
    if (GR_D3D_Device == nullptr) return;
    Flush();
    EndBatcherFrame();
    // Pages decoded ahead for the first frame and not drawn by it.
    TextureDecodeAhead_DropUntaken();
    g_Frame.open = 0;
}

}  // namespace Graphics

bool GR_D3D_StartFrame()
{
    if (GR_D3D_Device == nullptr) return false;
    ProfileBlockScope mark(PROFILE_BLOCK_START_FRAME);
    Graphics::StartFrame();
    return true;
}

bool GR_D3D_EndFrame(bool present)
{
    if (GR_D3D_Device == nullptr) return false;
    ProfileBlockScope mark(PROFILE_BLOCK_END_FRAME);
    Graphics::EndFrame();
    if (present) {
        const int64_t start = Timing_GetTimeUS();
        GR_D3D_Present();
        // Leaves the time spent working: 16000 microseconds in the call with 14000 spent waiting
        // gives 2000.
        g_Frame.presentTimeUS = Timing_GetTimeUS() - start - g_Present.vblankWaitUS;
    } else {
        // Pacing still happens on a frame that is not shown.
        GR_D3D_WaitForVBlank();
        g_Frame.presentTimeUS = 0;
    }
    return true;
}

void GR_SetScreenSize(int32_t width, int32_t height)
{
    const SharedRunnerBlock* block = SharedRunnerBlock_Get();
    if (width > static_cast<int32_t>(block->clientWidth)) width = static_cast<int32_t>(block->clientWidth);
    if (height > static_cast<int32_t>(block->clientHeight)) height = static_cast<int32_t>(block->clientHeight);
    // Compared after the clamp: with a client width of 1280 already in use, asking for 1920 at the
    // same height ends here.
    if (width == g_GraphicsDevice.screenWidth && height == g_GraphicsDevice.screenHeight) return;
    g_GraphicsDevice.screenWidth = width;
    g_GraphicsDevice.screenHeight = height;
    if (GR_D3D_Device != nullptr) {
        Graphics::Flush();
        GR_SetViewport(0, 0, width, height);
    }
    // The view area is set even without a device; the viewport is not.
    GR_SetViewArea(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
}

void GR_GetScreenSize(int32_t* width, int32_t* height)
{
    *width = g_GraphicsDevice.screenWidth;
    *height = g_GraphicsDevice.screenHeight;
}

void GR_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (GR_D3D_Device == nullptr) return;
    // Queued drawing belongs to the old viewport and has to go out before it changes.
    Graphics::Flush();
    g_Frame.viewport[0] = x;
    g_Frame.viewport[1] = y;
    g_Frame.viewport[2] = width;
    g_Frame.viewport[3] = height;
    Graphics::SetViewport(x, y, width, height);
}

void GR_ClearTargets()
{
    if (GR_D3D_Device == nullptr) return;
    const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    FrameCopy_BeforeClear(true);
    GR_D3D_Device->Clear(CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL, transparent, 1.0f, 0);
}
