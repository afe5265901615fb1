// The window_* and display_* built-ins. Their rows belong to the graphics
// table, which lists them in its order; Window_FindDisplayBuiltin gives the
// handler of a row by name (null for rows whose handler lives elsewhere).
#pragma once

#include "runner/core/routines.h"

BuiltinRoutine Window_FindDisplayBuiltin(const char* name);
