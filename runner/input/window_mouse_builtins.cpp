// The window_mouse_* and window_view(s)_mouse_* built-ins: the mouse of
// device 0 as the window and the views see it.
#include "runner/input/window_mouse_builtins.h"

#include "runner/core/value/value.h"
#include "runner/input/io_state.h"
#include "runner/room/camera/view_regions.h"
#include "runner/script/argument_getters.h"

namespace {

void ReturnMouseReal(RValue& result, double value) { RValue_InitReal(&result, value); }

#define MOUSE_GETTER(name, expression) \
    void name(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { ReturnMouseReal(result, (expression)); }

}  // namespace

MOUSE_GETTER(F_WindowMouseGetX, Input_GetRawMouseX(0))
MOUSE_GETTER(F_WindowMouseGetY, Input_GetRawMouseY(0))
MOUSE_GETTER(F_WindowMouseGetDeltaX, IO_GetMouseDeltaX())
MOUSE_GETTER(F_WindowMouseGetDeltaY, IO_GetMouseDeltaY())
MOUSE_GETTER(F_WindowViewsMouseGetX, Window_GetDeviceMouseX(0))
MOUSE_GETTER(F_WindowViewsMouseGetY, Window_GetDeviceMouseY(0))

#undef MOUSE_GETTER

namespace {

// Device 0's window position through one view. A view the latest frame did
// not place maps nothing; it answers the window position as it is, as the
// view-less mapping does without a room.
void WindowView_MouseThroughView(RValue& result, RValue* args, bool wantX)
{
    const int32_t wx = Input_GetRawMouseX(0);
    const int32_t wy = Input_GetRawMouseY(0);
    int32_t rx = wx;
    int32_t ry = wy;
    View_WindowToRoom(Arg_GetInt32(args, 0), wx, wy, &rx, &ry);
    ReturnMouseReal(result, wantX ? rx : ry);
}

}  // namespace

void F_WindowViewMouseGetX(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    WindowView_MouseThroughView(result, args, true);
}

void F_WindowViewMouseGetY(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    WindowView_MouseThroughView(result, args, false);
}
