#include "runner/shell/tick.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/kernel/heap.h"
#include "runner/audio/audio.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/command_line.h"
#include "runner/core/gc/nursery.h"
#include "runner/core/job_manager.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/mutex.h"
#include "runner/core/object/object_base.h"
#include "runner/core/run_flags.h"
#include "runner/core/timing.h"
#include "runner/debug/debug_link.h"
#include "runner/debug/debug_overlay.h"
#include "runner/debug/debugger_link.h"
#include "runner/debug/profiler.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/frame_copy.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_display_reset.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/gr_present.h"
#include "runner/input/io_state.h"
#include "runner/instance/events/time_source.h"
#include "runner/shell/frame.h"
#include "runner/shell/frame_internal.h"
#include "runner/shell/room_switch.h"
#include "runner/shell/runner_main.h"
#include "runner/window/window.h"
#include "runner/window_base/window_shared_block.h"

bool g_OwnPacing = true;
uint64_t g_TickCount = 0;
bool g_DebuggerPaused = false;

namespace {

void PreciseWait(int64_t microseconds) { Timing_Wait(microseconds, true); }

constexpr TickClock kRealClock{Timing_GetTimeUS, PreciseWait};
TickClock s_clock = kRealClock;

int64_t s_tickTime = 0;
int64_t s_frameStart = 0;
int64_t s_secondStart = 0;
int32_t s_framesThisSecond = 0;
uint64_t s_coveredCounter = 0;  // ticks of a wallpaper, for its covered test

// The root time sources that count the runner's own time.
constexpr int32_t kOwnTimeRoots[] = {0, 1};

constexpr int32_t kDefaultFrameRate = 60;
constexpr int64_t kMaxWait = 1000000;

void WaitForFrame(const PacingDecision& pacing)
{
    DebugOverlayTimerScope bar(OVERLAY_TIMER_WAIT, "TimingWait");
    ProfileBlockScope mark(PROFILE_BLOCK_ROOM_SPEED_SYNC);
    int64_t wait = JobManager_RunMainThreadJobs(pacing.wait);
    if (wait > 0) wait = Runner_TrimObjectPools(wait);
    s_clock.wait(wait);
}

void TickDebugger()
{
    ProfileBlockScope mark(PROFILE_BLOCK_TICK_DEBUGGER);
    Debug_TickLink();
}

// The run reads this frame back once it is shown: the last frame of a run
// with a frame limit, or the screenshot's.
bool FrameReadAfterPresent()
{
    const uint64_t shown = g_TickCount + 1;
    if (g_RunnerDrive.frameLimit != 0 && shown >= g_RunnerDrive.frameLimit) return true;
    const RunnerOptions& options = g_RunnerOptions;
    return options.screenshotFile != nullptr && shown >= static_cast<uint64_t>(options.screenshotFrames);
}

// The frame itself, with the main lock held. False when the game ended.
bool RunFrameLocked()
{
    {
        ProfileBlockScope mark(PROFILE_BLOCK_SOUND_TICK);
        Audio_Update();
    }
    // Held by the debugger: only the link is serviced.
    if (g_DebuggerPaused || g_DebugLink.waiting) {
        Profiler_EndFrame();
        TickDebugger();
        // Waited for at start: once it lets the game go, the game starts.
        if (g_DebuggerPaused && !Debug_WaitingForDebugger()) {
            g_DebuggerPaused = false;
            Run_ResumeHeldStart();
        }
        return true;
    }
    GR_D3D_TickDisplayReset();
    const int64_t workStart = s_clock.now();
    Profiler_BeginStep();
    GR_D3D_StartFrame();
    Run_Frame();
    VirtualKey_DrawAll();
    FrameCopy_AllowDropAtPresent(!FrameReadAfterPresent());
    GR_D3D_EndFrame(g_NewRoomCode < 0 && g_DrawSwitches.drawEvents);
    Profiler_EndStep();
    // The overlay's "Total" bar when the graphics frame ran (the present is
    // outside it); the whole frame's work otherwise.
    const int64_t totalBar = DebugOverlay_TakeTotalBarUS();
    g_LastFrameWork = totalBar >= 0 ? totalBar : s_clock.now() - workStart;
    if (Run_CheckNewRoom()) return false;
    Profiler_EndFrame();
    TickDebugger();
    return true;
}

}  // namespace

int64_t Tick_Now() { return s_clock.now(); }

bool Tick_WallpaperStaysCovered()
{
    if (!Window_IsWallpaper()) return false;
    ++s_coveredCounter;
    // Covered, the test runs on every 10th tick and no frame between;
    // shown, on every 60th.
    if (s_coveredCounter % (g_Window.covered ? 10u : 60u) != 0) return g_Window.covered;
    g_Window.covered = Wallpaper_IsCovered();
    return g_Window.covered;
}

void Tick_SetClock(const TickClock* clock) { s_clock = clock != nullptr ? *clock : kRealClock; }

PacingDecision Tick_DecidePacing(const PacingInput& input)
{
    PacingDecision decision{};
    const bool hasSpeed = input.setSpeed > 0;
    // The set speed may be any number: past 32 bits the rate is held at their end.
    decision.frameRate =
        !hasSpeed ? kDefaultFrameRate : input.clockFPS < 2147483647.0 ? static_cast<int32_t>(input.clockFPS) : INT32_MAX;
    decision.presentInterval = input.presentInterval;
    if (hasSpeed && decision.frameRate > 0) {
        // In single precision, as the frame period always was.
        const float wait = 1000000.0f / static_cast<float>(decision.frameRate) - static_cast<float>(input.elapsed);
        decision.wait = static_cast<int64_t>(std::clamp(wait, 0.0f, static_cast<float>(kMaxWait)));
    }
    decision.runnerWaits = input.ownPacing && input.timingMethod != TIMING_SYSTEM;
    if (!decision.runnerWaits) {
        decision.wait = 0;
        return decision;
    }
    if (input.timingMethod != TIMING_COUNT_VSYNCS || input.debuggerPaused) return decision;
    // The present gave up waiting on the display: counting blanks paces as
    // sleeping does, or a swap that does not wait would leave frames unpaced.
    if (input.revertedToSleep) {
        decision.presentInterval = 0;
        return decision;
    }

    decision.presentInterval = input.vsync ? 1 : 0;
    if (!hasSpeed || decision.frameRate <= 0) return decision;
    const double ratio = static_cast<double>(input.refreshRate) / decision.frameRate;
    const double whole = std::floor(ratio);
    const int32_t n = static_cast<int32_t>(ratio - whole > 0.5 ? whole + 1 : whole);
    // n of 0 (a display rate far below the game speed, or none measured)
    // would leave the frames unpaced.
    if (n >= 1 && n < 5 && std::fabs(ratio - n) < 0.1) {
        decision.presentInterval = std::max(n, decision.presentInterval);
        decision.wait = 0;
    }
    return decision;
}

int64_t Runner_TrimObjectPools(int64_t budget)
{
    const int64_t start = s_clock.now();
    for (int32_t kind = 0; kind < OBJECT_KIND_COUNT; ++kind) {
        int32_t deleted = 0;
        while (OVObjectBase_DeletePoolHead(kind)) {
            if (++deleted % 8 != 0) continue;
            if (s_clock.now() - start > budget) return 0;
        }
    }
    return std::max<int64_t>(0, budget - (s_clock.now() - start));
}

void Tick_ResetFrameTiming()
{
    const int64_t now = s_clock.now();
    s_tickTime = now;
    s_frameStart = now;
    s_secondStart = now;
    s_framesThisSecond = 0;
    g_RealFrameRate = 0;
}

int64_t Runner_Tick()
{
    Nursery_Reset();
    Profiler_BeginFrame();
    MemoryManager::NextFrame();

    const int64_t now = s_clock.now();
    const int64_t delta = now - s_tickTime;
    s_tickTime = now;
    s_frameStart = std::min(s_frameStart, now);
    for (int32_t root : kOwnTimeRoots)
        if (CTimeSource* source = TimeSource_GetBuiltInRoot(root)) TimeSource_Accumulate(source, delta);

    GameClock_Advance(&g_GameClock);
    // A parent process that asked for its own pacing turns waiting on the display off.
    if (SharedRunnerBlock_Get()->pacingFlag != 0 && g_Present.timingMethod == TIMING_COUNT_VSYNCS) {
        GR_SetTimingMethod(TIMING_SLEEP);
        g_GraphicsDevice.vsync = false;
    }
    PacingInput input{};
    input.setSpeed = g_GameClock.fps.load();
    input.clockFPS = GameClock_GetFPS(&g_GameClock);
    // The profiler's own bookkeeping is no part of the game's frame.
    input.elapsed = s_tickTime - s_frameStart - (Profiler_IsOn() ? g_Profiler.LastOverheadUS() : 0);
    input.timingMethod = g_Present.timingMethod;
    // Once the frame timer paces the ticks, the tick does not wait itself.
    input.ownPacing = g_OwnPacing && !g_Window.timerDriven;
    // A debugger's status request may switch the display-synchronised pacing off.
    input.debuggerPaused = g_DebuggerPaused || g_DebugLink.pacingOff;
    input.vsync = g_GraphicsDevice.vsync;
    input.refreshRate = GR_GetDisplayRefreshRate();
    input.presentInterval = g_Present.vblanksPerFrame;
    input.revertedToSleep = g_Present.revertedToSleep;
    const PacingDecision pacing = Tick_DecidePacing(input);
    GR_SetPresentPacing(pacing.presentInterval, pacing.frameRate);
    if (pacing.runnerWaits) WaitForFrame(pacing);

    if (!g_GameRunning) {
        Profiler_EndFrame();
        return kDefaultFrameRate;
    }

    const int64_t frameNow = s_clock.now();
    s_frameStart = frameNow;
    s_secondStart = std::min(s_secondStart, frameNow);
    if (frameNow / 1000000 > s_secondStart / 1000000) {
        g_RealFrameRate = s_framesThisSecond;
        s_framesThisSecond = 0;
        s_secondStart = frameNow;
    }
    ++s_framesThisSecond;
    if (Tick_WallpaperStaysCovered()) return kDefaultFrameRate;

    Mutex* lock = Runner_MainLock();
    lock->Lock();
    const bool goesOn = RunFrameLocked();
    lock->Unlock();
    if (!goesOn) return kDefaultFrameRate;
    ++g_TickCount;
    // From the first frame on, each frame's drawing memory (the graphics
    // driver's included) is freed and asked for again: kept in the heap, it
    // is not faulted in anew every frame. The start-up's large blocks still
    // come zeroed from the system, without a fill.
    if (g_TickCount == 1) Heap_KeepFreedMemory();
    return GameClock_GetWholeFPS(&g_GameClock);
}
