// load_csv: a comma-separated text file read into a new grid of strings.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

// The grid's index, or -1 (no grid made) when the file is in neither the
// save area nor beside the game, is empty or starts with a zero byte, or no
// grid could be made. The grid is as
// wide as the first line has fields and as high as the text has lines.
int32_t Support_LoadCSV(const char* name);

// load_csv(name): the grid's index as a real, or -1; a name that is not a
// string is a runtime error.
void F_LoadCsv(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
