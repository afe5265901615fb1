/*
 * Serves the script calls that read and change the display, the game window and the pointer. The
 * handlers keep no state here: setters convert the script arguments with the Arg_ getters, then
 * pass them to the window and display code or store them in g_Present, g_SleepMargin,
 * g_DisplayReset or the shared runner block. Simple getters are generated by WINDOW_GETTER and
 * answer a real, whatever type the value they read has. Setters with nothing to report leave
 * result untouched.
 */
#include "runner/window/window_display_builtins.h"

#include <cstring>
#include <vector>

#include "platform/window/game_window.h"
#include "runner/core/timing.h"
#include "runner/core/value/value.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/gr_display.h"
#include "runner/gfx/gr_display_reset.h"
#include "runner/gfx/gr_present.h"
#include "runner/script/argument_getters.h"
#include "runner/window/window_routines.h"
#include "runner/window_base/window_cursor.h"
#include "runner/window_base/window_record.h"
#include "runner/window_base/window_shared_block.h"

namespace {

void ReturnReal(RValue& result, double value) { RValue_InitReal(&result, value); }

// The expression is pasted into the handler's body, so it is evaluated again at each call. Only
// result has a name there, which means an expression can use globals and functions but not the
// script's arguments.
#define WINDOW_GETTER(name, expression) \
    void name(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { ReturnReal(result, (expression)); }

}  // namespace

// Rows with a literal answer the same number whatever state the window is in. The frequency row
// has to choose a display first: the one the window is on, or the primary display while
// g_WindowHandle is null.
WINDOW_GETTER(F_DisplayGetWidth, GR_Display_GetWidth())
WINDOW_GETTER(F_DisplayGetHeight, GR_Display_GetHeight())
WINDOW_GETTER(F_DisplayGetFrequency,
              Desktop_GetRefreshRate(g_WindowHandle != nullptr ? GameWindow_DisplayIndex(g_WindowHandle)
                                                               : Desktop_GetPrimaryDisplay()))
WINDOW_GETTER(F_DisplayGetOrientation, 0.0)
WINDOW_GETTER(F_DisplayMouseGetX, GR_Display_GetMouseX())
WINDOW_GETTER(F_DisplayMouseGetY, GR_Display_GetMouseY())
WINDOW_GETTER(F_DisplayGetSleepMargin, g_SleepMargin.load())
WINDOW_GETTER(F_DisplayGetTimingMethod, g_Present.timingMethod)
WINDOW_GETTER(F_WindowGetVisible, 1.0)
WINDOW_GETTER(F_WindowGetFullscreen, Window_IsFullscreen() ? 1.0 : 0.0)
WINDOW_GETTER(F_WindowGetNothing, 0.0)
WINDOW_GETTER(F_WindowGetShowBorder, Window_GetShowBorder() ? 1.0 : 0.0)
WINDOW_GETTER(F_WindowGetCursor, Window_GetCursor())
WINDOW_GETTER(F_WindowGetColour, Window_GetColour())
WINDOW_GETTER(F_WindowGetBorderless, Window_GetBorderless() ? 1.0 : 0.0)
WINDOW_GETTER(F_WindowGetX, Window_GetClientX())
WINDOW_GETTER(F_WindowGetY, Window_GetClientY())
WINDOW_GETTER(F_WindowGetWidth, Window_GetClientWidth())
WINDOW_GETTER(F_WindowGetHeight, Window_GetClientHeight())

#undef WINDOW_GETTER

void F_WindowNothing(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}

// The argument is not read; the answer is 0 for any value passed.
void F_DisplaySetUiVisibility(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { ReturnReal(result, 0.0); }

void F_DisplayMouseSet(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    GR_Display_SetMouse(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

// Declared with one argument; the vsync option comes from a second one when
// it is given and is left as it is otherwise.
void F_DisplayReset(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Only the low byte counts: 260 is passed on as 4, and 256 as 0.
    GR_Display_SetAntialias(Arg_GetInt32(args, 0) & 0xFF);
    if (argc >= 2) GR_Display_SetVsync(Arg_GetBool(args, 1));
    // Nothing is reset inside this call. It only arms the countdown, after the antialias and vsync
    // settings have been handed over.
    g_DisplayReset.countdown = 1;
}

void F_DisplaySetSleepMargin(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // g_SleepMargin is read elsewhere through load(), so this plain assignment is an atomic store.
    g_SleepMargin = Arg_GetInt32(args, 0);
}

void F_DisplaySetTimingMethod(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t method = Arg_GetInt32(args, 0);
    // Both ends of the range are accepted. A number outside it is ignored without an error, and
    // the method in use stays.
    if (method >= TIMING_SLEEP && method <= TIMING_SYSTEM) g_Present.timingMethod = method;
}

void F_WindowSetFullscreen(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Window_SetFullscreen(Arg_GetBool(args, 0));
}

void F_WindowSetShowBorder(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Window_SetShowBorder(Arg_GetBool(args, 0));
}

void F_WindowSetCaption(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Window_SetCaption(Arg_GetString(args, 0));
}

// Takes the same path as F_WindowSetCaption without wrapping the text in an RValue.
void GR_Window_SetCaptionFast(const char* text) { Window_SetCaption(text); }

void F_WindowGetCaption(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitString(&result, Window_GetCaption());
}

void F_WindowSetCursor(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Window_SetCursor(Arg_GetInt32(args, 0));
}

void F_WindowSetColour(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Read as unsigned, unlike the sizes and positions, so a colour with its top bit set stays a
    // positive number.
    Window_SetColour(Arg_GetUInt32(args, 0));
}

void F_WindowEnableBorderless(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Window_SetBorderless(Arg_GetBool(args, 0));
}

// The limits apply the next time the window is sized; -1 or 0 means none.
void F_WindowSetMinWidth(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Stored before the call because Window_ApplySizeLimits takes no arguments. Living in the
    // shared block, the limit also survives a handover to another game: Window_Create applies the
    // limits again when one of the four is above 0.
    SharedRunnerBlock_Get()->minWidth = Arg_GetInt32(args, 0);
    Window_ApplySizeLimits();
}
void F_WindowSetMaxWidth(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    SharedRunnerBlock_Get()->maxWidth = Arg_GetInt32(args, 0);
    Window_ApplySizeLimits();
}
void F_WindowSetMinHeight(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    SharedRunnerBlock_Get()->minHeight = Arg_GetInt32(args, 0);
    Window_ApplySizeLimits();
}
void F_WindowSetMaxHeight(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    SharedRunnerBlock_Get()->maxHeight = Arg_GetInt32(args, 0);
    Window_ApplySizeLimits();
}

void F_WindowSetPosition(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Window_SetPosition(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

void F_WindowSetSize(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Window_SetSize(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

void F_WindowSetRectangle(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Window_SetRectangle(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3));
}

void F_WindowCenter(RValue&, CInstance*, CInstance*, int32_t, RValue*) { Window_Centre(); }

void F_WindowGetVisibleRects(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    std::vector<double> rects;
    // The return value counts rectangles, while the vector receives reals, eight for each
    // rectangle. Two rectangles therefore give 2 * 8 = 16 numbers to return, and the factor must
    // stay in step with what Monitor_ListRects appends.
    const int32_t count = Monitor_ListRects(Arg_GetReal(args, 0), Arg_GetReal(args, 1), Arg_GetReal(args, 2),
                                            Arg_GetReal(args, 3), &rects);
    GfxBuiltin_ReturnReals(result, rects.data(), count * 8);
}

void F_WindowMouseSet(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Window_SetMousePosition(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

void F_WindowMouseSetLocked(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Window_SetMouseLocked(Arg_GetBool(args, 0));
}

void F_WindowMouseGetLocked(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // Answers a bool, where the yes-or-no getters made by WINDOW_GETTER answer 1.0 or 0.0.
    RValue_InitBool(&result, Window_GetMouseLocked());
}
