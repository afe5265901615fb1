// The Gamepad group's table: pad slots, buttons, axes and hats, thresholds,
// vibration and mappings. Every row is open until gamepads are built.
#include "runner/bindings/builtin_groups.h"

namespace {

constexpr BuiltinRow kGamepadRows[] = {
    {"gamepad_is_supported", nullptr, 0},
    {"gamepad_get_device_count", nullptr, 0},
    {"gamepad_is_connected", nullptr, 1},
    {"gamepad_get_description", nullptr, 1},
    {"gamepad_get_button_threshold", nullptr, 1},
    {"gamepad_set_button_threshold", nullptr, 2},
    {"gamepad_get_axis_deadzone", nullptr, 1},
    {"gamepad_set_axis_deadzone", nullptr, 2},
    {"gamepad_button_count", nullptr, 1},
    {"gamepad_button_check", nullptr, 2},
    {"gamepad_button_check_pressed", nullptr, 2},
    {"gamepad_button_check_released", nullptr, 2},
    {"gamepad_button_value", nullptr, 2},
    {"gamepad_axis_count", nullptr, 1},
    {"gamepad_axis_value", nullptr, 2},
    {"gamepad_hat_value", nullptr, 2},
    {"gamepad_hat_count", nullptr, 1},
    {"gamepad_remove_mapping", nullptr, 1},
    {"gamepad_test_mapping", nullptr, 2},
    {"gamepad_get_mapping", nullptr, 1},
    {"gamepad_get_guid", nullptr, 1},
    {"gamepad_set_vibration", nullptr, 3},
    {"gamepad_add_hardware_mapping_from_string", nullptr, 1},
    {"gamepad_add_hardware_mapping_from_file", nullptr, 1},
    {"gamepad_get_hardware_mappings", nullptr, 0},
    {"gamepad_set_color", nullptr, 2},
    {"gamepad_set_colour", nullptr, 2},
    {"gamepad_set_option", nullptr, 3},
    {"gamepad_get_option", nullptr, 2},
};

}  // namespace

std::span<const BuiltinRow> BuiltinGroup_Gamepad() { return kGamepadRows; }
