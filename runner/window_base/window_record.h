// The game window's record: its handle, the sizes it was made and resized
// to, the touch pointers, the colour rooms clear it to, and the queries and
// restyling that need nothing above the window. What the window must ask of
// higher layers (its event handlers, a size change through the display
// reset, the game's options) goes through g_WindowHooks, which the window's
// handlers (Window_InstallHooks) and the shell (Runner_InstallWindowHooks) fill.
#pragma once

#include <cstdint>

struct GameWindow;
struct WindowEvent;

// The game window; null until Window_Create succeeds.
extern GameWindow* g_WindowHandle;

// Styles kept in the shared block: they say windowed, sizeable or not, or
// fullscreen, in the numbers a relaunched process expects.
constexpr uint32_t WINDOW_STYLE_FULLSCREEN = 0x80080000u;
constexpr uint32_t WINDOW_STYLE_SIZEABLE = 0x00CF0000u;
constexpr uint32_t WINDOW_STYLE_FIXED = 0x00CA0000u;
// What a caption and two frame edges take off the screen's height.
constexpr int32_t WINDOW_CAPTION_ALLOWANCE = 31;

struct WindowState {
    int32_t targetWidth = 640;  // the client size made and resized to
    int32_t targetHeight = 480;
    int32_t captureCount = 0;         // buttons held down inside the window
    bool sizing = false;              // the user is dragging the border
    bool ignoreNextSize = true;       // the size change of creation is not the user's
    int32_t scriptCursor = 0;         // -1: no cursor
    // Live wallpaper: ticks come from the frame timer once the desktop mouse
    // is hooked, and the window counts as covered while other windows hide it.
    bool timerDriven = false;
    bool covered = false;
};
extern WindowState g_Window;

// One touch pointer. State 0 is free; the top bit marks a record in use
// (0x80000003 after it went down, 0x80000002 after it moved).
struct PointerRecord {
    uint32_t state;
    int32_t x, y;
    uint32_t pointerId;  // 0xFFFFFFFF after it went up
};
constexpr int32_t POINTER_RECORD_COUNT = 128;
extern PointerRecord g_PointerRecords[POINTER_RECORD_COUNT];

// The colour room drawing clears the window to, as a script colour; kept
// with an opaque alpha byte.
void Window_SetColour(uint32_t colour);
uint32_t Window_GetColour();
int32_t Window_GetTargetWidth();
int32_t Window_GetTargetHeight();
// The client area; without a window (headless) the size the window would have.
int32_t Window_GetClientWidth();
int32_t Window_GetClientHeight();
// Whether the game window has the keyboard focus; never without a window.
bool Window_HasFocus();
// A client point; only while the window is active.
void Window_SetMousePosition(int32_t x, int32_t y);
// The present's first-frame step: shows the window and lets it settle.
void Window_ShowForFirstFrame();
// The window styles the display reset switches between.
void Window_ApplyWindowedStyle();
void Window_ApplyFullscreenStyle();

// What the window reaches of higher layers; null members do nothing.
struct WindowHooks {
    // The window's handlers for one event (Window_Proc).
    int64_t (*proc)(const WindowEvent& event) = nullptr;
    // A client size asked for as window_set_size asks (Window_SetSize).
    void (*setSize)(int32_t width, int32_t height) = nullptr;
    // Whether the game's options show the pointer at all (unset: they do).
    bool (*cursorVisible)() = nullptr;
    // Whether the game's options let Alt+Enter switch fullscreen (unset: they do).
    bool (*fullscreenSwitching)() = nullptr;
    // Locks or frees the pointer for the input layer's relative motion.
    void (*lockMouse)(bool locked) = nullptr;
    // A window that overlaps no monitor moved into the nearest (Window_KeepOnScreen).
    void (*keepOnScreen)() = nullptr;
};
extern WindowHooks g_WindowHooks;

// Asks for a client size through the hook.
void Window_RequestSize(int32_t width, int32_t height);
// The display reset's last step for a window: back onto a visible monitor
// area when it is off every monitor, through the hook.
void Window_MoveOntoVisibleArea();
