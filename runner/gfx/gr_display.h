// Display facts and settings the window and display built-ins read and set.
#pragma once

#include <cstdint>

int32_t GR_Display_GetWidth();
int32_t GR_Display_GetHeight();
// The shared block's largest back-buffer size.
int32_t GR_Display_GetMaxWidth();
int32_t GR_Display_GetMaxHeight();
// The monitor the game window is on (the primary one without a window).
void GR_Display_GetMonitorSize(int32_t* width, int32_t* height);
int32_t GR_Display_GetMouseX();
int32_t GR_Display_GetMouseY();
// Moves the desktop cursor, only while the window is active.
void GR_Display_SetMouse(int32_t x, int32_t y);
// 0 unless the level is one the device supports.
void GR_Display_SetAntialias(int32_t level);
void GR_Display_SetVsync(bool on);
// Called before system dialogs, crash reports and some shut-down paths; does nothing.
void GR_EmptyHook();

// Bits 2, 4, 8 and 16 for the multisample levels the graphics device supports
// for both its colour and its depth-stencil format.
uint32_t Graphics_GetMultisampleMask();
