// The game window over SDL, and the desktop facts the runner sizes it from.
//
// A window is made hidden: the runner shows it once the first frame is ready.
// Sizes are client sizes in pixels unless said otherwise.
#pragma once

#include <cstdint>

struct GameWindow;

// Centre the window on the primary display.
constexpr int32_t GAME_WINDOW_CENTRED = INT32_MIN;

struct GameWindowSpec {
    int32_t x = GAME_WINDOW_CENTRED;  // outer position
    int32_t y = GAME_WINDOW_CENTRED;
    int32_t width = 640;
    int32_t height = 480;
    bool resizable = false;
    bool borderless = false;
    bool graphics = true;  // the render device will draw on it
    const char* title = "";
};

// Starts SDL's video when needed. Null on failure, with GameWindow_LastError.
GameWindow* GameWindow_Create(const GameWindowSpec& spec);
const char* GameWindow_LastError();
void GameWindow_Destroy(GameWindow* window);

void GameWindow_Show(GameWindow* window);
bool GameWindow_IsShown(const GameWindow* window);
void GameWindow_Raise(GameWindow* window);
void GameWindow_SetTitle(GameWindow* window, const char* title);
void GameWindow_GetClientSize(const GameWindow* window, int32_t* width, int32_t* height);
// Keeps the top-left corner where it is.
void GameWindow_SetClientSize(GameWindow* window, int32_t width, int32_t height);
void GameWindow_GetPosition(const GameWindow* window, int32_t* x, int32_t* y);
void GameWindow_SetPosition(GameWindow* window, int32_t x, int32_t y);
// The frame's thickness on each side; zeros where the system does not say.
void GameWindow_GetBorders(const GameWindow* window, int32_t* top, int32_t* left, int32_t* bottom, int32_t* right);
void GameWindow_SetBordered(GameWindow* window, bool bordered);
void GameWindow_SetResizable(GameWindow* window, bool resizable);
// Limits of the client size; 0 or less for none. They leave the window's
// present size as it is: the window is held to them from its next sizing,
// by the game (GameWindow_SetClientSize) or by the player (after a resize,
// GameWindow_HoldSizeLimits).
void GameWindow_SetSizeLimits(GameWindow* window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                              int32_t maxHeight);
// Holds the window to its limits now, resizing it when they leave it out.
void GameWindow_HoldSizeLimits(GameWindow* window);
void GameWindow_Minimise(GameWindow* window);
void GameWindow_Restore(GameWindow* window);
// Desktop-sized fullscreen on the window's display, or back; false when refused.
bool GameWindow_SetFullscreen(GameWindow* window, bool fullscreen);
bool GameWindow_HasInputFocus(const GameWindow* window);
void GameWindow_FocusInput(GameWindow* window);
// Holds the mouse for the window while buttons are down outside it.
void GameWindow_CaptureMouse(GameWindow* window, bool capture);
// The id events carry, to tell the game window's events from others'.
uint32_t GameWindow_Id(const GameWindow* window);
// An opaque pointer that names the window to code outside the runner.
void* GameWindow_NativeHandle(GameWindow* window);
int32_t GameWindow_DisplayIndex(const GameWindow* window);

// The desktop queries start SDL's video when it is not running yet.
struct DisplayRect {
    int32_t left, top, right, bottom;
};
int32_t Desktop_GetDisplayCount();
// Whether windows reach a person's screen: false on the offscreen and dummy
// drivers (tests, servers), where nobody could answer a dialog.
bool Desktop_HasScreen();
// False when the display does not exist or video is not running.
bool Desktop_GetDisplayRect(int32_t display, DisplayRect* rect);
// SDL's offscreen driver has one fixed 1024 x 768 display, too narrow for
// some games' windows. A headless driver may give that display another
// size; a real desktop is never changed. 0 x 0 goes back to SDL's size.
void Desktop_SetOffscreenDisplaySize(int32_t width, int32_t height);
// The display with the desktop's origin, else 0.
int32_t Desktop_GetPrimaryDisplay();
// Refresh rate of the display's current mode in Hz; 0 when unknown.
int32_t Desktop_GetRefreshRate(int32_t display);
// The display's pixels per inch across and down; false when the system does not say.
bool Desktop_GetDisplayDpi(int32_t display, float* horizontal, float* vertical);
void Desktop_ShowCursor(bool show);
// The pointer's shapes the runner picks from.
enum CursorShape : int32_t {
    CURSOR_SHAPE_ARROW = 0,
    CURSOR_SHAPE_NONE = 1,
    CURSOR_SHAPE_CROSS = 2,
    CURSOR_SHAPE_IBEAM = 3,
    CURSOR_SHAPE_SIZE_NESW = 4,
    CURSOR_SHAPE_SIZE_NS = 5,
    CURSOR_SHAPE_SIZE_NWSE = 6,
    CURSOR_SHAPE_SIZE_WE = 7,
    CURSOR_SHAPE_UP_ARROW = 8,
    CURSOR_SHAPE_WAIT = 9,
    CURSOR_SHAPE_HAND = 10,
    CURSOR_SHAPE_NO = 11,
    CURSOR_SHAPE_APP_STARTING = 12,
    CURSOR_SHAPE_HELP = 13,
    CURSOR_SHAPE_SIZE_ALL = 14,
    CURSOR_SHAPE_HIDDEN = 15,
    CURSOR_SHAPE_COUNT = 16,
};
// Shows the shape (or hides the pointer for the two shapes that are none).
void Desktop_SetCursorShape(int32_t shape);
// Moves the pointer to a point of the window's client area.
void GameWindow_WarpMouse(GameWindow* window, int32_t x, int32_t y);
void Desktop_GetMousePosition(int32_t* x, int32_t* y);
void Desktop_SetMousePosition(int32_t x, int32_t y);
