// The overlay's timing bars. The graphics frame's start opens "Total"; the
// main loop opens its phases' bars inside it; the overlay's drawing closes
// it. fps_real is 1000000 over the "Total" bar.
#include "runner/core/timing.h"
#include "runner/debug/debug_overlay.h"

namespace {

int64_t (*s_clock)() = nullptr;
bool s_frameStarted = false;
DebugOverlayTimer s_timers[DEBUG_OVERLAY_MAX_TIMERS];
int32_t s_used = 0;
DebugOverlayTimer* s_open[DEBUG_OVERLAY_MAX_TIMERS];
int32_t s_depth = 0;
int64_t s_totalBar = -1;

uint64_t Now() { return static_cast<uint64_t>(s_clock != nullptr ? s_clock() : Timing_GetTimeUS()); }

}  // namespace

void DebugOverlay_BeginFrame()
{
    s_frameStarted = true;
    s_depth = 0;
    s_used = 0;
    if (g_DebugOverlayHooks.beginFrame != nullptr) g_DebugOverlayHooks.beginFrame();
    DebugOverlay_BeginTimer(OVERLAY_TIMER_TOTAL, "Total");
}

void DebugOverlay_BeginTimer(uint32_t colour, const char* name)
{
    if (!s_frameStarted) DebugOverlay_BeginFrame();
    if (s_used >= DEBUG_OVERLAY_MAX_TIMERS) return;
    DebugOverlayTimer* timer = &s_timers[s_used++];
    *timer = DebugOverlayTimer{Now(), 0, colour, name};
    s_open[s_depth++] = timer;
}

void DebugOverlay_EndTimer()
{
    if (s_depth > 0) s_open[--s_depth]->end = Now();
}

void DebugOverlay_Draw()
{
    if (!s_frameStarted) DebugOverlay_BeginFrame();
    // What is still open is "Total": the phases close their own bars.
    if (s_depth > 0) DebugOverlay_EndTimer();
    s_depth = 0;
    s_totalBar = static_cast<int64_t>(s_timers[0].end - s_timers[0].start);
    if (g_DebugOverlayHooks.draw != nullptr) g_DebugOverlayHooks.draw();
    s_frameStarted = false;
}

float DebugOverlay_FpsReal()
{
    // Single precision: a bar of no length gives infinity.
    return 1000000.0f / static_cast<float>(s_timers[0].end - s_timers[0].start);
}

int64_t DebugOverlay_TakeTotalBarUS()
{
    const int64_t bar = s_totalBar;
    s_totalBar = -1;
    return bar;
}

std::span<const DebugOverlayTimer> DebugOverlay_GetTimers() { return {s_timers, static_cast<size_t>(s_used)}; }

void DebugOverlay_ResetTimers()
{
    s_frameStarted = false;
    s_used = 0;
    s_depth = 0;
    s_totalBar = -1;
}

void DebugOverlay_SetTimerClock(int64_t (*clock)())
{
    s_clock = clock;
    DebugOverlay_ResetTimers();
}
