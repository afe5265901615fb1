// The tick: one turn of the runner. It advances the clocks, decides how long
// to wait so that frames come at the game speed, spends part of that wait
// deleting pooled objects, waits, and then runs one frame under the main
// lock, presents it and acts on the pending room code.
#pragma once

#include <cstdint>

#include "runner/core/frame_timing.h"

// The timing method (TimingMethod), the present interval the tick chooses and
// the display-reset countdown live with the presentation (g_Present,
// g_DisplayReset): the present reads them every frame, and the window and
// display built-ins set them.

// The runner paces frames itself; a debugger may take that over.
extern bool g_OwnPacing;
// Completed frames.
extern uint64_t g_TickCount;
// g_RealFrameRate and FrameTiming_GetRealFPS: runner/core/frame_timing.h.
// Set while the debugger holds the game.
extern bool g_DebuggerPaused;

// The clock the tick reads and the wait it sleeps with. Tests and the test
// driver put a fake in place; null restores the real clock and precise wait.
struct TickClock {
    int64_t (*now)();
    void (*wait)(int64_t microseconds);
};
void Tick_SetClock(const TickClock* clock);

// What the pacing decision starts from.
struct PacingInput {
    double setSpeed;       // the game clock's set speed; 0 or less: none
    double clockFPS;       // the game clock's frames per second
    int64_t elapsed;       // microseconds since the frame started
    int32_t timingMethod;  // TimingMethod
    bool ownPacing;
    bool debuggerPaused;  // held, or display-synchronised pacing switched off by the debugger
    bool vsync;
    float refreshRate;        // the display's, Hz
    int32_t presentInterval;  // the interval chosen before
    bool revertedToSleep;     // the present gave up waiting on the display's blank
};
struct PacingDecision {
    int32_t frameRate;  // this tick's rate: the clock's, or 60 without a set speed
    int64_t wait;       // microseconds the runner still has to wait
    int32_t presentInterval;
    bool runnerWaits;  // false: the runner does not wait at all (system timing, or pacing not its own)
};
// With the count-vsyncs method, a display rate within 0.1 of a whole
// multiple n (1 to 4) of the game speed lets the present pace the frames:
// n blanks per frame and no runner wait. Once the present has reverted to
// sleep-based timing the method paces as sleeping does, with no blank waits.
PacingDecision Tick_DecidePacing(const PacingInput& input);

// Deletes objects from the heads of the collector's per-kind reuse pools,
// walking the pools in order, until the budget is spent; the clock is read
// after every 8th deletion of a pool. Returns the microseconds left of the
// budget.
int64_t Runner_TrimObjectPools(int64_t budget);

// One tick; returns the frame rate to arm the frame timer with (60 when no
// frame ran).
int64_t Runner_Tick();
// A wallpaper's step of the tick: counts the tick and, on every 10th while
// it is covered or every 60th while it is shown, tests whether other windows
// cover it. True while it is covered: the tick runs no frame.
bool Tick_WallpaperStaysCovered();

// Frame start, second start and the frame-rate counters begin again from now.
void Tick_ResetFrameTiming();
