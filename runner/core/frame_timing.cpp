#include "runner/core/frame_timing.h"

int64_t g_FrameDelta = 0;
int64_t g_LastFrameWork = 0;
int32_t g_RealFrameRate = 0;

int64_t Run_GetFrameDelta() { return g_FrameDelta; }

int64_t Run_GetDeltaTime() { return Run_GetFrameDelta(); }

// In single precision: a frame that took no measurable time reads infinity.
float FrameTiming_GetRealFPS() { return 1000000.0f / static_cast<float>(g_LastFrameWork); }
