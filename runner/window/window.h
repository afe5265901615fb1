// The game window: made hidden during start-up at the size the game asks
// for (clamped to the screen), shown by the first present, destroyed at
// shut-down. Its handlers (Window_Proc) take the window's events as the
// message pump translates them and feed the input layer and the display
// reset.
#pragma once

#include <cstdint>

#include "platform/window/game_window.h"
#include "runner/window_base/window_record.h"

// Makes the window (hidden) and installs the message pump. False, after
// "Failed to create mainwindow", when no window could be made.
bool Window_Create(int32_t width, int32_t height);
void Window_DestroyAndUnhook(GameWindow* window);
void Window_BringToFront();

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
// Fills g_WindowHooks with the handlers above, Window_SetSize,
// Window_KeepOnScreen and the input layer's pointer lock; what the hooks read
// of the game's options the shell fills (Runner_InstallWindowHooks).
void Window_InstallHooks();

// Live wallpaper (-wallpaper) where the desktop has a background layer:
// the area the window covers, by -monitor ("span" the monitors' bounding
// box, "main" the primary monitor, a number that monitor when it exists,
// else the primary); false, choosing nothing, without the mode or the layer.
bool Wallpaper_ChooseArea(DisplayRect* area);
// Puts the window made for the area in the background layer.
bool Wallpaper_PlaceWindow(GameWindow* window, const DisplayRect& area);
bool Window_IsWallpaper();
// The desktop mouse for the wallpaper: its moves and buttons reach the
// window's handlers (points less the area's origin) while the window is not
// covered; ticks then come from the frame timer.
void Wallpaper_HookMouse();
// One look at the desktop mouse, in place of a system-wide hook's calls.
void Wallpaper_LookAtMouse();
// Whether other windows cover every part of the wallpaper on the monitors.
bool Wallpaper_IsCovered();
// Ends the hook and the frame timer with the window.
void Wallpaper_Unhook();
// Arms the frame timer, when there is one, once for one frame at the game
// speed.
void Runner_ArmFrameTimer();
// Microseconds until the frame timer fires, at most `most`; `most` without
// a timer.
int64_t Runner_FrameTimerWait(int64_t most);
bool Runner_FrameTimerFired();
// A frame timer's relative due time in 100 ns units (negative: relative) at
// the game speed; a speed that truncates to 0 counts as 1 frame per second.
int64_t Runner_FrameTimerDueTime(double framesPerSecond);
