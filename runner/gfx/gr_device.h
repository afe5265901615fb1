// The graphics device: made at start-up on the game window, its swap chain
// rebuilt when the window or fullscreen changes, rebuilt whole after a lost
// device, released at shut-down. Everything that draws goes through the
// device kept here.
#pragma once

#include <cstdint>

#include "platform/graphics/render_device.h"

struct GameWindow;

// The device; null before it is made, after release, and when none could be
// made (then every routine that needs it does nothing).
extern RenderDevice* GR_D3D_Device;

// Bits of the graphics start-up flags word (the header's window flags).
enum GraphicsStartFlags : uint32_t {
    GRAPHICS_FLAG_FULLSCREEN = 0x1,
    GRAPHICS_FLAG_VSYNC = 0x2,
    GRAPHICS_FLAG_INTERPOLATE = 0x8,
    GRAPHICS_FLAG_KEEP_ASPECT = 0x10,
    GRAPHICS_FLAG_BORDERLESS = 0x4000,
};

struct GraphicsDeviceState {
    // As last given to the swap-chain build; every later rebuild reuses them.
    GameWindow* window = nullptr;
    int32_t swapWidth = 0;
    int32_t swapHeight = 0;
    uint32_t flags = 0;
    int32_t backBufferWidth = 0;
    int32_t backBufferHeight = 0;
    // The drawing area: the viewport and 2-D view follow it.
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    // The desktop's right and bottom edge when the swap chain was first
    // built; the monitor size once fullscreen is applied.
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    bool deviceLost = false;    // set by the first lost-device failure; silences reports
    bool resizing = false;      // the swap chain is being resized
    bool deviceReady = false;
    uint32_t supportedSamples = 0;  // 2, 4, 8, 16 usable for colour and depth
    int32_t requestedSamples = 0;
    bool vsync = false;
    bool interpolate = false;
    bool keepAspect = false;
};
extern GraphicsDeviceState g_GraphicsDevice;

// The form GR_D3D_CreateDevice makes on a window; OpenGL unless set. A run
// without a window always gets the null form, so tests that draw nothing
// never need a display.
void GR_D3D_SetDeviceKind(RenderDeviceKind kind);
// Devices made from now on draw without writing pixels (RenderDevice::
// SetPixelsDiscarded); off unless set.
void GR_D3D_SetPixelsDiscarded(bool discarded);

// Start-up of the whole device layer; false only when device set-up failed,
// which a missing device is not.
bool GR_D3D_Init(GameWindow* window, int32_t width, int32_t height, uint32_t flags);
bool GR_D3D_InitDevice(GameWindow* window, int32_t width, int32_t height, uint32_t flags);
void GR_D3D_CreateDevice();
// Builds the swap chain when there is none, else resizes it; either way the
// back buffer is bound, the viewport set and the back buffer cleared.
void GR_D3D_ResizeSwapChain(GameWindow* window, int32_t width, int32_t height, uint32_t flags);
// The full rebuild after a lost device.
void GR_D3D_RecreateDevice();
void GR_D3D_ReleaseDevice();
// Shut-down: the white texture, all surfaces, frozen vertex buffers, then the device.
void GR_D3D_Shutdown();

// Reports a failed device call once. In headless runs and with dialogs
// switched off (-noerrors) the report is a console line, never a dialog.
void GR_D3D_CheckHResult(RenderResult result, const char* callText, const char* sourceFile, int32_t line);
#define GR_D3D_CHECK(result, callText) GR_D3D_CheckHResult((result), (callText), __FILE__, __LINE__)

// The white 1x1 texture untextured drawing uses; -1 before GR_D3D_Init.
int32_t GR_GetWhiteTexture();
