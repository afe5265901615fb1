// The audio rows of the built-in variable table (audio_bus_main), handed to
// the room's table at start-up.
#pragma once

#include <span>

#include "runner/room/variables/global_variables.h"

std::span<const GlobalVariableRow> Audio_GlobalVariableRows();
