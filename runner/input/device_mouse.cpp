// The mouse devices as game code reads them: positions in room and GUI
// coordinates and the device-mouse button rows.
#include <cmath>

#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/input/input_builtins.h"
#include "runner/input/io_state.h"
#include "runner/room/camera/view_regions.h"
#include "runner/room/room_draw.h"
#include "runner/script/argument_getters.h"

namespace {

// False for a device outside 0 to IO_DEVICE_COUNT - 1, with x and y left as the caller set them.
bool DeviceMouseRoomPoint(int32_t device, float* x, float* y)
{
    if (device < 0 || device >= IO_DEVICE_COUNT) return false;
    Window_MouseToRoom(Input_GetRawMouseX(device), Input_GetRawMouseY(device), x, y);
    return true;
}

// Follows the same range rule as DeviceMouseRoomPoint, but maps the raw window position through
// the GUI matrix instead of the room's views.
bool DeviceMouseGuiPoint(int32_t device, float* x, float* y)
{
    if (device < 0 || device >= IO_DEVICE_COUNT) return false;
    Input_WindowToGui(static_cast<float>(Input_GetRawMouseX(device)), static_cast<float>(Input_GetRawMouseY(device)), x,
                      y);
    return true;
}

}  // namespace

// Through the window-to-GUI matrix, whose rows the point multiplies.
void Input_WindowToGui(float x, float y, float* guiX, float* guiY)
{
    // The point counts as (x, y, 0, 1): the third row drops out and elements 12 and 13 are the
    // shift. With a scale of 0.5 and a shift of -10, x = 100 gives 40.
    const float* m = Gui_GetWindowToGuiMatrix();
    *guiX = x * m[0] + y * m[4] + m[12];
    *guiY = x * m[1] + y * m[5] + m[13];
}

// A device out of range reads as 0, which cannot be told from a real position of 0.
int32_t Window_GetDeviceMouseX(int32_t device)
{
    float x = 0.0f;
    float y = 0.0f;
    return DeviceMouseRoomPoint(device, &x, &y) ? Real_TruncateToInt32(x) : 0;
}

int32_t Window_GetDeviceMouseY(int32_t device)
{
    float x = 0.0f;
    float y = 0.0f;
    return DeviceMouseRoomPoint(device, &x, &y) ? Real_TruncateToInt32(y) : 0;
}

// The script passes the device first and the button second, while the IO call takes the button
// first, hence argument 1 before argument 0. The pressed and released checks below swap them the
// same way.
void F_DeviceMouseCheckButton(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    IO_MouseCheckButton(result, self, other, Arg_GetInt32(args, 1), Arg_GetInt32(args, 0));
}

void F_DeviceMouseCheckButtonPressed(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    IO_MouseCheckButtonPressed(result, self, other, Arg_GetInt32(args, 1), Arg_GetInt32(args, 0));
}

void F_DeviceMouseCheckButtonReleased(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    IO_MouseCheckButtonReleased(result, self, other, Arg_GetInt32(args, 1), Arg_GetInt32(args, 0));
}

// Gives a whole number, since the room position has already been cut to an integer.
void F_DeviceMouseX(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, Window_GetDeviceMouseX(Arg_GetInt32(args, 0)));
}

void F_DeviceMouseY(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, Window_GetDeviceMouseY(Arg_GetInt32(args, 0)));
}

// The window position as the input layer holds it, with no mapping to room or GUI.
void F_DeviceMouseRawX(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, Input_GetRawMouseX(Arg_GetInt32(args, 0)));
}

void F_DeviceMouseRawY(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, Input_GetRawMouseY(Arg_GetInt32(args, 0)));
}

// Rounds down rather than towards zero, so -0.5 becomes -1. For a device out of range the result
// is not written and keeps what it held on entry.
void F_DeviceMouseXToGui(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    float x = 0.0f;
    float y = 0.0f;
    if (DeviceMouseGuiPoint(Arg_GetInt32(args, 0), &x, &y)) RValue_InitReal(&result, std::floor(x));
}

// Both coordinates are mapped even though one is used, because a rotated matrix mixes x into y.
void F_DeviceMouseYToGui(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    float x = 0.0f;
    float y = 0.0f;
    if (DeviceMouseGuiPoint(Arg_GetInt32(args, 0), &x, &y)) RValue_InitReal(&result, std::floor(y));
}
