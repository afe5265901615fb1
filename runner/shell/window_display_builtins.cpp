/*
 * Turns window_* and display_* script calls into calls on the window, display, input and
 * presentation code. A handler reads its arguments through the Arg_Get helpers, calls the routine
 * that does the work or sets a shared field, and writes any answer into result. Nothing is kept
 * here between calls: the state sits in g_Present, g_DisplayReset, g_SleepMargin, the shared
 * window block and the window code. A table pairs script names with handlers, and the lookup at
 * the end searches it for the graphics table.
 */
#include "runner/shell/window_display_builtins.h"

#include <cstring>
#include <vector>

#include "platform/window/game_window.h"
#include "runner/core/timing.h"
#include "runner/core/value.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/gr_display.h"
#include "runner/gfx/gr_display_reset.h"
#include "runner/gfx/gr_present.h"
#include "runner/input/io_state.h"
#include "runner/room/view_regions.h"
#include "runner/script/argument_getters.h"
#include "runner/shell/window.h"
#include "runner/shell/window_routines.h"
#include "runner/shell/window_shared_block.h"

namespace {

// Script numbers are doubles, and a double holds every 32-bit integer exactly, so the integer
// getters below lose nothing by passing through here.
void ReturnReal(RValue& result, double value) { RValue_InitReal(&result, value); }

// Stamps out a handler that ignores its arguments and returns one expression as a real. The
// expression is pasted into the body, so it is evaluated anew on each call, not when the table is
// built. Yes-or-no getters spell out 1.0 or 0.0 to stay reals.
#define WINDOW_GETTER(name, expression) \
    void name(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { ReturnReal(result, (expression)); }

// The frequency getter asks for the display the window is on and falls back to the primary display
// while g_WindowHandle is null, so it can be called before the window exists. Orientation and
// visibility are fixed answers, and F_WindowGetNothing serves three table rows whose setters do
// nothing. The raw mouse getters read device 0.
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
WINDOW_GETTER(F_WindowMouseGetX, Input_GetRawMouseX(0))
WINDOW_GETTER(F_WindowMouseGetY, Input_GetRawMouseY(0))
WINDOW_GETTER(F_WindowMouseGetDeltaX, IO_GetMouseDeltaX())
WINDOW_GETTER(F_WindowMouseGetDeltaY, IO_GetMouseDeltaY())
WINDOW_GETTER(F_WindowViewsMouseGetX, Window_GetDeviceMouseX(0))
WINDOW_GETTER(F_WindowViewsMouseGetY, Window_GetDeviceMouseY(0))

#undef WINDOW_GETTER

void F_WindowNothing(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}

// Unlike the setters around it, which leave result untouched, this one answers 0; its argument is
// not read.
void F_DisplaySetUiVisibility(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { ReturnReal(result, 0.0); }

void F_DisplayMouseSet(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    GR_Display_SetMouse(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

// Declared with one argument; the vsync option comes from a second one when
// it is given and is left as it is otherwise.
void F_DisplayReset(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Only the low byte of the level is kept: 8 stays 8, while 256 becomes 0 and -1 becomes 255.
    GR_Display_SetAntialias(Arg_GetInt32(args, 0) & 0xFF);
    // The count must be tested first, since args holds no second value when the script passed one
    // argument.
    if (argc >= 2) GR_Display_SetVsync(Arg_GetBool(args, 1));
    // Nothing is reset inside this call. The countdown is armed after both settings are stored,
    // and the presentation side acts on it later, so the script goes on running with the old
    // display state until then.
    g_DisplayReset.countdown = 1;
}

void F_DisplaySetSleepMargin(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    g_SleepMargin = Arg_GetInt32(args, 0);
}

void F_DisplaySetTimingMethod(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t method = Arg_GetInt32(args, 0);
    // A number outside the range is dropped silently and the method in force stays. The test
    // relies on TIMING_SLEEP being the lowest method and TIMING_SYSTEM the highest, so a method
    // added outside those two would be refused here.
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

void F_WindowGetCaption(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitString(&result, Window_GetCaption());
}

void F_WindowSetCursor(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { Window_SetCursor(Arg_GetInt32(args, 0)); }

// The alpha byte of the argument does not survive: 0x80123456 is stored as 0xFF123456, and
// window_get_colour masks the top byte off and answers 0x123456.
void F_WindowSetColour(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { Window_SetColour(Arg_GetUInt32(args, 0)); }

void F_WindowEnableBorderless(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Window_SetBorderless(Arg_GetBool(args, 0));
}

// The limits apply the next time the window is sized; -1 or 0 means none.
void F_WindowSetMinWidth(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The four limits go into the shared block rather than a variable here because a relaunched
    // process can inherit that block. Storing one does not resize the window.
    SharedRunnerBlock_Get()->minWidth = Arg_GetInt32(args, 0);
}
void F_WindowSetMaxWidth(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    SharedRunnerBlock_Get()->maxWidth = Arg_GetInt32(args, 0);
}
void F_WindowSetMinHeight(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    SharedRunnerBlock_Get()->minHeight = Arg_GetInt32(args, 0);
}
void F_WindowSetMaxHeight(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    SharedRunnerBlock_Get()->maxHeight = Arg_GetInt32(args, 0);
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
    const int32_t count = Monitor_ListRects(Arg_GetReal(args, 0), Arg_GetReal(args, 1), Arg_GetReal(args, 2),
                                            Arg_GetReal(args, 3), &rects);
    // count is a number of rectangles, while the vector is flat with eight reals to each, so two
    // rectangles return 16 reals.
    GfxBuiltin_ReturnReals(result, rects.data(), count * 8);
}

void F_WindowMouseSet(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Window_SetMousePosition(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

// Device 0's window position through one view. A view the latest frame did
// not place maps nothing; it answers the window position as it is, as the
// view-less mapping does without a room.
void WindowView_MouseThroughView(RValue& result, RValue* args, bool wantX)
{
    const int32_t wx = Input_GetRawMouseX(0);
    const int32_t wy = Input_GetRawMouseY(0);
    int32_t rx = wx;
    int32_t ry = wy;
    // The mapping yields both axes at once, so both are computed even though the caller wants one.
    // rx and ry must hold the window position beforehand: with the mouse at 100, 50 and a view
    // that was not placed, the answers are 100 and 50.
    View_WindowToRoom(Arg_GetInt32(args, 0), wx, wy, &rx, &ry);
    ReturnReal(result, wantX ? rx : ry);
}

void F_WindowViewMouseGetX(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    WindowView_MouseThroughView(result, args, true);
}

void F_WindowViewMouseGetY(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    WindowView_MouseThroughView(result, args, false);
}

void F_WindowMouseSetLocked(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Window_SetMouseLocked(Arg_GetBool(args, 0));
}

void F_WindowMouseGetLocked(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // Answers a true boolean value, where the fullscreen, border and borderless getters answer the
    // reals 1 and 0; moving it to the getter macro would change the type scripts see.
    RValue_InitBool(&result, Window_GetMouseLocked());
}

// The graphics table keeps the declared argument counts; these rows give
// only the handlers, in that table's order.
struct WindowDisplayRow {
    const char* name;
    BuiltinRoutine routine;
};

// Both spellings of colour share one handler. Names whose setting has no effect keep a row with
// F_WindowNothing, so the lookup still finds a handler for them. A new row also needs its entry in
// the graphics table, which holds the argument count.
constexpr WindowDisplayRow kWindowDisplayRows[] = {
    {"display_get_width", F_DisplayGetWidth},
    {"display_get_height", F_DisplayGetHeight},
    {"display_get_frequency", F_DisplayGetFrequency},
    {"display_get_orientation", F_DisplayGetOrientation},
    {"display_reset", F_DisplayReset},
    {"display_mouse_get_x", F_DisplayMouseGetX},
    {"display_mouse_get_y", F_DisplayMouseGetY},
    {"display_mouse_set", F_DisplayMouseSet},
    {"display_set_ui_visibility", F_DisplaySetUiVisibility},
    {"display_set_timing_method", F_DisplaySetTimingMethod},
    {"display_get_timing_method", F_DisplayGetTimingMethod},
    {"display_set_sleep_margin", F_DisplaySetSleepMargin},
    {"display_get_sleep_margin", F_DisplayGetSleepMargin},
    {"window_set_visible", F_WindowNothing},
    {"window_get_visible", F_WindowGetVisible},
    {"window_set_fullscreen", F_WindowSetFullscreen},
    {"window_get_fullscreen", F_WindowGetFullscreen},
    {"window_set_showicons", F_WindowNothing},
    {"window_get_showicons", F_WindowGetNothing},
    {"window_set_stayontop", F_WindowNothing},
    {"window_get_stayontop", F_WindowGetNothing},
    {"window_set_sizeable", F_WindowNothing},
    {"window_get_sizeable", F_WindowGetNothing},
    {"window_set_showborder", F_WindowSetShowBorder},
    {"window_get_showborder", F_WindowGetShowBorder},
    {"window_set_caption", F_WindowSetCaption},
    {"window_get_caption", F_WindowGetCaption},
    {"window_set_cursor", F_WindowSetCursor},
    {"window_get_cursor", F_WindowGetCursor},
    {"window_set_color", F_WindowSetColour},
    {"window_set_colour", F_WindowSetColour},
    {"window_get_color", F_WindowGetColour},
    {"window_get_colour", F_WindowGetColour},
    {"window_enable_borderless_fullscreen", F_WindowEnableBorderless},
    {"window_get_borderless_fullscreen", F_WindowGetBorderless},
    {"window_set_min_width", F_WindowSetMinWidth},
    {"window_set_max_width", F_WindowSetMaxWidth},
    {"window_set_min_height", F_WindowSetMinHeight},
    {"window_set_max_height", F_WindowSetMaxHeight},
    {"window_set_position", F_WindowSetPosition},
    {"window_set_size", F_WindowSetSize},
    {"window_set_rectangle", F_WindowSetRectangle},
    {"window_center", F_WindowCenter},
    {"window_default", F_WindowNothing},
    {"window_get_x", F_WindowGetX},
    {"window_get_y", F_WindowGetY},
    {"window_get_width", F_WindowGetWidth},
    {"window_get_height", F_WindowGetHeight},
    {"window_get_visible_rects", F_WindowGetVisibleRects},
    {"window_mouse_get_x", F_WindowMouseGetX},
    {"window_mouse_get_y", F_WindowMouseGetY},
    {"window_mouse_set", F_WindowMouseSet},
    {"window_mouse_set_locked", F_WindowMouseSetLocked},
    {"window_mouse_get_locked", F_WindowMouseGetLocked},
    {"window_mouse_get_delta_x", F_WindowMouseGetDeltaX},
    {"window_mouse_get_delta_y", F_WindowMouseGetDeltaY},
    {"window_view_mouse_get_x", F_WindowViewMouseGetX},
    {"window_view_mouse_get_y", F_WindowViewMouseGetY},
    {"window_view_mouse_set", F_WindowNothing},
    {"window_views_mouse_get_x", F_WindowViewsMouseGetX},
    {"window_views_mouse_get_y", F_WindowViewsMouseGetY},
    {"window_views_mouse_set", F_WindowNothing},
};

}  // namespace

// Compares the name with each row in turn, exactly and with case, and the first match wins.
// "window_set_color" finds F_WindowSetColour, "Window_Set_Color" finds nothing. The name must not
// be null, as strcmp reads it.
BuiltinRoutine Window_FindDisplayBuiltin(const char* name)
{
    for (const WindowDisplayRow& row : kWindowDisplayRows)
        if (std::strcmp(row.name, name) == 0) return row.routine;
    // A misspelt name ends here just like a row handled elsewhere, so the compiler will not catch
    // a mismatch between the two tables.
    return nullptr;
}
