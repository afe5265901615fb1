// The monotonic clock: a high-resolution counter, a millisecond tick count
// and a blocking sleep, all on CLOCK_MONOTONIC so they never jump with the
// wall clock.
#pragma once

#include <cstdint>

// Counter ticks per second; 0 when the system has no monotonic clock.
int64_t Clock_QueryFrequency();
int64_t Clock_QueryCounter();
// Milliseconds on the same clock; for callers that manage without the counter.
uint64_t Clock_GetTickCountMs();
// Blocks for at least the given time, also across signal interruptions.
// Returns 0 or the errno code of the failure.
int Clock_SleepUS(int64_t microseconds);

// Seconds since 1970-01-01 00:00 UTC on the wall clock, which may jump.
int64_t Clock_GetWallSeconds();
