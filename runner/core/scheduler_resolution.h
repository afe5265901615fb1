// The system timer resolution the runner asks for (scheduler_resolution_set
// and start-up), in milliseconds.
#pragma once

#include <cstdint>

// The periods this system offers.
constexpr int32_t kSchedulerMinimumPeriod = 1;
constexpr int32_t kSchedulerMaximumPeriod = 1;

// Undoes the period set before, if any; then, for a positive request, sets
// the clamped period and lowers the sleep margin to at most it.
void Runner_SetSchedulerResolution(int32_t milliseconds);
// The period set, or -1 when none is.
int32_t Runner_GetSchedulerResolution();
