// What the main loop measures of its frames, kept here for the game's time
// variables to read: the main loop (runner/shell/frame.cpp and tick.cpp)
// writes them.
#pragma once

#include <cstdint>

// The time between the last two frame starts, microseconds (delta_time).
extern int64_t g_FrameDelta;
// The last frame's "Total" timing bar (frame start to the overlay's drawing,
// before the present), microseconds; the whole frame when nothing was drawn.
extern int64_t g_LastFrameWork;
// Frames counted in the last whole second.
extern int32_t g_RealFrameRate;

// The time between the last two frame starts, microseconds (delta_time).
int64_t Run_GetFrameDelta();
// The same, as delta_time and the time sources read it.
int64_t Run_GetDeltaTime();
// 1000000 / the last frame's work in microseconds.
float FrameTiming_GetRealFPS();
