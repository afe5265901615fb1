/*
 * Changes the window's caption, border, fullscreen state, size and position, and measures it
 * against the monitors. The shared block holds the wanted state, and setters write it before
 * touching the platform window, so they also work while no window exists. Size, style and mode
 * changes do not reset the display on the spot: they arm g_DisplayReset.countdown and leave the
 * reset to that count. Keeping the window on screen joins the two halves: the monitors are listed,
 * searched for an overlap, then for the nearest, and the move goes through the ordinary position
 * and size setters.
 */
#include "runner/window/window_routines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/window/game_window.h"
#include "runner/core/run_flags.h"
#include "runner/core/value/conversions.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_display.h"
#include "runner/gfx/gr_display_reset.h"
#include "runner/window/window.h"
#include "runner/window_base/window_record.h"
#include "runner/window_base/window_shared_block.h"

namespace {

// Owns the text g_WindowCaption points into, so that pointer holds only until the next
// Window_SetCaption.
std::string s_windowCaption;

SharedRunnerBlock& Block() { return *SharedRunnerBlock_Get(); }

bool WindowedStyleIsCurrent() { return Block().currentStyle == Block().windowedStyle; }

// The size change's countdown: 1 (a reset this tick) and counts above 10 are kept.
void AskForDisplayResetIn10()
{
    // So 0 and 7 become 10, while 1 and 25 stay as they are.
    if (g_DisplayReset.countdown != 1 && g_DisplayReset.countdown <= 10) g_DisplayReset.countdown = 10;
}

// Restyles the window, keeping the client area where it is.
void ApplyCurrentStyle()
{
    if (WindowedStyleIsCurrent())
        Window_ApplyWindowedStyle();
    else
        Window_ApplyFullscreenStyle();
    // Unlike AskForDisplayResetIn10, this overwrites any count already running, 1 and 25 included.
    g_DisplayReset.countdown = 10;
}

}  // namespace

bool Window_IsFullscreen() { return Block().fullscreenWanted != 0; }
bool Window_GetBorderless() { return Block().borderlessFullscreen != 0; }
void Window_SetBorderless(bool borderless) { Block().borderlessFullscreen = borderless ? 1 : 0; }

int32_t Window_GetClientX()
{
    // The stored position is the answer while there is no window; y is there only because the call
    // fills both.
    int32_t x = Block().x;
    int32_t y = 0;
    if (g_WindowHandle != nullptr) GameWindow_GetPosition(g_WindowHandle, &x, &y);
    return x;
}

int32_t Window_GetClientY()
{
    int32_t x = 0;
    int32_t y = Block().y;
    if (g_WindowHandle != nullptr) GameWindow_GetPosition(g_WindowHandle, &x, &y);
    return y;
}

void Window_SetCaption(const char* text)
{
    s_windowCaption = text != nullptr ? text : "";
    // Taken again after every assignment, since the string may have moved its buffer.
    g_WindowCaption = s_windowCaption.c_str();
    if (g_WindowHandle != nullptr) GameWindow_SetTitle(g_WindowHandle, g_WindowCaption);
}

const char* Window_GetCaption() { return g_WindowCaption != nullptr ? g_WindowCaption : ""; }

void Window_SetFullscreen(bool fullscreen)
{
    SharedRunnerBlock& block = Block();
    // Asking twice for fullscreen must stop here, or the second call would replace the remembered
    // size with the back buffer's size at that moment.
    if ((block.fullscreenWanted != 0) == fullscreen) return;
    if (fullscreen) {
        g_DisplayReset.rememberedWidth = g_GraphicsDevice.backBufferWidth;
        g_DisplayReset.rememberedHeight = g_GraphicsDevice.backBufferHeight;
    }
    block.fullscreenWanted = fullscreen ? 1 : 0;
    // Without borderless mode only the countdown is armed and the style is left alone. In
    // borderless mode the style is switched at once, and ApplyCurrentStyle arms the countdown.
    if (block.borderlessFullscreen == 0) {
        g_DisplayReset.countdown = 10;
        g_DisplayReset.sizeAlreadyApplied = true;
        return;
    }
    block.currentStyle = fullscreen ? block.fullscreenStyle : block.windowedStyle;
    ApplyCurrentStyle();
}

void Window_SetShowBorder(bool show)
{
    SharedRunnerBlock& block = Block();
    const uint32_t style = show ? block.windowedStyle : block.fullscreenStyle;
    if (style == block.currentStyle) return;
    block.currentStyle = style;
    // While fullscreen is wanted the choice is only recorded: Window_GetShowBorder reports it, but
    // the window is not restyled.
    if (block.fullscreenWanted == 0) ApplyCurrentStyle();
}

bool Window_GetShowBorder() { return WindowedStyleIsCurrent(); }

void Window_SetPosition(int32_t x, int32_t y)
{
    // A live wallpaper stays over the monitor area it was given.
    if (Window_IsFullscreen() || Window_IsWallpaper()) return;
    Block().x = x;
    Block().y = y;
    if (g_WindowHandle != nullptr) GameWindow_SetPosition(g_WindowHandle, x, y);
}

void Window_SetSize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return;
    // Recorded before the early returns, so a size asked for in fullscreen is kept in
    // g_DisplayReset although nothing is applied now.
    g_DisplayReset.requestedWidth = width;
    g_DisplayReset.requestedHeight = height;
    if (Window_GetClientWidth() == width && Window_GetClientHeight() == height) return;
    if (Window_IsFullscreen()) return;
    AskForDisplayResetIn10();
    g_DisplayReset.sizeAlreadyApplied = true;
    GR_Window_ApplyRequestedSize();
}

void Window_ApplySizeLimits()
{
    if (g_WindowHandle == nullptr) return;
    const SharedRunnerBlock& block = Block();
    GameWindow_SetSizeLimits(g_WindowHandle, block.minWidth, block.minHeight, block.maxWidth, block.maxHeight);
}

void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
    // Set here as well because Window_SetSize can return before setting it, for instance when the
    // size is unchanged.
    g_DisplayReset.sizeAlreadyApplied = true;
}

void Window_Centre()
{
    if (Window_IsFullscreen() || Window_IsWallpaper() || g_WindowHandle == nullptr) return;
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    GameWindow_GetBorders(g_WindowHandle, &top, &left, &bottom, &right);
    // The frame is centred, borders included, but Window_SetPosition takes the client corner, so
    // left and top are added back. With an 800x600 client, side and bottom borders of 8, a top
    // border of 31 and a 1920x1080 display, the frame is 816x639 at 552,220 and the client lands
    // at 560,251.
    const int32_t outerWidth = Window_GetClientWidth() + left + right;
    const int32_t outerHeight = Window_GetClientHeight() + top + bottom;
    const int32_t outerX = (GR_Display_GetWidth() - outerWidth) / 2;
    const int32_t outerY = (GR_Display_GetHeight() - outerHeight) / 2;
    Window_SetPosition(outerX + left, outerY + top);
}

int32_t Monitor_ListRects(double x1, double y1, double x2, double y2, std::vector<double>* out)
{
    out->clear();
    const int32_t count = Desktop_GetDisplayCount();
    int32_t listed = 0;
    for (int32_t display = 0; display < count; ++display) {
        DisplayRect rect{};
        // A display without a rectangle gets no record, so record numbers can differ from display
        // numbers; the returned count matches the records.
        if (!Desktop_GetDisplayRect(display, &rect)) continue;
        const double left = std::max(x1, static_cast<double>(rect.left));
        const double top = std::max(y1, static_cast<double>(rect.top));
        const double right = std::min(x2, static_cast<double>(rect.right));
        const double bottom = std::min(y2, static_cast<double>(rect.bottom));
        const bool overlaps = left < right && top < bottom;
        out->insert(out->end(), {overlaps ? left : 0.0, overlaps ? top : 0.0, overlaps ? right : 0.0,
                                 overlaps ? bottom : 0.0, static_cast<double>(rect.left), static_cast<double>(rect.top),
                                 static_cast<double>(rect.right), static_cast<double>(rect.bottom)});
        ++listed;
    }
    return listed;
}

int32_t Monitor_FindForRect(double x, double y, double w, double h, int32_t count, const std::vector<double>& list,
                            bool nearest)
{
    if (count < 1 || list.size() < static_cast<size_t>(count) * 8) return -1;
    int32_t best = -1;
    double bestArea = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        // Only the monitor's own rectangle, values 4 to 7, is read. The overlap is worked out
        // afresh, so the list may have been made for another rectangle.
        const double* m = &list[static_cast<size_t>(i) * 8 + 4];
        const double overlapWidth = std::min(x + w, m[2]) - std::max(x, m[0]);
        const double overlapHeight = std::min(y + h, m[3]) - std::max(y, m[1]);
        if (overlapWidth <= 0.0 || overlapHeight <= 0.0) continue;
        const double area = overlapWidth * overlapHeight;
        if (best < 0 || area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (best >= 0 || !nearest) return best;
    double bestDistance = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const double* m = &list[static_cast<size_t>(i) * 8 + 4];
        // The gap on each axis, 0 where the spans meet. A rectangle at 2000,1140 beside a monitor
        // ending at 1920,1080 has gaps of 80 and 60, so its distance is 100.
        const double dx = std::max({m[0] - (x + w), x - m[2], 0.0});
        const double dy = std::max({m[1] - (y + h), y - m[3], 0.0});
        const double distance = std::sqrt(dx * dx + dy * dy);
        // best is still -1 on entry, so the first monitor is taken whatever its distance.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void Window_KeepOnScreen()
{
    const SharedRunnerBlock& block = Block();
    double x = Window_GetClientX();
    double y = Window_GetClientY();
    const double w = block.clientWidth;
    const double h = block.clientHeight;
    std::vector<double> monitors;
    const int32_t count = Monitor_ListRects(x, y, x + w, y + h, &monitors);
    if (count < 1 || Monitor_FindForRect(x, y, w, h, count, monitors, false) >= 0) return;
    // Cannot be -1: count is at least 1 and the list holds eight values for each record.
    const int32_t nearest = Monitor_FindForRect(x, y, w, h, count, monitors, true);
    const double* m = &monitors[static_cast<size_t>(nearest) * 8 + 4];
    // Each axis moves on its own, just far enough to bring the window inside the near edge. On a
    // monitor spanning 0 to 1920, an 800 wide window at 2500 goes to 1120, and one at -900 goes to
    // 0.
    if (m[0] > x + w)
        x = m[0];
    else if (x > m[2])
        x = m[2] - w;
    if (m[1] > y + h)
        y = m[1];
    else if (y > m[3])
        y = m[3] - h;
    Window_SetPosition(Real_TruncateToInt32(x), Real_TruncateToInt32(y));
    Window_SetSize(static_cast<int32_t>(block.clientWidth), static_cast<int32_t>(block.clientHeight));
    g_DisplayReset.sizeAlreadyApplied = true;
}
