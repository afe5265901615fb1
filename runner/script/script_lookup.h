// Lookups of the script table that the rest of the runner makes.
#pragma once

#include <cstdint>

// The index of the script with that name, -1 when none.
int32_t Script_FindIndex(const char* name);
// Whether a script with that index exists.
bool Script_Exists(int32_t index);
