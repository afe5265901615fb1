// The window_* and display_* built-ins (the mouse ones:
// runner/input/window_mouse_builtins.h). Their rows belong to the graphics
// group of the built-in registry (runner/bindings/builtins_graphic.cpp).
#pragma once

#include "runner/core/routines.h"

// The caption set by compiled code directly, as window_set_caption does.
void GR_Window_SetCaptionFast(const char* text);

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_DisplayGetWidth(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DisplayGetHeight(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Follows the window: once it stands on another display, the next call answers that display's
// refresh rate.
void F_DisplayGetFrequency(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// A fixed 0; no display is asked.
void F_DisplayGetOrientation(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The first argument sets the antialias level; vsync changes only when a second is given, so a
// call with one argument keeps the current vsync setting.
void F_DisplayReset(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DisplayMouseGetX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DisplayMouseGetY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Goes through the display code, like the two getters above, while F_WindowMouseSet goes through
// the window code.
void F_DisplayMouseSet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DisplaySetUiVisibility(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// An unknown method is dropped silently, so reading F_DisplayGetTimingMethod afterwards is how a
// caller learns whether the change was taken.
void F_DisplaySetTimingMethod(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DisplayGetTimingMethod(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DisplaySetSleepMargin(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DisplayGetSleepMargin(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Does nothing and leaves result as it was, unlike F_WindowGetNothing, which writes a real 0. A
// row whose script expects a number needs the latter.
void F_WindowNothing(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// A constant 1 that does not consult the window.
void F_WindowGetVisible(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowSetFullscreen(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowGetFullscreen(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowGetNothing(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowSetShowBorder(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowGetShowBorder(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// A caption set before the window is made is kept: Window_Create falls back to the game's display
// name only when the caption is null or empty.
void F_WindowSetCaption(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowGetCaption(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowSetCursor(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowGetCursor(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowSetColour(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowGetColour(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Takes a bool, true for no border; F_WindowSetShowBorder has the opposite sense and a separate
// window routine.
void F_WindowEnableBorderless(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowGetBorderless(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// This and the next three each replace one limit and then have the whole set applied, so they can
// be called in any order and the other three limits keep their values.
void F_WindowSetMinWidth(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowSetMaxWidth(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowSetMinHeight(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowSetMaxHeight(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowSetPosition(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowSetSize(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Passes four whole numbers to the window code in a single call, in place of a separate position
// call and size call.
void F_WindowSetRectangle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowCenter(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Position and size here are those of the client area, without the frame. For a client 640 wide
// with borders of 8 on the left and right, the width getter answers 640, not 656.
void F_WindowGetX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowGetY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowGetWidth(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowGetHeight(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Reads four reals from args, so the caller must supply all four; the answer is a flat run of
// reals, not one value per rectangle.
void F_WindowGetVisibleRects(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowMouseSet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WindowMouseSetLocked(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Reads back the state that F_WindowMouseSetLocked changes, through the window code's own getter.
void F_WindowMouseGetLocked(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
