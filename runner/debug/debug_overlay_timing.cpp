// The overlay's "Total" timing bar: from the graphics frame's start to the
// overlay's drawing. fps_real is 1000000 over it.
#include "runner/core/timing.h"
#include "runner/debug/debug_overlay.h"

namespace {
int64_t (*s_clock)() = nullptr;
int64_t s_frameStart = -1;
int64_t s_totalBar = -1;

int64_t Now() { return s_clock != nullptr ? s_clock() : Timing_GetTimeUS(); }
}  // namespace

void DebugOverlay_StartFrame() { s_frameStart = Now(); }

void DebugOverlay_Draw()
{
    if (s_frameStart < 0) return;
    s_totalBar = Now() - s_frameStart;
    s_frameStart = -1;
}

int64_t DebugOverlay_TakeTotalBarUS()
{
    const int64_t bar = s_totalBar;
    s_totalBar = -1;
    return bar;
}

void DebugOverlay_SetTimerClock(int64_t (*clock)())
{
    s_clock = clock;
    s_frameStart = -1;
    s_totalBar = -1;
}
