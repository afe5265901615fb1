// The mouse and keyboard rows of the built-in variable table (mouse_x ...
// keyboard_string), handed to the room's table at start-up.
#pragma once

#include <span>

#include "runner/room/variables/global_variables.h"

std::span<const GlobalVariableRow> Input_GlobalVariableRows();
