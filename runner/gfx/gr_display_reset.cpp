/*
 * Brings the window style, client size, swap chain and frame target into line with the wanted
 * windowed or fullscreen state. GR_D3D_TickDisplayReset runs the countdown: while it is above 1
 * only the window is resized, and at 1 GR_D3D_Reset frees the surfaces, applies the display mode
 * and sends the render states again. The request comes from g_DisplayReset and the shared block,
 * and both are updated on the way.
 */
#include "runner/gfx/gr_display_reset.h"

#include "platform/window/game_window.h"
#include "runner/core/console.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_display.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/gr_present.h"
#include "runner/gfx/render_targets.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "runner/window_base/window_record.h"
#include "runner/window_base/window_shared_block.h"

DisplayResetState g_DisplayReset;

namespace {

struct Size {
    int32_t width, height;
    // Half a request counts as none: -1 in either dimension makes the size unset.
    bool IsSet() const { return width != -1 && height != -1; }
    bool operator==(const Size&) const = default;
};

// Puts the window's client area of the given size in the middle of its monitor.
void CentreOnMonitor(Size size)
{
    GameWindow* window = g_GraphicsDevice.window;
    if (window == nullptr) return;
    DisplayRect monitor{0, 0, 0, 0};
    Desktop_GetDisplayRect(GameWindow_DisplayIndex(window), &monitor);
    const int32_t monitorWidth = monitor.right - monitor.left;
    const int32_t monitorHeight = monitor.bottom - monitor.top;
    GameWindow_SetClientSize(window, size.width, size.height);
    // The monitor's own origin is added, so the window stays on its monitor: 1280 wide on a
    // monitor spanning 1920 to 3840 lands at 1920 + 640 / 2 = 2240.
    GameWindow_SetPosition(window, monitor.left + (monitorWidth - size.width) / 2,
                           monitor.top + (monitorHeight - size.height) / 2);
}

}  // namespace

bool GR_D3D_TickDisplayReset()
{
    if (g_DisplayReset.countdown > 1) {
        GR_Window_ApplyRequestedSize();
        --g_DisplayReset.countdown;
        return false;
    }
    if (g_DisplayReset.countdown != 1) return false;
    GR_D3D_Reset();
    g_DisplayReset.countdown = 0;
    return true;
}

// Surfaces are freed even when the size turns out unchanged, so their contents do not outlast a
// reset.
bool GR_D3D_Reset()
{
    Surfaces_FreeAll();
    GR_D3D_ApplyDisplayMode();
    GR_ClearTargets();
    RenderStateManager_ApplyAll();
    return true;
}

void GR_D3D_ApplyDisplayMode()
{
    SharedRunnerBlock* block = SharedRunnerBlock_Get();
    DisplayResetState& reset = g_DisplayReset;
    const bool wanted = block->fullscreenWanted != 0;
    const bool borderless = block->borderlessFullscreen != 0;
    // Copied because GR_D3D_ResizeSwapChain sets the requested fields back to -1 while later steps
    // still need them.
    Size requested{reset.requestedWidth, reset.requestedHeight};
    Size backBuffer{g_GraphicsDevice.backBufferWidth, g_GraphicsDevice.backBufferHeight};
    bool& applied = reset.sizeAlreadyApplied;

    g_Present.revertedToSleep = false;
    bool leaving = block->fullscreenActive != 0;
    // The first change to windowed after a fullscreen start. It counts as leaving fullscreen even
    // if fullscreenActive is 0, as it is in borderless mode, and goes back to the saved size
    // unless another was requested. Setting the pair to -1 makes this happen once.
    if (!wanted && reset.startWindowedWidth != -1 && reset.startWindowedHeight != -1) {
        leaving = true;
        if (!requested.IsSet()) requested = {reset.startWindowedWidth, reset.startWindowedHeight};
        reset.startWindowedWidth = reset.startWindowedHeight = -1;
    }
    // When fullscreen is wanted, leaving still holds the old fullscreenActive, so staying means
    // fullscreen both before and after. The back buffer then keeps its size whatever was
    // requested.
    const bool staying = wanted && leaving;
    const Size target = requested.IsSet() && !staying ? requested : backBuffer;
    bool unchanged = false;
    // With a 1280x720 back buffer, a 1920x1080 request makes a new target, while no request or the
    // same size counts as unchanged. The applied flag then keeps the window from being centred
    // again below.
    if (target == backBuffer || staying) {
        unchanged = true;
        applied = true;
    }

    if (!wanted) {
        if (leaving) Window_ApplyWindowedStyle();
        if (!requested.IsSet() && !unchanged) {
            block->clientWidth = static_cast<uint32_t>(reset.rememberedWidth);
            block->clientHeight = static_cast<uint32_t>(reset.rememberedHeight);
        }
    } else if (!staying) {
        Window_ApplyFullscreenStyle();
        // Entering fullscreen takes the monitor's size for the back buffer, the client size and
        // the display size together, so that the clamp in GR_SetScreenSize lets the whole monitor
        // through.
        GR_Display_GetMonitorSize(&backBuffer.width, &backBuffer.height);
        block->clientWidth = static_cast<uint32_t>(backBuffer.width);
        block->clientHeight = static_cast<uint32_t>(backBuffer.height);
        g_GraphicsDevice.displayWidth = backBuffer.width;
        g_GraphicsDevice.displayHeight = backBuffer.height;
        // A borderless window has to be made to cover the monitor, so the centring step must run
        // even if the size was marked as applied.
        if (borderless) applied = false;
    }
    if (requested.IsSet() && !staying && !wanted) backBuffer = requested;

    GameWindow* window = g_GraphicsDevice.window;
    if (wanted) {
        // A size requested while entering fullscreen is remembered, not used for the back buffer,
        // which already has the monitor's size.
        if (requested.IsSet() && !staying) {
            reset.rememberedWidth = requested.width;
            reset.rememberedHeight = requested.height;
        }
        if (!applied) {
            g_OutputConsole->Output("Resizing fullscreen window...");
            CentreOnMonitor(backBuffer);
        }
        GR_D3D_ResizeSwapChain(window, backBuffer.width, backBuffer.height, g_GraphicsDevice.flags);
    } else {
        Size size{reset.rememberedWidth, reset.rememberedHeight};
        if (requested.IsSet()) {
            reset.rememberedWidth = requested.width;
            reset.rememberedHeight = requested.height;
            size = requested;
        }
        if (!unchanged) {
            block->clientWidth = static_cast<uint32_t>(size.width);
            block->clientHeight = static_cast<uint32_t>(size.height);
            backBuffer = size;
        }
        GR_D3D_ResizeSwapChain(window, backBuffer.width, backBuffer.height, g_GraphicsDevice.flags);
        // If only the swap chain had to follow, the window gets its client size from the shared
        // block and is not centred; a new size is centred on the monitor.
        if (applied) {
            if (window != nullptr)
                GameWindow_SetClientSize(window, static_cast<int32_t>(block->clientWidth),
                                         static_cast<int32_t>(block->clientHeight));
        } else {
            g_OutputConsole->Output("Resizing window...");
            CentreOnMonitor(backBuffer);
        }
        Window_MoveOntoVisibleArea();
    }

    // The flag counts for one reset only; left set, it would keep the next new size from being
    // centred.
    applied = false;
    Graphics::ResetFrameTarget();
    // This clamps to the shared block's client size, so it must come after the block has been
    // updated above.
    GR_SetScreenSize(backBuffer.width, backBuffer.height);
    // Applied while a frame is open (the size a game asks for as it starts,
    // applied before its first frame): the swap chain's resize let go of the
    // old frame target, and the frame draws on the new one, as its start
    // would have bound it. Left on the back buffer, the frame's drawing would
    // go under the frame target's copy at the present.
    if (g_Frame.open != 0) FrameTarget_Bind();
    GR_ClearTargets();
    if (!staying) reset.requestedWidth = reset.requestedHeight = -1;
}

// Resizes only the window and the drawing area, and only when fullscreen is neither wanted nor
// active. The request is left in place, so each tick of the countdown applies it again and the
// final reset still finds it.
void GR_Window_ApplyRequestedSize()
{
    const SharedRunnerBlock* block = SharedRunnerBlock_Get();
    GameWindow* window = g_GraphicsDevice.window;
    if (block->fullscreenWanted != 0 || block->fullscreenActive != 0 || window == nullptr) return;
    if (g_DisplayReset.requestedWidth == -1 || g_DisplayReset.requestedHeight == -1) return;
    GameWindow_SetClientSize(window, g_DisplayReset.requestedWidth, g_DisplayReset.requestedHeight);
    GR_SetScreenSize(g_DisplayReset.requestedWidth, g_DisplayReset.requestedHeight);
}
