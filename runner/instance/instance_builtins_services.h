// What the game-level built-ins use of the runner shell: the system timer.
#pragma once

#include <cstdint>

// Undoes the previous timer-resolution request and asks for this one.
void Runner_SetSchedulerResolution(int32_t milliseconds);
// The resolution last asked for, -1 when none.
int32_t Runner_GetSchedulerResolution();
