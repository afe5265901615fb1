#include "runner/gfx/gr_present.h"

#include <algorithm>

#include "platform/window/game_window.h"
#include "runner/core/console.h"
#include "runner/core/timing.h"
#include "runner/gfx/frame_copy.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_display_reset.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/render_targets.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "runner/window_base/window_record.h"
#include "runner/window_base/window_shared_block.h"

PresentState g_Present;
int64_t (*g_TrimObjectPoolsHook)(int64_t budgetUS) = nullptr;

namespace {

void EmptyLateWaits()
{
    g_Present.lateWrite = 0;
    g_Present.lateOldest = 0;
    g_Present.lateCount = 0;
}

void RevertToSleep(const char* message)
{
    g_OutputConsole->Output("%s", message);
    g_Present.revertedToSleep = true;
    EmptyLateWaits();
}

// Ten of the last sixty waits over 1.1 display periods: the display cannot be
// trusted to pace frames.
void RecordWait(int64_t waitUS, float displayPeriod)
{
    const float threshold = 1.1f * displayPeriod;
    PresentState& p = g_Present;
    const int32_t next = (p.lateWrite + 1) % 60;
    if (next == p.lateOldest) {
        if (static_cast<float>(p.lateWaits[p.lateOldest]) > threshold) --p.lateCount;
        p.lateOldest = (p.lateOldest + 1) % 60;
    }
    p.lateWaits[p.lateWrite] = waitUS;
    if (static_cast<float>(waitUS) > threshold) ++p.lateCount;
    p.lateWrite = next;
    if (p.lateCount >= 10) RevertToSleep("Vsync wait times out of bounds - reverting to sleep based timing\n");
}

// There is no compositor to ask on this platform: the display mode's rate
// stands for the composition rate too, so the lower-of-the-two rule leaves
// the mode's rate whenever it is known.
void UpdateRefreshRate()
{
    const int32_t display = g_WindowHandle != nullptr ? GameWindow_DisplayIndex(g_WindowHandle) : 0;
    const float modeRate = static_cast<float>(Desktop_GetRefreshRate(display));
    if (modeRate != 0.0f) g_Present.compositionRate = modeRate;
    // A move to another display gives waiting on the blank a new chance;
    // the first present only learns where the window is.
    if (g_Present.lastDisplay == -1) g_Present.lastDisplay = display;
    if (display != g_Present.lastDisplay) {
        g_Present.lastDisplay = display;
        g_Present.revertedToSleep = false;
        EmptyLateWaits();
    }
    if (modeRate != 0.0f &&
        std::max(modeRate, g_Present.displayRate) / std::min(modeRate, g_Present.displayRate) > 1.01f)
        g_Present.displayRate = modeRate;
    if (!(g_Present.compositionRate > g_Present.displayRate)) g_Present.displayRate = g_Present.compositionRate;
}

}  // namespace

void GR_SetPresentPacing(int32_t vblanksPerFrame, int32_t targetFrameRate)
{
    g_Present.vblanksPerFrame = vblanksPerFrame;
    g_Present.targetFrameRate = targetFrameRate;
}

void GR_SetTimingMethod(int32_t method) { g_Present.timingMethod = method; }

float GR_GetDisplayRefreshRate() { return g_Present.displayRate; }

namespace {

void ShowForFirstPresent()
{
    if (g_Present.showOnNextPresent) {
        const int32_t times = (g_GraphicsDevice.flags & GRAPHICS_FLAG_BORDERLESS) != 0 ? 1 : 10;
        for (int32_t i = 0; i < times; ++i) Window_ShowForFirstFrame();
        g_Present.showOnNextPresent = false;
    }
    // A relaunched process's parent waits for this count to change before
    // it ends; the window is never hidden from the desktop here, so there is
    // nothing to uncover.
    if (g_Present.presentCount == 1) ++SharedRunnerBlock_Get()->presentedFrames;
}

// The back buffer shown, in step with the display when the timing asks.
bool PresentBackBuffer()
{
    g_Present.vblankWaitUS = 0;
    if (g_DisplayReset.countdown != 1 && GR_D3D_Device != nullptr) {
        int32_t interval = 0;
        if (g_Present.timingMethod == TIMING_COUNT_VSYNCS && !g_Present.revertedToSleep) {
            const int64_t start = Timing_GetTimeUS();
            const bool noWait = GR_D3D_WaitForVBlank();
            g_Present.vblankWaitUS = Timing_GetTimeUS() - start;
            interval = !noWait || g_Present.vblanksPerFrame != 0 ? 1 : 0;
        } else {
            interval = g_GraphicsDevice.vsync ? 1 : 0;
        }
        const RenderResult result = GR_D3D_Device->Present(interval);
        ++g_Present.presentCount;
        if (result == RENDER_ERROR_DEVICE_REMOVED || result == RENDER_ERROR_DEVICE_RESET) {
            GR_D3D_RecreateDevice();
        } else if (result == RENDER_ERROR_INVALID_CALL) {
            if (SharedRunnerBlock_Get()->windowActive != 0) {
                GR_D3D_ResizeSwapChain(g_GraphicsDevice.window, g_GraphicsDevice.swapWidth, g_GraphicsDevice.swapHeight,
                                       g_GraphicsDevice.flags);
                Graphics::ResetFrameTarget();
                Timing_Wait(1000000, false);
            }
        } else {
            GR_D3D_CHECK(result, "");
        }
    }
    UpdateRefreshRate();
    return true;
}

}  // namespace

bool GR_D3D_Present()
{
    ShowForFirstPresent();
    GR_D3D_DrawFullscreenQuad();
    return PresentBackBuffer();
}

bool GR_D3D_PresentPicture(TextureHandle picture)
{
    ShowForFirstPresent();
    if (GR_D3D_Device != nullptr) {
        RenderTargets_Push();
        RenderTargets_SetNone();
        GR_D3D_Device->CopyToBackBuffer(picture);
        GR_D3D_Device->SetViewport(0, 0, g_GraphicsDevice.backBufferWidth, g_GraphicsDevice.backBufferHeight, 0.0f,
                                   1.0f);
        RenderTargets_Pop();
    }
    return PresentBackBuffer();
}

bool GR_D3D_WaitForVBlank()
{
    PresentState& p = g_Present;
    if (p.timingMethod == TIMING_SYSTEM) return true;
    p.previousFrameStartUS = p.frameStartUS;
    const int64_t now = Timing_GetTimeUS();
    if (p.frameStartUS == -1) p.frameStartUS = now;
    const float displayPeriod = 1000000.0f / p.displayRate;
    // A game speed that truncated to 0 would divide by zero: it counts as 1.
    const int64_t framePeriod = 1000000 / std::max(p.targetFrameRate, 1);

    bool result = true;
    if (g_DisplayReset.countdown == 1) {
        result = false;
    } else if (p.vblanksPerFrame <= 0) {
        result = true;
    } else if (now - p.frameStartUS - p.slackUS >= framePeriod) {
        result = true;  // already late: no wait
    } else {
        const int64_t elapsed = now - p.frameStartUS;
        int64_t budget = std::clamp<int64_t>(framePeriod - 1500 - elapsed + p.slackUS, 0, 1000000);
        if (g_TrimObjectPoolsHook != nullptr) budget = g_TrimObjectPoolsHook(budget);
        Timing_Wait(budget, true);
        result = false;
        // Asked again on a frame that is not presented, even once given up
        // on: the present itself no longer waits, but this frame's pacing
        // still tries the display.
        const int64_t waitStart = Timing_GetTimeUS();
        const RenderResult waited =
            GR_D3D_Device != nullptr ? GR_D3D_Device->WaitForVerticalBlank() : RENDER_ERROR_UNSUPPORTED;
        if (waited < 0)
            RevertToSleep(
                "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n");
        else
            RecordWait(Timing_GetTimeUS() - waitStart, displayPeriod);
    }

    const int64_t end = Timing_GetTimeUS();
    p.frameStartUS = end;
    if (p.previousFrameStartUS != -1) {
        const float slack = static_cast<float>(p.previousFrameStartUS + framePeriod - end + p.slackUS);
        p.slackUS = static_cast<int64_t>(std::clamp(slack, -displayPeriod, displayPeriod));
    }
    return result;
}

// The frame goes onto the back buffer as a device copy rather than a drawn
// quad, so no matrix or drawing state is touched and none needs saving.
void GR_D3D_DrawFullscreenQuad()
{
    if (GR_D3D_Device == nullptr) return;
    RenderTargets_Push();
    RenderTargets_SetNone();
    GR_D3D_Device->CopyToBackBuffer(FrameCopy_PresentTexture());
    FrameCopy_BeforePresent();
    GR_D3D_Device->SetViewport(0, 0, g_GraphicsDevice.backBufferWidth, g_GraphicsDevice.backBufferHeight, 0.0f, 1.0f);
    RenderTargets_Pop();
}
