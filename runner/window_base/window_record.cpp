/*
 * Holds the window's global state and answers questions about it or restyles it. Calls to the
 * platform window are made only when g_WindowHandle is set; without one, the client size comes
 * from the shared block and the other window calls are skipped. The style functions write the
 * block's current style first, then act on the window. Size requests and moves back on screen go
 * through g_WindowHooks.
 */
#include "runner/window_base/window_record.h"

#include "platform/window/game_window.h"
#include "runner/gamedata/game_data.h"
#include "runner/window_base/message_pump.h"
#include "runner/window_base/window_shared_block.h"

GameWindow* g_WindowHandle = nullptr;
WindowState g_Window;
PointerRecord g_PointerRecords[POINTER_RECORD_COUNT];
WindowHooks g_WindowHooks;

namespace {

uint32_t s_windowColour = 0xFF000000u;  // black until the options or a script set it

SharedRunnerBlock& Block() { return *SharedRunnerBlock_Get(); }

}  // namespace

// The alpha byte is forced on here and masked off by the getter: 0x12336699 is kept as 0xFF336699
// and read back as 0x336699.
void Window_SetColour(uint32_t colour) { s_windowColour = colour | 0xFF000000u; }

uint32_t Window_GetColour() { return s_windowColour & 0xFFFFFFu; }

int32_t Window_GetTargetWidth() { return g_Window.targetWidth; }
int32_t Window_GetTargetHeight() { return g_Window.targetHeight; }

bool Window_HasFocus() { return g_WindowHandle != nullptr && GameWindow_HasInputFocus(g_WindowHandle); }

int32_t Window_GetClientWidth()
{
    // The block's width is the answer when there is no window; height is here only because the
    // platform call reports both.
    int32_t width = static_cast<int32_t>(Block().clientWidth);
    int32_t height = 0;
    if (g_WindowHandle != nullptr) GameWindow_GetClientSize(g_WindowHandle, &width, &height);
    return width;
}

int32_t Window_GetClientHeight()
{
    int32_t width = 0;
    int32_t height = static_cast<int32_t>(Block().clientHeight);
    if (g_WindowHandle != nullptr) GameWindow_GetClientSize(g_WindowHandle, &width, &height);
    return height;
}

void Window_SetMousePosition(int32_t x, int32_t y)
{
    if (Block().windowActive == 0 || g_WindowHandle == nullptr) return;
    GameWindow_WarpMouse(g_WindowHandle, x, y);
}

void Window_ShowForFirstFrame()
{
    if (g_WindowHandle == nullptr) return;
    GameWindow_Show(g_WindowHandle);
    Runner_ProcessMessages();
}

void Window_ApplyWindowedStyle()
{
    SharedRunnerBlock* block = SharedRunnerBlock_Get();
    // Recorded even without a window, since SharedRunnerBlock_RecordWindow derives the style for a
    // relaunched process from currentStyle.
    block->currentStyle = block->windowedStyle;
    if (g_WindowHandle == nullptr) return;
    GameWindow_SetFullscreen(g_WindowHandle, false);
    GameWindow_SetBordered(g_WindowHandle, (g_GameHeader.windowFlags & WINDOW_FLAG_BORDERLESS) == 0);
    // Only an exact match with the sizeable style lets the user drag the border.
    GameWindow_SetResizable(g_WindowHandle, block->windowedStyle == WINDOW_STYLE_SIZEABLE);
    GameWindow_Show(g_WindowHandle);
}

void Window_ApplyFullscreenStyle()
{
    SharedRunnerBlock* block = SharedRunnerBlock_Get();
    block->currentStyle = block->fullscreenStyle;
    if (g_WindowHandle == nullptr) return;
    // Unlike the windowed path, this one makes no GameWindow_SetFullscreen call.
    GameWindow_SetBordered(g_WindowHandle, false);
    GameWindow_Show(g_WindowHandle);
}

void Window_RequestSize(int32_t width, int32_t height)
{
    if (g_WindowHooks.setSize != nullptr) g_WindowHooks.setSize(width, height);
}

void Window_MoveOntoVisibleArea()
{
    if (g_WindowHooks.keepOnScreen != nullptr) g_WindowHooks.keepOnScreen();
}
