// Live-wallpaper mode: the window in the desktop's background layer over
// the monitor area -monitor picks, the desktop mouse looked at once a tick
// in place of a system-wide hook, the frame timer that paces the ticks, and
// the test of whether other windows cover the wallpaper.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/window/desktop_layer.h"
#include "platform/window/game_window.h"
#include "platform/window/window_events.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/timing.h"
#include "runner/window/window.h"
#include "runner/window_base/window_record.h"

namespace {

struct WallpaperState {
    bool active = false;  // the window stands in the background layer
    bool hooked = false;  // the desktop mouse is looked at
    std::vector<DisplayRect> monitors;
    int32_t originX = 0;
    int32_t originY = 0;
    uint32_t buttons = 0;  // held at the last look
    int32_t pointerX = INT32_MIN;
    int32_t pointerY = INT32_MIN;
    bool timerMade = false;
    int64_t due = 0;  // when the frame timer fires, on the runner's clock
};
WallpaperState s_wallpaper;

// The monitors in the order the desktop lists its displays.
void ListMonitors(int32_t* primary)
{
    s_wallpaper.monitors.clear();
    const int32_t count = Desktop_GetDisplayCount();
    for (int32_t display = 0; display < count; ++display) {
        DisplayRect rect{};
        if (Desktop_GetDisplayRect(display, &rect)) s_wallpaper.monitors.push_back(rect);
    }
    *primary = Desktop_GetPrimaryDisplay();
    if (*primary >= static_cast<int32_t>(s_wallpaper.monitors.size())) *primary = 0;
}

// One button's change as the window's handlers take it: side buttons count
// as button 5, as the hook's messages carry no button word.
void SendButton(uint32_t bit, int32_t button, uint32_t now, int32_t x, int32_t y)
{
    if (((now ^ s_wallpaper.buttons) & bit) == 0) return;
    WindowEvent event{};
    event.kind = (now & bit) != 0 ? WindowEventKind::MouseDown : WindowEventKind::MouseUp;
    event.button = button;
    event.clicks = 1;
    event.x = x;
    event.y = y;
    Window_Proc(event);
}

}  // namespace

bool Wallpaper_ChooseArea(DisplayRect* area)
{
    if (!g_RunnerOptions.wallpaper || !Desktop_HasBackgroundLayer()) return false;
    int32_t primary = 0;
    ListMonitors(&primary);
    const std::vector<DisplayRect>& monitors = s_wallpaper.monitors;
    const int32_t count = static_cast<int32_t>(monitors.size());
    if (g_RunnerOptions.monitorChoice == MONITOR_SPAN) {
        *area = {0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN};
        for (const DisplayRect& monitor : monitors) {
            area->left = std::min(area->left, monitor.left);
            area->top = std::min(area->top, monitor.top);
            area->right = std::max(area->right, monitor.right);
            area->bottom = std::max(area->bottom, monitor.bottom);
        }
    } else {
        int32_t chosen = primary;
        const int32_t index = g_RunnerOptions.monitorIndex;
        if (g_RunnerOptions.monitorChoice == MONITOR_INDEX && index >= 0 && index < count) chosen = index;
        *area = count > 0 ? monitors[static_cast<size_t>(chosen)] : DisplayRect{0, 0, 640, 480};
    }
    // No monitor listed: nothing to span.
    if (area->right <= area->left || area->bottom <= area->top) *area = {0, 0, 640, 480};
    s_wallpaper.originX = area->left;
    s_wallpaper.originY = area->top;
    return true;
}

bool Wallpaper_PlaceWindow(GameWindow* window, const DisplayRect& area)
{
    s_wallpaper.active = GameWindow_MakeBackground(window, area);
    return s_wallpaper.active;
}

bool Window_IsWallpaper() { return s_wallpaper.active; }

void Wallpaper_HookMouse()
{
    if (!s_wallpaper.active || s_wallpaper.hooked) return;
    g_OutputConsole->Output("#######!!!!!####### Hooking Mouse Input\n");
    s_wallpaper.hooked = true;
    s_wallpaper.buttons = 0;
    s_wallpaper.pointerX = s_wallpaper.pointerY = INT32_MIN;
    // The timer paces the ticks from now on, not the tick itself.
    g_Window.timerDriven = true;
    s_wallpaper.timerMade = true;
    // Due at once: the loop waits on the timer from now on, and a timer
    // made without being armed would never run a tick.
    s_wallpaper.due = 0;
}

void Wallpaper_LookAtMouse()
{
    if (!s_wallpaper.hooked || g_Window.covered || g_WindowHandle == nullptr) return;
    int32_t x = 0;
    int32_t y = 0;
    const uint32_t now = Desktop_GetPointer(&x, &y);
    // Points of the area, in 16-bit words as the hook hands them on.
    x = static_cast<int16_t>(x - s_wallpaper.originX);
    y = static_cast<int16_t>(y - s_wallpaper.originY);
    if (x != s_wallpaper.pointerX || y != s_wallpaper.pointerY) {
        WindowEvent move{};
        move.kind = WindowEventKind::MouseMove;
        move.x = x;
        move.y = y;
        Window_Proc(move);
        s_wallpaper.pointerX = x;
        s_wallpaper.pointerY = y;
    }
    SendButton(1u, 1, now, x, y);
    SendButton(4u, 2, now, x, y);
    SendButton(2u, 3, now, x, y);
    SendButton(8u, 5, now, x, y);
    SendButton(16u, 5, now, x, y);
    s_wallpaper.buttons = now;
}

bool Wallpaper_IsCovered()
{
    if (!s_wallpaper.active || g_WindowHandle == nullptr) return false;
    return GameWindow_IsCovered(g_WindowHandle, s_wallpaper.monitors.data(),
                                static_cast<int32_t>(s_wallpaper.monitors.size()));
}

void Runner_ArmFrameTimer()
{
    if (!s_wallpaper.timerMade) return;
    s_wallpaper.due = Timing_GetTimeUS() - Runner_FrameTimerDueTime(GameClock_GetFPS(&g_GameClock)) / 10;
}

int64_t Runner_FrameTimerWait(int64_t most)
{
    if (!s_wallpaper.timerMade) return most;
    const int64_t left = s_wallpaper.due - Timing_GetTimeUS();
    return left < 0 ? 0 : (left < most ? left : most);
}

bool Runner_FrameTimerFired() { return s_wallpaper.timerMade && Timing_GetTimeUS() >= s_wallpaper.due; }

void Wallpaper_Unhook()
{
    s_wallpaper.hooked = false;
    s_wallpaper.timerMade = false;
    s_wallpaper.active = false;
    g_Window.timerDriven = false;
    g_Window.covered = false;
}
