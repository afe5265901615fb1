// One cycle of the runner as the program runs it, in the fuzzing process: a
// game-data image handed over as the game's linked data, both load passes,
// the window and the graphics layer (on the null device), the first room's
// start, a number of frames on a fixed clock (the audio on the pulled
// output, mixed on the same clock), then the shut-down and the
// release of the run's state. A fatal load error, which ends the program,
// ends the cycle instead, with the same shut-down, so that one input's state
// is not the next one's and the leak check sees only what a run would leak.
//
// The game's compiled code is the caller's link routine: what a target does
// in a frame, game code does, from an event of the game's objects.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/window/game_window.h"
#include "runner/audio/audio.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/job_manager.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/run_flags.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_present.h"
#include "runner/input/io_state.h"
#include "runner/script/link_record.h"
#include "runner/shell/command_line_options.h"
#include "runner/shell/room_switch.h"
#include "runner/shell/runner_globals.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/shutdown.h"
#include "runner/shell/startup.h"
#include "runner/shell/tick.h"
#include "runner/system/extension_records.h"
#include "runner/window/window.h"
#include "runner/window_base/message_pump.h"
#include "runner/window_base/window_record.h"

namespace fuzz_support {

struct FatalExit {};

[[noreturn]] inline void ThrowInsteadOfExit(int) { throw FatalExit{}; }

inline int64_t s_cycleTime = 0;
inline int64_t CycleNow() { return s_cycleTime; }
inline int64_t CycleNowNanoseconds() { return s_cycleTime * 1000; }
inline void CycleWait(int64_t microseconds) { s_cycleTime += microseconds > 0 ? microseconds : 0; }

struct CycleGame {
    const uint8_t* image = nullptr;
    uint32_t imageSize = 0;
    void (*link)(OVCLinkRecord* record) = nullptr;
};
inline CycleGame s_cycleGame;

inline void LinkCycleGame(OVCLinkRecord* record)
{
    if (s_cycleGame.link != nullptr) s_cycleGame.link(record);
    record->image = s_cycleGame.image;
    record->imageSize = s_cycleGame.imageSize;
}

inline DummyConsole s_cycleQuiet;

// Quiet consoles; what the start-up writes to stdout is dropped too.
inline void QuietCycles()
{
    static const bool done = [] {
        if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Desktop_SetOffscreenDisplaySize(1280, 720);
        return true;
    }();
    (void)done;
    g_DebugConsole = &s_cycleQuiet;
    g_OutputConsole = &s_cycleQuiet;
    g_ErrorConsole = &s_cycleQuiet;
    g_StartupConsole = &s_cycleQuiet;
}

// One step of an abandoned cycle's tail. The program would have ended at
// the error, so an error the step raises in its turn (a game-end event's
// code that throws) ends only the step: the shut-down after it still frees
// the run.
template <typename Step>
void EndStep(Step&& step)
{
    try {
        step();
    } catch (const FatalExit&) {
    } catch (OVQWLException&) {
    }
}

// The tail of a cycle after a fatal load error or a game ended by an
// uncaught script error, as RunnerMain's own tail after the game stops.
inline void EndAbandonedCycle()
{
    g_GameRunning = false;
    const ErrorSuppressScope quiet;
    // The program ended at the error, so no extension is finalised after it;
    // a finalisation that failed as the initialisation did would leave the
    // end of the game undone, and the shut-down would free what it keeps.
    Extension_Clear();
    EndStep(Run_EndGame);
    EndStep(Runner_FinishRun);
    EndStep(Runner_PostQuit);
    EndStep(Runner_Shutdown);
    EndStep(Runner_FreeRunState);
}

// What every run of the image starts with: quiet consoles, the cycle's
// clock, the null device, and the audio mixed when asked, on the same clock:
// no device thread to wait for at each shut-down, and a mix that depends on
// the input alone. The job manager, made here before the start-up would
// make it, has no workers: images decode on the main thread, so that which
// thread got there first never decides what an input reaches.
inline void PrepareCycle(const CycleGame& game)
{
    if (g_pJobManager == nullptr) g_pJobManager = new JobManager(0);
    QuietCycles();
    s_cycleGame = game;
    s_cycleTime = 1'000'000;
    static const TickClock clock{CycleNow, CycleWait};
    Tick_SetClock(&clock);
    GR_D3D_SetDeviceKind(RenderDeviceKind::Null);
    GR_SetTimingMethod(TIMING_SLEEP);
    Audio_SetPulledOutput(CycleNowNanoseconds);
}

// Runs the image for `frames` frames (at least one is asked for: no frame
// limit would run for ever); true when the cycle ran to its end.
inline bool RunCycle(const CycleGame& game, uint64_t frames)
{
    PrepareCycle(game);
    g_RunnerDrive.frameLimit = frames > 0 ? frames : 1;
    g_RunnerDrive.pixelsDiscarded = true;
    Runner_SetCommandLine("corvellan");
    Runner_SetGameLink(LinkCycleGame);
    g_GameDataFatalExit = ThrowInsteadOfExit;
    // A script error nobody catches ends the game, as a damaged save may
    // make it do; the cycle is abandoned as after a fatal load error.
    g_UncaughtExceptionExit = ThrowInsteadOfExit;
    bool ended = true;
    try {
        RunnerMain();
    } catch (const FatalExit&) {
        ended = false;
        EndAbandonedCycle();
    }
    return ended;
}

// The targets whose readers a large game calls, where a cycle per input
// would spend its time starting the game: the runner started once, as a
// cycle starts it, up to the first room, and then the main loop's frames
// run when asked. Nothing is shut down: the process's end ends the game.
inline void StartGameOnce(const CycleGame& game, const char* commandLine)
{
    PrepareCycle(game);
    GR_D3D_SetPixelsDiscarded(true);
    g_GameDataFatalExit = ThrowInsteadOfExit;
    Runner_ResetGlobals();
    Runner_ParseCommandLine(commandLine);
    Runner_SetGameLink(LinkCycleGame);
    Runner_InitOnce();
    Runner_StartUp(nullptr);
    if (!g_GameRunning) std::abort();
    Runner_ArmFrameTimer();
}

// Frames of the main loop on the game StartGameOnce started.
inline void RunMainLoopFrames(int32_t frames)
{
    for (int32_t i = 0; i < frames && g_GameRunning; ++i) {
        IO_CopyPointerRecords(g_PointerRecords, POINTER_RECORD_COUNT);
        Runner_Tick();
        Runner_ProcessMessages();
    }
}

}  // namespace fuzz_support
