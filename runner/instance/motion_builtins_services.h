// What the motion built-ins use of the paths subsystem's path table. Until
// that table is built, motion_builtins_pending.cpp stands in for it.
#pragma once

#include <cstdint>

// Slots in the path table, empty ones included; path references are checked against it.
int32_t Path_Count();
// Frees the table's slot array and sets its pointer and capacity to zero.
void PathTable_Release();
