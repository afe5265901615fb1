// The window routines game code reaches through the window and display
// built-ins, and that the display-mode code shares: caption, colour (see
// runner/window_base/window_record.h), fullscreen and border switching, size,
// position and the monitors.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/window_base/window_record.h"

bool Window_IsFullscreen();
bool Window_GetBorderless();
void Window_SetBorderless(bool borderless);
// The client area's size: Window_GetClientWidth and Window_GetClientHeight
// in runner/window_base/window_record.h.
int32_t Window_GetClientX();
int32_t Window_GetClientY();

// The caption is also the title of the runner's dialogs; null stores "".
void Window_SetCaption(const char* text);
const char* Window_GetCaption();

// The cursor: runner/window_base/window_cursor.h.

void Window_SetFullscreen(bool fullscreen);
void Window_SetShowBorder(bool show);
bool Window_GetShowBorder();
// Where the client area's top-left lands.
void Window_SetPosition(int32_t x, int32_t y);
void Window_SetSize(int32_t width, int32_t height);
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
void Window_Centre();
// Moves a window that overlaps no monitor into the nearest one.
void Window_KeepOnScreen();
// The shared block's minimum and maximum client sizes (0 or -1: none) made
// the limits the player can size the window to.
void Window_ApplySizeLimits();

// One record of 8 values per monitor: the part of the rectangle on it (zeros
// when they do not overlap), then the monitor's left, top, right, bottom.
int32_t Monitor_ListRects(double x1, double y1, double x2, double y2, std::vector<double>* out);
// The monitor overlapping the rectangle most (the first on ties); when none
// does, with `nearest` the closest one, else -1. -1 when count < 1.
int32_t Monitor_FindForRect(double x, double y, double w, double h, int32_t count, const std::vector<double>& list,
                            bool nearest);
