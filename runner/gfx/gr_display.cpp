/*
 * Answers questions about the display, monitor and mouse from g_GraphicsDevice, the shared block
 * or the desktop calls. The antialias and vsync setters only record the choice in
 * g_GraphicsDevice; nothing here calls the device.
 */
#include "runner/gfx/gr_display.h"

#include "platform/window/game_window.h"
#include "runner/gfx/gr_device.h"
#include "runner/window_base/window_record.h"
#include "runner/window_base/window_shared_block.h"

int32_t GR_Display_GetWidth() { return g_GraphicsDevice.displayWidth; }
int32_t GR_Display_GetHeight() { return g_GraphicsDevice.displayHeight; }
int32_t GR_Display_GetMaxWidth() { return static_cast<int32_t>(SharedRunnerBlock_Get()->clientWidth); }
int32_t GR_Display_GetMaxHeight() { return static_cast<int32_t>(SharedRunnerBlock_Get()->clientHeight); }

void GR_Display_GetMonitorSize(int32_t* width, int32_t* height)
{
    const int32_t display =
        g_WindowHandle != nullptr ? GameWindow_DisplayIndex(g_WindowHandle) : Desktop_GetPrimaryDisplay();
    DisplayRect rect;
    // Tries the window's monitor, then the primary one, then settles for an empty rectangle, so
    // both outputs are written, as 0 by 0 at worst. Subtracting the edges suits monitors away from
    // the origin: left -1920 and right 0 give 1920.
    if (!Desktop_GetDisplayRect(display, &rect) && !Desktop_GetDisplayRect(Desktop_GetPrimaryDisplay(), &rect))
        rect = {0, 0, 0, 0};
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
}

int32_t GR_Display_GetMouseX()
{
    int32_t x = 0;
    int32_t y = 0;
    Desktop_GetMousePosition(&x, &y);
    return x;
}

int32_t GR_Display_GetMouseY()
{
    int32_t x = 0;
    int32_t y = 0;
    Desktop_GetMousePosition(&x, &y);
    return y;
}

void GR_Display_SetMouse(int32_t x, int32_t y)
{
    if (SharedRunnerBlock_Get()->windowActive != 0) Desktop_SetMousePosition(x, y);
}

void GR_Display_SetAntialias(int32_t level)
{
    // The level is tested as a bit of the supported mask: with a mask of 6, level 4 is kept and
    // level 8 becomes 0.
    g_GraphicsDevice.requestedSamples =
        level != 0 && (static_cast<uint32_t>(level) & g_GraphicsDevice.supportedSamples) != 0 ? level : 0;
}

uint32_t Graphics_GetMultisampleMask() { return g_GraphicsDevice.supportedSamples; }

void GR_Display_SetVsync(bool on) { g_GraphicsDevice.vsync = on; }

void GR_EmptyHook() {}
