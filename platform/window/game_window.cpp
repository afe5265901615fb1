/*
 * Wraps an SDL window in a GameWindow handle and answers questions about displays, the cursor and
 * the mouse. GameWindow_Create starts video and makes the handle; GameWindow_Destroy and
 * GameWindow_Sdl accept a null one, while the other functions that read its fields need a live
 * one. Size limits are kept in the handle and reach SDL in two forms, widened to the present size
 * when set and exact at the next sizing. Queries for a display's count, bounds, rate and density
 * start video themselves, whereas the cursor functions do nothing until it runs.
 */
#include "platform/window/game_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/graphics/render_window.h"
#include "platform/window/desktop_layer.h"
#include "platform/window/game_window_sdl.h"

struct GameWindow {
    // Owned by the handle: GameWindow_Destroy destroys it together with the struct.
    SDL_Window* sdl;
    // The client-size limits asked for (0 or less: none): held to at the
    // window's next sizing, not at once.
    int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

namespace {

// A copy, because later SDL calls may overwrite SDL's own message. Success does not clear it, and
// a display query that fails to start video writes it too, so read it right after
// GameWindow_Create returned null.
std::string s_lastError;

bool StartVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    s_lastError = SDL_GetError();
    return false;
}

}  // namespace

GameWindow* GameWindow_Create(const GameWindowSpec& spec)
{
    if (!StartVideo()) return nullptr;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (spec.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (spec.borderless) flags |= SDL_WINDOW_BORDERLESS;
    // These flags have to be part of the SDL_CreateWindow call, so they are fetched before it.
    if (spec.graphics) flags |= RenderWindow_PrepareFlags();
    // Each axis is centred on its own: x 100 with y left at GAME_WINDOW_CENTRED puts the window at
    // column 100, centred vertically.
    const int x = spec.x == GAME_WINDOW_CENTRED ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : spec.x;
    const int y = spec.y == GAME_WINDOW_CENTRED ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : spec.y;
    SDL_Window* sdl = SDL_CreateWindow(spec.title != nullptr ? spec.title : "", x, y, spec.width, spec.height, flags);
    if (sdl == nullptr) {
        s_lastError = SDL_GetError();
        return nullptr;
    }
    return new GameWindow{sdl};
}

// Points into s_lastError, so the text must be copied if it has to outlast the next stored error.
const char* GameWindow_LastError() { return s_lastError.c_str(); }

void GameWindow_Destroy(GameWindow* window)
{
    if (window == nullptr) return;
    SDL_DestroyWindow(window->sdl);
    delete window;
}

SDL_Window* GameWindow_Sdl(GameWindow* window) { return window != nullptr ? window->sdl : nullptr; }

void GameWindow_Show(GameWindow* window)
{
    SDL_ShowWindow(window->sdl);
    // A wallpaper's window goes back below the others once it is mapped.
    GameWindow_LowerBackground(window);
}

bool GameWindow_IsShown(const GameWindow* window) { return (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) != 0; }

void GameWindow_Raise(GameWindow* window) { SDL_RaiseWindow(window->sdl); }

void GameWindow_SetTitle(GameWindow* window, const char* title)
{
    SDL_SetWindowTitle(window->sdl, title != nullptr ? title : "");
}

void GameWindow_GetClientSize(const GameWindow* window, int32_t* width, int32_t* height)
{
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window->sdl, &w, &h);
    *width = w;
    *height = h;
}

void GameWindow_SetClientSize(GameWindow* window, int32_t width, int32_t height)
{
    // GameWindow_SetSizeLimits may have left widened limits with SDL, so the exact ones go in
    // first and SDL clamps the new size to them. With a window 800 wide and a minimum of 1000,
    // asking for 900 gives 1000; without this step it would give 900.
    GameWindow_HoldSizeLimits(window);
    SDL_SetWindowSize(window->sdl, width, height);
}

void GameWindow_GetPosition(const GameWindow* window, int32_t* x, int32_t* y)
{
    int wx = 0;
    int wy = 0;
    SDL_GetWindowPosition(window->sdl, &wx, &wy);
    *x = wx;
    *y = wy;
}

void GameWindow_SetPosition(GameWindow* window, int32_t x, int32_t y) { SDL_SetWindowPosition(window->sdl, x, y); }

void GameWindow_GetBorders(const GameWindow* window, int32_t* top, int32_t* left, int32_t* bottom, int32_t* right)
{
    int t = 0;
    int l = 0;
    int b = 0;
    int r = 0;
    if (SDL_GetWindowBordersSize(window->sdl, &t, &l, &b, &r) != 0) t = l = b = r = 0;
    *top = t;
    *left = l;
    *bottom = b;
    *right = r;
}

void GameWindow_SetBordered(GameWindow* window, bool bordered)
{
    SDL_SetWindowBordered(window->sdl, bordered ? SDL_TRUE : SDL_FALSE);
}

void GameWindow_SetResizable(GameWindow* window, bool resizable)
{
    SDL_SetWindowResizable(window->sdl, resizable ? SDL_TRUE : SDL_FALSE);
}

namespace {

// SDL takes only positive limits and refuses a minimum above the maximum it
// holds: "none" is 1 or a size no display has, and the maximum is lifted
// while the minimum changes. SDL resizes a window its limits leave out at
// once.
void ApplySizeLimits(GameWindow* window, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    constexpr int kNoMaximum = 1 << 24;
    const int minW = minWidth > 0 ? minWidth : 1;
    const int minH = minHeight > 0 ? minHeight : 1;
    // A maximum below the minimum gives way to it: minimum 800 and maximum 600 make both 800.
    const int maxW = maxWidth > 0 ? std::max(maxWidth, minW) : kNoMaximum;
    const int maxH = maxHeight > 0 ? std::max(maxHeight, minH) : kNoMaximum;
    // If SDL still held a maximum of 600, a new minimum of 800 would be refused; the final maximum
    // therefore goes in last.
    SDL_SetWindowMaximumSize(window->sdl, kNoMaximum, kNoMaximum);
    SDL_SetWindowMinimumSize(window->sdl, minW, minH);
    SDL_SetWindowMaximumSize(window->sdl, maxW, maxH);
}

}  // namespace

void GameWindow_SetSizeLimits(GameWindow* window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                              int32_t maxHeight)
{
    // Stored as asked for, not widened, because GameWindow_HoldSizeLimits later applies these
    // values.
    window->minWidth = minWidth;
    window->minHeight = minHeight;
    window->maxWidth = maxWidth;
    window->maxHeight = maxHeight;
    // Until the next sizing the limits take in the size the window has, so
    // that setting them does not resize it.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window->sdl, &width, &height);
    // For a window 800 wide, a minimum of 1000 is passed on as 800, and a maximum of 640 also as
    // 800. A limit of 0 or less goes through unchanged, so that ApplySizeLimits still reads it as
    // none.
    const auto widenMin = [](int32_t limit, int size) { return limit > 0 ? std::min<int>(limit, size) : limit; };
    const auto widenMax = [](int32_t limit, int size) { return limit > 0 ? std::max<int>(limit, size) : limit; };
    ApplySizeLimits(window, widenMin(minWidth, width), widenMin(minHeight, height), widenMax(maxWidth, width),
                    widenMax(maxHeight, height));
}

// Replaces any widened limits in SDL with the stored ones. Repeating it with unchanged limits
// gives the same result.
void GameWindow_HoldSizeLimits(GameWindow* window)
{
    ApplySizeLimits(window, window->minWidth, window->minHeight, window->maxWidth, window->maxHeight);
}

void GameWindow_Minimise(GameWindow* window) { SDL_MinimizeWindow(window->sdl); }
void GameWindow_Restore(GameWindow* window) { SDL_RestoreWindow(window->sdl); }

bool GameWindow_SetFullscreen(GameWindow* window, bool fullscreen)
{
    // The desktop variant keeps the display's current mode instead of switching resolution; flags
    // of 0 return to a window.
    return SDL_SetWindowFullscreen(window->sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool GameWindow_HasInputFocus(const GameWindow* window)
{
    const Uint32 flags = SDL_GetWindowFlags(window->sdl);
    if ((flags & SDL_WINDOW_INPUT_FOCUS) != 0) return true;
    // A video driver with no desktop never hands focus to any window; the
    // window it shows is the one the player has, or pads would never be read
    // and a game that pauses when inactive would never run.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool noDesktop =
        driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    // Even without a desktop, a hidden or minimised window does not count as focused.
    return noDesktop && (flags & SDL_WINDOW_SHOWN) != 0 && (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

void GameWindow_FocusInput(GameWindow* window) { SDL_SetWindowInputFocus(window->sdl); }

// SDL's capture call takes no window, so the handle goes unused.
void GameWindow_CaptureMouse(GameWindow*, bool capture) { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

uint32_t GameWindow_Id(const GameWindow* window) { return SDL_GetWindowID(window->sdl); }

// This is the SDL_Window pointer, not an X11 or other system handle; the receiver has to go
// through SDL with it.
void* GameWindow_NativeHandle(GameWindow* window) { return window->sdl; }

int32_t GameWindow_DisplayIndex(const GameWindow* window)
{
    const int index = SDL_GetWindowDisplayIndex(window->sdl);
    // SDL reports failure as a negative number. Display 0 stands in, so the result can be used as
    // an index.
    return index >= 0 ? index : 0;
}

int32_t Desktop_GetDisplayCount()
{
    if (!StartVideo()) return 0;
    const int count = SDL_GetNumVideoDisplays();
    return count > 0 ? count : 0;
}

namespace {
// The two are either both positive or both 0, so a test of the width alone tells whether a size
// was set.
int32_t s_offscreenDisplayWidth = 0;
int32_t s_offscreenDisplayHeight = 0;
}  // namespace

void Desktop_SetOffscreenDisplaySize(int32_t width, int32_t height)
{
    // One bad dimension discards both: 1920 x 0 is stored as 0 x 0, which returns to SDL's own
    // size.
    s_offscreenDisplayWidth = width > 0 && height > 0 ? width : 0;
    s_offscreenDisplayHeight = width > 0 && height > 0 ? height : 0;
}

bool Desktop_GetDisplayRect(int32_t display, DisplayRect* rect)
{
    SDL_Rect bounds;
    if (!StartVideo() || SDL_GetDisplayBounds(display, &bounds) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // Replaces the size but keeps the origin. With 1920 x 1080 set and the origin at 0,0, the
    // rectangle runs to 1920,1080, its right and bottom edges being exclusive.
    if (s_offscreenDisplayWidth > 0 && driver != nullptr && std::strcmp(driver, "offscreen") == 0) {
        bounds.w = s_offscreenDisplayWidth;
        bounds.h = s_offscreenDisplayHeight;
    }
    *rect = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    return true;
}

bool Desktop_HasScreen()
{
    // Asks without starting video. Before it runs, the SDL_VIDEODRIVER environment variable shows
    // which driver was requested; with neither to go by, a real screen is assumed.
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver == nullptr) driver = std::getenv("SDL_VIDEODRIVER");
    if (driver == nullptr) return true;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

int32_t Desktop_GetPrimaryDisplay()
{
    const int32_t count = Desktop_GetDisplayCount();
    for (int32_t i = 0; i < count; ++i) {
        DisplayRect rect;
        // With display 0 at 1920,0 and display 1 at 0,0 this returns 1. The fallback of 0 is also
        // the answer when there are no displays, so it does not prove that one exists.
        if (Desktop_GetDisplayRect(i, &rect) && rect.left == 0 && rect.top == 0) return i;
    }
    return 0;
}

int32_t Desktop_GetRefreshRate(int32_t display)
{
    SDL_DisplayMode mode;
    // A 0 can also come from a successful query, since SDL uses it for an unspecified rate.
    if (!StartVideo() || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

bool Desktop_GetDisplayDpi(int32_t display, float* horizontal, float* vertical)
{
    float diagonal = 0.0f;
    float across = 0.0f;
    float down = 0.0f;
    if (!StartVideo() || SDL_GetDisplayDPI(display, &diagonal, &across, &down) != 0) return false;
    // Negated comparisons reject NaN as well as zero and negative values. The outputs stay
    // untouched when the result is false.
    if (!(across > 0.0f) || !(down > 0.0f)) return false;
    *horizontal = across;
    *vertical = down;
    return true;
}

void Desktop_ShowCursor(bool show)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void Desktop_SetCursorShape(int32_t shape)
{
    // The range check protects both arrays below, which are indexed by shape.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || shape < 0 || shape >= CURSOR_SHAPE_COUNT) return;
    if (shape == CURSOR_SHAPE_NONE || shape == CURSOR_SHAPE_HIDDEN) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // SDL has no help or up-arrow pointer: the arrow stands in for both.
    static constexpr SDL_SystemCursor kSystemCursors[CURSOR_SHAPE_COUNT] = {
        SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_IBEAM,
        SDL_SYSTEM_CURSOR_SIZENESW,  SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZENWSE,  SDL_SYSTEM_CURSOR_SIZEWE,
        SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_WAIT,   SDL_SYSTEM_CURSOR_HAND,      SDL_SYSTEM_CURSOR_NO,
        SDL_SYSTEM_CURSOR_WAITARROW, SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_SIZEALL,   SDL_SYSTEM_CURSOR_ARROW,
    };
    // Made once per shape and kept: SDL needs the cursor alive while it shows.
    static SDL_Cursor* s_cursors[CURSOR_SHAPE_COUNT] = {};
    // A failed creation leaves the slot null, so the next request for this shape tries again;
    // meanwhile the pointer keeps its previous look.
    if (s_cursors[shape] == nullptr) s_cursors[shape] = SDL_CreateSystemCursor(kSystemCursors[shape]);
    if (s_cursors[shape] != nullptr) SDL_SetCursor(s_cursors[shape]);
    // Needed after one of the two hiding shapes, which switched the pointer off; setting a cursor
    // does not switch it on again.
    SDL_ShowCursor(SDL_ENABLE);
}

void GameWindow_WarpMouse(GameWindow* window, int32_t x, int32_t y) { SDL_WarpMouseInWindow(window->sdl, x, y); }

void Desktop_GetMousePosition(int32_t* x, int32_t* y)
{
    int mx = 0;
    int my = 0;
    // Gives desktop coordinates, whichever window the pointer is over.
    SDL_GetGlobalMouseState(&mx, &my);
    *x = mx;
    *y = my;
}

void Desktop_SetMousePosition(int32_t x, int32_t y) { SDL_WarpMouseGlobal(x, y); }
