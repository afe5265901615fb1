// The Interaction group's table: the dialogs, the highscore table and the
// file pickers, then keyboard, mouse and gestures.
#include "runner/bindings/builtin_groups.h"
#include "runner/dialog/dialog_builtins.h"
#include "runner/gamedata/game_data.h"
#include "runner/input/gestures.h"
#include "runner/input/input_builtins.h"
#include "runner/system/file_picker.h"
#include "runner/system/highscore.h"
#include "runner/window/window_routines.h"

namespace {

// Five rows, the four keyboard_virtual ones and browser_input_capture, share F_InputNothing.
// Unlike a null handler, this keeps them registered: each takes an index and can be called, with
// its own argument count, such as 4 for keyboard_virtual_show and 0 for keyboard_virtual_hide. The
// gesture rows at the end form two runs of 11 in the same order, setters with 1 argument and then
// getters with 0. gesture_drag_time is the 47th row and gesture_get_drag_time the 58th, so a new
// pair cannot be slotted into both runs without moving the rows behind it.
constexpr BuiltinRow kInteractionRows[] = {
    {"show_message", F_ShowMessage, 1},
    {"show_question", F_ShowQuestion, 1},
    {"show_message_async", F_ShowMessageAsync, 1},
    {"show_question_async", F_ShowQuestionAsync, 1},
    {"show_error", F_ShowError, 2},
    {"show_info", F_ShowInfo, 0},
    {"load_info", F_LoadInfo, 1},
    {"highscore_clear", F_HighscoreClear, 0},
    {"highscore_add", F_HighscoreAdd, 2},
    {"highscore_value", F_HighscoreValue, 1},
    {"highscore_name", F_HighscoreName, 1},
    {"draw_highscore", F_DrawHighscore, 4},
    {"get_integer", F_GetInteger, 2},
    {"get_integer_async", F_GetIntegerAsync, 2},
    {"get_string", F_GetString, 2},
    {"get_string_async", F_GetStringAsync, 2},
    {"get_login_async", F_GetLoginAsync, 2},
    {"get_open_filename", F_GetOpenFilename, 2},
    {"get_save_filename", F_GetSaveFilename, 2},
    {"get_open_filename_ext", F_GetOpenFilenameExt, 4},
    {"get_save_filename_ext", F_GetSaveFilenameExt, 4},
    {"keyboard_get_numlock", F_KeyboardGetNumlock, 0},
    {"keyboard_set_numlock", F_KeyboardSetNumlock, 1},
    {"keyboard_key_press", F_KeyboardKeyPress, 1},
    {"keyboard_key_release", F_KeyboardKeyRelease, 1},
    {"keyboard_set_map", F_KeyboardSetMap, 2},
    {"keyboard_get_map", F_KeyboardGetMap, 1},
    {"keyboard_unset_map", F_KeyboardUnsetMap, 0},
    {"keyboard_check", F_KeyboardCheck, 1},
    {"keyboard_check_pressed", F_KeyboardCheckPressed, 1},
    {"keyboard_check_released", F_KeyboardCheckReleased, 1},
    {"keyboard_check_direct", F_KeyboardCheckDirect, 1},
    {"mouse_check_button", F_MouseCheckButton, 1},
    {"mouse_check_button_pressed", F_MouseCheckButtonPressed, 1},
    {"mouse_check_button_released", F_MouseCheckButtonReleased, 1},
    {"mouse_wheel_up", F_MouseWheelUp, 0},
    {"mouse_wheel_down", F_MouseWheelDown, 0},
    {"keyboard_virtual_show", F_InputNothing, 4},
    {"keyboard_virtual_hide", F_InputNothing, 0},
    {"keyboard_virtual_status", F_InputNothing, 0},
    {"keyboard_virtual_height", F_InputNothing, 0},
    {"keyboard_clear", F_KeyboardClear, 1},
    {"mouse_clear", F_MouseClear, 1},
    {"io_clear", F_IoClear, 0},
    {"device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable, 0},
    {"browser_input_capture", F_InputNothing, 1},
    // Gestures.
    {"gesture_drag_time", F_GestureDragTime, 1},
    {"gesture_drag_distance", F_GestureDragDistance, 1},
    {"gesture_flick_speed", F_GestureFlickSpeed, 1},
    {"gesture_double_tap_time", F_GestureDoubleTapTime, 1},
    {"gesture_double_tap_distance", F_GestureDoubleTapDistance, 1},
    {"gesture_pinch_distance", F_GesturePinchDistance, 1},
    {"gesture_pinch_angle_towards", F_GesturePinchAngleTowards, 1},
    {"gesture_pinch_angle_away", F_GesturePinchAngleAway, 1},
    {"gesture_rotate_time", F_GestureRotateTime, 1},
    {"gesture_rotate_angle", F_GestureRotateAngle, 1},
    {"gesture_tap_count", F_GestureTapCount, 1},
    {"gesture_get_drag_time", F_GestureGetDragTime, 0},
    {"gesture_get_drag_distance", F_GestureGetDragDistance, 0},
    {"gesture_get_flick_speed", F_GestureGetFlickSpeed, 0},
    {"gesture_get_double_tap_time", F_GestureGetDoubleTapTime, 0},
    {"gesture_get_double_tap_distance", F_GestureGetDoubleTapDistance, 0},
    {"gesture_get_pinch_distance", F_GestureGetPinchDistance, 0},
    {"gesture_get_pinch_angle_towards", F_GestureGetPinchAngleTowards, 0},
    {"gesture_get_pinch_angle_away", F_GestureGetPinchAngleAway, 0},
    {"gesture_get_rotate_time", F_GestureGetRotateTime, 0},
    {"gesture_get_rotate_angle", F_GestureGetRotateAngle, 0},
    {"gesture_get_tap_count", F_GestureGetTapCount, 0},
};

}  // namespace

// The highscore rows are registered from here, since the separate "HighScore.." entry in the
// registry's list has a label but no table.
std::span<const BuiltinRow> BuiltinGroup_Interaction() { return kInteractionRows; }

// The registry calls this through the group's registered hook, after the rows above are in and
// before the next group's label is written. Interaction is the only group in the list that sets
// this hook.
void BuiltinGroup_InteractionRegistered()
{
    // The header is read at this moment, so the game data has to fill g_GameHeader before the
    // groups are registered; a name that arrives later does not reach the caption through this
    // call. Only a null name selects the default, while an empty one is passed on as it is.
    Window_SetCaption(g_GameHeader.displayName != nullptr ? g_GameHeader.displayName : kDefaultDisplayName);
}
