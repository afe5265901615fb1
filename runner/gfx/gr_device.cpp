/*
 * Takes the global render device through its life: creation, swap-chain build, resize, whole
 * rebuild after removal, release. GR_D3D_Init calls GR_D3D_InitDevice, which makes the device,
 * then the swap chain, then the objects that live on the device, in that order. g_GraphicsDevice
 * keeps the last window, size and flags, so GR_D3D_RecreateDevice can repeat the build without
 * being told them. A failed creation leaves GR_D3D_Device null, and the steps that need a device
 * test for that.
 */
#include "runner/gfx/gr_device.h"

#include <initializer_list>

#include "platform/window/game_window.h"
#include "runner/core/console.h"
#include "runner/debug/debug_overlay.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/batcher/vertex_buffers.h"
#include "runner/gfx/gr_display.h"
#include "runner/gfx/gr_display_reset.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/gr_view.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/render_targets.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_block.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/window_base/window_shared_block.h"

RenderDevice* GR_D3D_Device = nullptr;
GraphicsDeviceState g_GraphicsDevice;

namespace {

RenderDeviceKind s_kind = RenderDeviceKind::OpenGL;
bool s_pixelsDiscarded = false;
// Belongs to the current device: cleared on release and before a rebuild, so that the next
// GR_D3D_ResizeSwapChain takes the first-build branch.
bool s_swapChainBuilt = false;
int32_t s_whiteTexture = -1;

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Each sample count is a power of two and so serves as its own bit in the mask. The first loop
// adds the counts the colour format takes, the second removes those the depth-stencil format
// refuses: colour at 2, 4 and 8 gives 14, and depth at only 2 and 4 brings it down to 6.
void ProbeMultisampling()
{
    g_GraphicsDevice.supportedSamples = 0;
    for (int32_t count : {2, 4, 8, 16})
        if (GR_D3D_Device->MultisampleQualityLevels(RenderFormat::RGBA8, count) != 0)
            g_GraphicsDevice.supportedSamples |= static_cast<uint32_t>(count);
    for (int32_t count : {2, 4, 8, 16})
        if (GR_D3D_Device->MultisampleQualityLevels(RenderFormat::D24S8, count) == 0)
            g_GraphicsDevice.supportedSamples &= ~static_cast<uint32_t>(count);
}

// Exclusive fullscreen is asked for unless the borderless kind is in use;
// a refusal leaves it wanted but inactive until the next resize.
void ApplyFullscreenState()
{
    SharedRunnerBlock* block = SharedRunnerBlock_Get();
    GameWindow* window = g_GraphicsDevice.window;
    if (block->fullscreenWanted != 0 && block->borderlessFullscreen == 0) {
        // Without a window there is nothing to switch, and fullscreen counts as active straight
        // away.
        if (window != nullptr && !GameWindow_SetFullscreen(window, true)) {
            g_OutputConsole->Output(
                "Couldn't set app to fullscreen as it's occluded by something. Will try again later...\n");
            block->fullscreenActive = 0;
        } else {
            block->fullscreenActive = 1;
        }
    } else {
        // The first build calls this before s_swapChainBuilt is set, so it leaves the window as it
        // is; only a later resize takes the window out of fullscreen.
        if (window != nullptr && s_swapChainBuilt) GameWindow_SetFullscreen(window, false);
        block->fullscreenActive = 0;
    }
}

void CreateDeviceObjects()
{
    // The swap chain is built by now: the frame is drawn at its size.
    Graphics::ResetFrameTarget();
    NullTexture_Create();
    Batcher_CreateDeviceObjects();
    Shader_CreateAllDeviceObjects();
    // A new device starts with its own default state, so everything is marked to be sent again.
    StateManager_MarkAllDirty();
    g_GraphicsDevice.deviceReady = true;
}

void DestroyDevice()
{
    RenderDevice_Destroy(GR_D3D_Device);
    GR_D3D_Device = nullptr;
    g_GraphicsDevice.deviceReady = false;
}

}  // namespace

void GR_D3D_SetDeviceKind(RenderDeviceKind kind) { s_kind = kind; }

void GR_D3D_SetPixelsDiscarded(bool discarded) { s_pixelsDiscarded = discarded; }

int32_t GR_GetWhiteTexture() { return s_whiteTexture; }

bool GR_D3D_Init(GameWindow* window, int32_t width, int32_t height, uint32_t flags)
{
    const SharedRunnerBlock* block = SharedRunnerBlock_Get();
    // The size is capped at the shared block's client size: 1920 asked with 1366 there gives 1366.
    // This has to come before GR_D3D_InitDevice, which overwrites the client size with the
    // monitor's when starting fullscreen.
    if (width >= static_cast<int32_t>(block->clientWidth)) width = static_cast<int32_t>(block->clientWidth);
    if (height >= static_cast<int32_t>(block->clientHeight)) height = static_cast<int32_t>(block->clientHeight);
    g_GraphicsDevice.screenWidth = width;
    g_GraphicsDevice.screenHeight = height;

    const bool result = GR_D3D_InitDevice(window, width, height, flags);

    Graphics::SetMatrix(2, kIdentity);
    TexturePages_Reset();
    RenderStateManager_Construct();
    if (GR_D3D_Device != nullptr) {
        Shader_SetBaseTextureStage(0);
        StateManager_ResetBlock();
        RenderStateManager_SetRenderState(12, 1);
        Textures_UnbindStage(0);
        // The interpolate setting is filled in from the flags by GR_D3D_InitDevice, so the filters
        // can be set only after it has run.
        RenderStateManager_ResetSamplerFilters(g_GraphicsDevice.interpolate);
        Graphics::Flush();
        RenderStateManager_ApplyAll();
    }
    GR_ClearTargets();
    if (GR_D3D_Device != nullptr) {
        Graphics::Flush();
        GR_SetViewport(0, 0, g_GraphicsDevice.backBufferWidth, g_GraphicsDevice.backBufferHeight);
    }
    GR_SetViewArea(0.0f, 0.0f, static_cast<float>(g_GraphicsDevice.backBufferWidth),
                   static_cast<float>(g_GraphicsDevice.backBufferHeight), 0.0f);
    DebugOverlay_Init();
    // Made once: the id is kept through a device rebuild, and GR_D3D_Shutdown puts it back to -1
    // so that a later start makes a new texture.
    if (s_whiteTexture < 0) {
        const uint32_t white = 0xFFFFFFFFu;
        s_whiteTexture = GR_Texture_Create(1, 1, 6, &white, 4);
    }
    return result;
}

bool GR_D3D_InitDevice(GameWindow* window, int32_t width, int32_t height, uint32_t flags)
{
    SharedRunnerBlock* block = SharedRunnerBlock_Get();
    // Stored before the device is made, because GR_D3D_CreateDevice reads it to choose between the
    // null form and OpenGL.
    g_GraphicsDevice.window = window;
    // An inherited block already carries the fullscreen choice and outranks the flags; a fresh
    // start goes by GRAPHICS_FLAG_FULLSCREEN.
    const bool fullscreen =
        SharedRunnerBlock_IsInherited() ? block->fullscreenWanted != 0 : (flags & GRAPHICS_FLAG_FULLSCREEN) != 0;
    int32_t swapWidth = width;
    int32_t swapHeight = height;
    if (fullscreen) {
        int32_t monitorWidth = 0;
        int32_t monitorHeight = 0;
        GR_Display_GetMonitorSize(&monitorWidth, &monitorHeight);
        block->fullscreenWanted = 1;
        if (block->borderlessFullscreen == 0) block->fullscreenActive = 1;
        // The windowed size is saved for GR_D3D_ApplyDisplayMode, which returns to it when the
        // game first leaves fullscreen. With an inherited block the size passed in is not saved.
        if (!SharedRunnerBlock_IsInherited()) {
            g_DisplayReset.startWindowedWidth = width;
            g_DisplayReset.startWindowedHeight = height;
        }
        block->clientWidth = static_cast<uint32_t>(monitorWidth);
        block->clientHeight = static_cast<uint32_t>(monitorHeight);
        swapWidth = monitorWidth;
        swapHeight = monitorHeight;
    } else {
        block->fullscreenWanted = 0;
        block->fullscreenActive = 0;
    }
    g_GraphicsDevice.requestedSamples = 0;
    g_GraphicsDevice.vsync = (flags & GRAPHICS_FLAG_VSYNC) != 0;

    GR_D3D_CreateDevice();
    GR_D3D_ResizeSwapChain(window, swapWidth, swapHeight, flags);
    // When no device could be made, the sizes and flags above are still recorded and start-up goes
    // on without device objects.
    if (GR_D3D_Device != nullptr) {
        Textures_SetMaxSize(GR_D3D_Device->Info().maxTextureSize);
        CreateDeviceObjects();
    }
    g_GraphicsDevice.interpolate = (flags & GRAPHICS_FLAG_INTERPOLATE) != 0;
    g_GraphicsDevice.keepAspect = (flags & GRAPHICS_FLAG_KEEP_ASPECT) != 0;
    if (GR_D3D_Device != nullptr) ProbeMultisampling();
    return true;
}

// Clears deviceLost first, so failures on the new device are reported again. With no window, or
// with the null kind set, it makes the null form; a failed OpenGL creation is reported and leaves
// the pointer null.
void GR_D3D_CreateDevice()
{
    g_GraphicsDevice.deviceLost = false;
    if (g_GraphicsDevice.window == nullptr || s_kind == RenderDeviceKind::Null) {
        GR_D3D_Device = RenderDevice_CreateNull();
        return;
    }
    const char* reason = nullptr;
    GR_D3D_Device = RenderDevice_CreateOpenGL(g_GraphicsDevice.window, &reason);
    if (GR_D3D_Device == nullptr) {
        g_OutputConsole->Output("OpenGL: %s\n", reason != nullptr ? reason : "no device");
        GR_D3D_CHECK(RENDER_ERROR_FAIL, "");
        return;
    }
    g_OutputConsole->Output("DirectX11: Using hardware device\n");
    // Applied to each new OpenGL device, so the setting lasts through a rebuild. The null form has
    // returned before this.
    if (s_pixelsDiscarded) GR_D3D_Device->SetPixelsDiscarded(true);
}

void GR_D3D_ResizeSwapChain(GameWindow* window, int32_t width, int32_t height, uint32_t flags)
{
    // Recorded before the device test, so the rest of the runner sees the new size even without a
    // device, and a rebuild can use it.
    g_GraphicsDevice.window = window;
    g_GraphicsDevice.flags = flags;
    g_GraphicsDevice.swapWidth = width;
    g_GraphicsDevice.swapHeight = height;
    g_GraphicsDevice.backBufferWidth = width;
    g_GraphicsDevice.backBufferHeight = height;
    if (GR_D3D_Device == nullptr) return;
    if (s_swapChainBuilt) {
        g_OutputConsole->Output("Resizing swap chain...\n");
        g_GraphicsDevice.resizing = true;
        RenderTargets_SetNone();
        // The swap chain is resized on both sides of the fullscreen switch, which can change the
        // window under it. Only the second result is looked at.
        GR_D3D_Device->ResizeSwapChain(width, height);
        ApplyFullscreenState();
        const RenderResult result = GR_D3D_Device->ResizeSwapChain(width, height);
        g_GraphicsDevice.resizing = false;
        if (result == RENDER_ERROR_DEVICE_REMOVED) {
            // This calls back into the present function with s_swapChainBuilt false, so the nested
            // call takes the first-build branch and cannot recurse again. It has also set the
            // viewport and cleared, which is why nothing follows here.
            GR_D3D_RecreateDevice();
            return;
        }
        GR_D3D_CHECK(result, "");
    } else {
        RenderTargets_SetNone();
        GR_D3D_Device->Flush();
        DisplayRect desktop;
        if (Desktop_GetDisplayRect(0, &desktop)) {
            g_GraphicsDevice.displayWidth = desktop.right;
            g_GraphicsDevice.displayHeight = desktop.bottom;
        }
        GR_D3D_CHECK(GR_D3D_Device->ResizeSwapChain(width, height), "pDXGIFactory->CreateSwapChain");
        ApplyFullscreenState();
        s_swapChainBuilt = true;
    }
    int32_t swapWidth = 0;
    int32_t swapHeight = 0;
    GR_D3D_Device->GetSwapChainSize(&swapWidth, &swapHeight);
    RenderTargets_SetNone();
    GR_D3D_Device->SetViewport(0, 0, swapWidth, swapHeight, 0.0f, 1.0f);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GR_D3D_Device->Clear(CLEAR_COLOUR, black, 1.0f, 0);
    // The requested size is used up by now. GR_D3D_ApplyDisplayMode works on a copy taken before
    // its call, so it can still read the request afterwards.
    g_DisplayReset.requestedWidth = -1;
    g_DisplayReset.requestedHeight = -1;
}

// Lets go of everything made on the old device before destroying it, then repeats the start-up
// order from the stored window, size and flags. Surfaces are freed and not made again, so their
// contents are lost.
void GR_D3D_RecreateDevice()
{
    s_swapChainBuilt = false;
    if (GR_D3D_Device != nullptr) {
        RenderTargets_SetNone();
        GR_D3D_Device->Flush();
    }
    Surfaces_FreeAll();
    FrameTarget_Release();
    NullTexture_Release();
    Batcher_ReleaseDeviceObjects();
    Shader_ReleaseAllDeviceObjects();
    Textures_ReleaseAllDeviceObjects();
    StateManager_Release();
    DestroyDevice();

    GR_D3D_CreateDevice();
    GR_D3D_ResizeSwapChain(g_GraphicsDevice.window, g_GraphicsDevice.swapWidth, g_GraphicsDevice.swapHeight,
                           g_GraphicsDevice.flags);
    // If creation failed, deviceReady stays false as DestroyDevice left it.
    if (GR_D3D_Device != nullptr) CreateDeviceObjects();
}

void GR_D3D_ReleaseDevice()
{
    FrameTarget_Release();
    NullTexture_Release();
    Batcher_ReleaseDeviceObjects();
    StateManager_Release();
    s_swapChainBuilt = false;
    // With no device, the objects above have still been let go and the flag cleared; the steps
    // below need the device itself.
    if (GR_D3D_Device == nullptr) return;
    RenderTargets_SetNone();
    GR_D3D_Device->Flush();
    Surfaces_FreeAll();
    Shader_ReleaseAllDeviceObjects();
    Textures_ReleaseAllDeviceObjects();
    DestroyDevice();
}

void GR_D3D_Shutdown()
{
    // The texture, surfaces and frozen buffers go first, while the device still exists;
    // GR_D3D_ReleaseDevice leaves GR_D3D_Device null.
    GR_Texture_Release(s_whiteTexture);
    s_whiteTexture = -1;
    Surfaces_FreeAll();
    VertexBuffers_ReleaseFrozen();
    GR_D3D_ReleaseDevice();
}
