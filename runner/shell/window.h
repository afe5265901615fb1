// The game window: made hidden during start-up at the size the game asks
// for (clamped to the screen), shown by the first present, destroyed at
// shut-down. Its handlers (Window_Proc) take the window's events as the
// message pump translates them and feed the input layer and the display
// reset.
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
    int32_t captureCount = 0;   // buttons held down inside the window
    bool sizing = false;        // the user is dragging the border
    bool ignoreNextSize = true;  // the size change of creation is not the user's
    int32_t scriptCursor = 0;   // -1: no cursor
    bool wallpaperRequested = false;  // -wallpaper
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

// Makes the window (hidden) and installs the message pump. False, after
// "Failed to create mainwindow", when no window could be made.
bool Window_Create(int32_t width, int32_t height);
void Window_DestroyAndUnhook(GameWindow* window);
void Window_BringToFront();
bool Window_HasFocus();
// The colour room drawing clears the window to, as a script colour; kept
// with an opaque alpha byte.
void Window_SetColour(uint32_t colour);
uint32_t Window_GetColour();
int32_t Window_GetTargetWidth();
int32_t Window_GetTargetHeight();
// The present's first-frame step: shows the window and lets it settle.
void Window_ShowForFirstFrame();
// The window styles the display reset switches between.
void Window_ApplyWindowedStyle();
void Window_ApplyFullscreenStyle();

// Thread messages, numbered as the window code has always numbered them.
enum ThreadMessage : uint32_t {
    THREAD_MESSAGE_ACTIVATE = 0x0006,
    THREAD_MESSAGE_CLOSE = 0x0010,
    THREAD_MESSAGE_ACTIVATEAPP = 0x001C,
    THREAD_MESSAGE_CHAR = 0x0102,
    THREAD_MESSAGE_MOUSEMOVE = 0x0200,
    THREAD_MESSAGE_MOUSEWHEEL = 0x020A,
    THREAD_MESSAGE_DEVICECHANGE = 0x0219,
    THREAD_MESSAGE_SIZE_CHANGED = 0x0404,
    THREAD_MESSAGE_SIZING_ENDED = 0x0405,
};
// wParam and lParam packed as the messages carry them: points as two 16-bit
// words (x low), the wheel's delta in wParam's high word.
void Runner_HandleThreadMessage(uint32_t message, uint64_t wParam, int64_t lParam);
// The window's handlers. Returns what the window answers: 1 for a wheel
// event with no movement, else 0.
int64_t Window_Proc(const WindowEvent& event);

// Live wallpapers need the desktop's icon layer, which this system does not
// have: logs that once and leaves the window a normal one.
void Wallpaper_HookMouse();
// Ticks come from the main loop here, never from a frame timer: nothing to arm.
void Runner_ArmFrameTimer();
// A frame timer's relative due time in 100 ns units (negative: relative) at
// the game speed; a speed that truncates to 0 counts as 1 frame per second.
int64_t Runner_FrameTimerDueTime(double framesPerSecond);
