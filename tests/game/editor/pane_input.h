// The mouse as the code pane's Draw GUI event reads it, set by the test:
// the position in GUI coordinates, both buttons' presses, the left button
// held and released, and the wheel. Also the default layout's cell centres
// and a run of the event.
#pragma once

#include "game/editor/code_pane_sections.h"
#include "runner/gfx/record/draw_record.h"
#include "tests/game/editor/editor_fixture.h"

namespace pane_input {

using editor_fixture::Value;

struct PaneInput {
    double x = 0, y = 0;
    bool left = false, right = false, held = false, released = false, wheelUp = false, wheelDown = false;
};
inline PaneInput s_in;

inline double Button(int32_t argc, RValue* args) { return argc > 0 ? RValue_AsReal(&args[0]) : 0; }
inline void MouseX(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&r, s_in.x); }
inline void MouseY(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&r, s_in.y); }
inline void Pressed(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const double b = Button(argc, args);
    RValue_InitBool(&r, (b == 1 && s_in.left) || (b == 2 && s_in.right));
}
inline void Held(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitBool(&r, Button(argc, args) == 1 && s_in.held);
}
inline void Released(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitBool(&r, Button(argc, args) == 1 && s_in.released);
}
inline void WheelUp(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitBool(&r, s_in.wheelUp); }
inline void WheelDown(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitBool(&r, s_in.wheelDown); }

inline void UseInput()
{
    Builtin_Replace("device_mouse_x_to_gui", MouseX);
    Builtin_Replace("device_mouse_y_to_gui", MouseY);
    Builtin_Replace("mouse_check_button_pressed", Pressed);
    Builtin_Replace("mouse_check_button", Held);
    Builtin_Replace("mouse_check_button_released", Released);
    Builtin_Replace("mouse_wheel_up", WheelUp);
    Builtin_Replace("mouse_wheel_down", WheelDown);
}

// One run of the pane's Draw GUI event with that mouse.
inline void Draw(const PaneInput& input)
{
    s_in = input;
    editor_fixture::RunEvent(game::OBJ_BLOCKS_FRAME, game::qwl_Object_blocks_frame_Draw_64);
}
inline PaneInput At(double x, double y)
{
    PaneInput input;
    input.x = x;
    input.y = y;
    return input;
}
inline PaneInput LeftAt(double x, double y)
{
    PaneInput input = At(x, y);
    input.left = input.held = true;
    return input;
}
inline PaneInput RightAt(double x, double y)
{
    PaneInput input = At(x, y);
    input.right = true;
    return input;
}

// The default layout: frame_x 2910, delimiter 3803.9, 3 columns of 214.633.
constexpr double kDelimiter = 3803.9;
constexpr double kCell = (kDelimiter - 2910 - 250) / 3;
inline double CellLeft(int32_t i) { return 2972 + kCell * (i % 3); }
inline double CellTop(int32_t i) { return 556 + kCell * (i / 3); }
inline PaneInput CellCentre(int32_t i, PaneInput input = {})
{
    input.x = CellLeft(i) + kCell / 2;
    input.y = CellTop(i) + kCell / 2;
    return input;
}

}  // namespace pane_input
