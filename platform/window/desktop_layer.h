// The desktop's background layer, where a live wallpaper stands: on X11 a
// window of type _NET_WM_WINDOW_TYPE_DESKTOP kept below every other window.
// Xlib is opened the first time one is asked for (SDL's X11 driver already
// has it in the process); no other windowing system offers such a layer.
#pragma once

#include <cstdint>

#include "platform/window/game_window.h"

// Whether the windowing system has the layer: false on Wayland without
// X11 and on the offscreen and dummy drivers.
bool Desktop_HasBackgroundLayer();
// Makes a window that is not shown yet a window of the layer covering the
// area (desktop coordinates); once shown it goes below every other window.
// False, changing nothing, where there is no layer.
bool GameWindow_MakeBackground(GameWindow* window, const DisplayRect& area);
// After the window is shown: below every other window again.
void GameWindow_LowerBackground(GameWindow* window);
// Whether the visible windows above a window of the layer cover every part
// of it that lies on one of the monitors; false when nothing of it lies on
// a monitor, and for a window that is not of the layer. Windows that are
// not shown, and those the compositor shows partly transparent, hide nothing.
bool GameWindow_IsCovered(GameWindow* window, const DisplayRect* monitors, int32_t count);
// The pointer's desktop position and the buttons held: bit 0 left, 1 middle,
// 2 right, 3 and 4 the side buttons.
uint32_t Desktop_GetPointer(int32_t* x, int32_t* y);
