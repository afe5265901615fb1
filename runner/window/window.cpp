#include "runner/window/window.h"

#include <cstdint>

#include "platform/window/game_window.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/run_flags.h"
#include "runner/core/value/conversions.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/gr_present.h"
#include "runner/input/io_devices.h"
#include "runner/input/io_state.h"
#include "runner/wallpaper/wallpaper.h"
#include "runner/window/window_routines.h"
#include "runner/window_base/message_pump.h"
#include "runner/window_base/window_shared_block.h"

namespace {

// The window's size outside wallpaper mode: the header's, within the screen.
void FitToScreen(uint32_t flags, int32_t screenWidth, int32_t screenHeight, int32_t* width, int32_t* height)
{
    const bool keepAspect = (flags & WINDOW_FLAG_KEEP_ASPECT) != 0;
    if (*width > screenWidth) {
        if (keepAspect)
            *height = static_cast<int32_t>(static_cast<float>(*height) *
                                           (static_cast<float>(screenWidth) / static_cast<float>(*width)));
        *width = screenWidth;
    }
    const int32_t allowance = (flags & WINDOW_FLAG_BORDERLESS) != 0 ? 0 : WINDOW_CAPTION_ALLOWANCE;
    if (*height > screenHeight - allowance) {
        const int32_t fitted = screenHeight - allowance;
        if (keepAspect)
            *width = static_cast<int32_t>(static_cast<float>(*width) *
                                          (static_cast<float>(fitted) / static_cast<float>(*height)));
        *height = fitted;
    }
}

// The header's fullscreen flag counts unless -inawindow overrides it.
bool StartsFullscreen() { return (g_GameHeader.windowFlags & WINDOW_FLAG_FULLSCREEN) != 0 && !g_OptionInAWindow; }

}  // namespace

bool Window_Create(int32_t width, int32_t height)
{
    Gamepad_CreateSlots();
    const uint32_t flags = g_GameHeader.windowFlags;
    SharedRunnerBlock* block = SharedRunnerBlock_Get();

    // Without a desktop to ask, nothing is clamped.
    DisplayRect screen{0, 0, INT32_MAX / 2, INT32_MAX / 2};
    Desktop_GetDisplayRect(Desktop_GetPrimaryDisplay(), &screen);
    const int32_t screenWidth = screen.right - screen.left;
    const int32_t screenHeight = screen.bottom - screen.top;
    // A live wallpaper covers the monitor area it was given, as the game's
    // own size; a desktop without a background layer gets a normal window.
    DisplayRect area{};
    const bool wallpaper = Wallpaper_ChooseArea(&area);
    if (g_RunnerOptions.wallpaper && !wallpaper)
        g_OutputConsole->Output("Live wallpaper mode needs an X11 desktop: running in a normal window\n");
    if (wallpaper) {
        width = g_GameHeader.windowWidth = area.right - area.left;
        height = g_GameHeader.windowHeight = area.bottom - area.top;
    } else {
        FitToScreen(flags, screenWidth, screenHeight, &width, &height);
    }
    // A thin window scaled to the screen keeps a side of at least one pixel.
    if (width < 1) width = 1;
    if (height < 1) height = 1;

    // A window handed over keeps the client size the first game's window was
    // made with: it stays the largest back buffer the new game draws.
    if (!SharedRunnerBlock_IsInherited()) {
        block->clientWidth = block->windowWidth = static_cast<uint32_t>(width);
        block->clientHeight = block->windowHeight = static_cast<uint32_t>(height);
    }
    // A window handed over keeps the styles the game it came from had.
    if (!SharedRunnerBlock_IsInherited() || block->windowedStyle == 0) {
        block->windowedStyle = (flags & WINDOW_FLAG_SIZEABLE) != 0 ? WINDOW_STYLE_SIZEABLE : WINDOW_STYLE_FIXED;
        block->fullscreenStyle = WINDOW_STYLE_FULLSCREEN;
        block->currentStyle = (flags & WINDOW_FLAG_BORDERLESS) != 0 || wallpaper ? block->fullscreenStyle
                                                                                   : block->windowedStyle;
    }
    if (StartsFullscreen() || wallpaper) {
        block->savedWindowedWidth = width;
        block->savedWindowedHeight = height;
    }
    g_Window.targetWidth = width;
    g_Window.targetHeight = height;
    if (SharedRunnerBlock_IsInherited()) {
        block->windowWidth = block->clientWidth;
        block->windowHeight = block->clientHeight;
        if (block->fullscreenWanted != 0) {
            block->savedWindowedWidth = g_Window.targetWidth;
            block->savedWindowedHeight = g_Window.targetHeight;
        }
        g_Window.targetWidth = g_GameHeader.windowWidth = static_cast<int32_t>(block->clientWidth);
        g_Window.targetHeight = g_GameHeader.windowHeight = static_cast<int32_t>(block->clientHeight);
    }

    GameWindowSpec spec;
    spec.width = static_cast<int32_t>(block->clientWidth);
    spec.height = static_cast<int32_t>(block->clientHeight);
    if (SharedRunnerBlock_IsInherited()) {
        spec.x = block->x;
        spec.y = block->y;
        // Where the window the game came from stood, at the size it had.
        SharedWindowPlacement placement{};
        if (SharedRunnerBlock_GetPlacement(&placement)) {
            spec.x = placement.left;
            spec.y = placement.top;
            spec.width = placement.right - placement.left;
            spec.height = placement.bottom - placement.top;
        }
    } else if (wallpaper) {
        spec.x = block->x = area.left;
        spec.y = block->y = area.top;
    } else {
        spec.x = screen.left + (screenWidth - spec.width) / 2;
        spec.y = screen.top + (screenHeight - spec.height) / 2;
        block->x = spec.x;
        block->y = spec.y;
    }
    spec.resizable = block->currentStyle == WINDOW_STYLE_SIZEABLE;
    spec.borderless = block->currentStyle == WINDOW_STYLE_FULLSCREEN;
    if (g_WindowCaption == nullptr || g_WindowCaption[0] == '\0')
        Window_SetCaption(g_GameHeader.displayName != nullptr ? g_GameHeader.displayName : kDefaultDisplayName);
    spec.title = g_WindowCaption;
    GameWindow* window = GameWindow_Create(spec);
    if (window == nullptr) {
        g_OutputConsole->Output("Failed to create mainwindow\n");
        return false;
    }
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    GameWindow_GetBorders(window, &top, &left, &bottom, &right);
    block->windowWidth = block->clientWidth + static_cast<uint32_t>(left + right);
    block->windowHeight = block->clientHeight + static_cast<uint32_t>(top + bottom);
    g_WindowHandle = window;
    if (wallpaper) Wallpaper_PlaceWindow(window, area);
    // A window handed over keeps the limits the game it came from set.
    if (block->minWidth > 0 || block->minHeight > 0 || block->maxWidth > 0 || block->maxHeight > 0)
        Window_ApplySizeLimits();
    g_Window.ignoreNextSize = true;
    g_Window.captureCount = 0;
    g_Window.sizing = false;
    g_Present.showOnNextPresent = true;

    const bool cursor = (flags & WINDOW_FLAG_SHOW_CURSOR) != 0 &&
                        (g_WindowHooks.cursorVisible == nullptr || g_WindowHooks.cursorVisible());
    Desktop_ShowCursor(cursor);
    g_Window.scriptCursor = cursor ? 0 : -1;
    Window_InstallHooks();
    MessagePump_Install();
    DirectInput_Init();
    return true;
}

void Window_DestroyAndUnhook(GameWindow* window)
{
    if (window == nullptr) return;
    if (window == g_WindowHandle) Wallpaper_Unhook();
    GameWindow_Destroy(window);
    if (window == g_WindowHandle) g_WindowHandle = nullptr;
    // The next window is shown by its own first present.
    g_Present.showOnNextPresent = true;
}

void Window_BringToFront()
{
    if (g_WindowHandle == nullptr) return;
    GameWindow_Show(g_WindowHandle);
    GameWindow_Raise(g_WindowHandle);
    GameWindow_FocusInput(g_WindowHandle);
}

void Window_InstallHooks()
{
    g_WindowHooks.proc = Window_Proc;
    g_WindowHooks.setSize = Window_SetSize;
    g_WindowHooks.lockMouse = IO_SetMouseLocked;
    g_WindowHooks.keepOnScreen = Window_KeepOnScreen;
    // Subscribing to "desktop_mouse" hooks the desktop mouse.
    g_WallpaperHookMouse = Wallpaper_HookMouse;
}

int64_t Runner_FrameTimerDueTime(double framesPerSecond)
{
    int64_t fps = Real_TruncateToInt64(framesPerSecond);
    if (fps < 1) fps = 1;
    return -10000000 / fps;
}
