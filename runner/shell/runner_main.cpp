#include "runner/shell/runner_main.h"

#include <cstdlib>
#include <string>

#include "platform/files/file_system.h"
#include "platform/kernel/process.h"
#include "platform/window/game_window.h"
#include "platform/window/window_events.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/run_flags.h"
#include "runner/core/scheduler_resolution.h"
#include "runner/core/string/string_helpers.h"
#include "runner/gamedata/save_area.h"
#include "runner/gfx/frame_image.h"
#include "runner/gfx/gr_device.h"
#include "runner/input/io_state.h"
#include "runner/storage/path_text.h"
#include "runner/shell/command_line_options.h"
#include "runner/shell/crash_handler.h"
#include "runner/shell/room_switch.h"
#include "runner/shell/shutdown.h"
#include "runner/shell/startup.h"
#include "runner/shell/tick.h"
#include "runner/shell/runner_globals.h"
#include "runner/window/window.h"
#include "runner/window_base/message_pump.h"

bool g_RunnerRestart = false;
bool g_RunnerProcessEndsAfterRun = false;
RunnerDriveSettings g_RunnerDrive;

namespace {

// A script exception that escapes a step ends the process through the
// uncaught-exception handler.
template <typename Step>
void Guarded(Step&& step)
{
    try {
        step();
    } catch (OVQWLException& exception) {
        VM_UncaughtException(&exception.value);
    }
}

void FindDataWinBesideProgram()
{
    const std::string program = Runner_GetProgramPath();
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos) return;
    const std::string candidate = program.substr(0, slash + 1) + "data.win";
    // Asked, not opened: opening a named pipe would wait for a writer. The
    // game-data reader refuses anything that is not a regular file.
    if (File_IsReadable(candidate.c_str())) String_Replace(&g_RunnerOptions.gameFile, candidate.c_str());
}

// A game file named relative to the working folder is known by its full
// path from here on.
void MakeGameFileFull()
{
    const char* given = g_RunnerOptions.gameFile;
    if (given == nullptr || given[0] == '/') return;
    const std::string working = Process_WorkingFolder();
    if (working.empty()) return;
    const std::string full = Path_Normalise(given, working);
    String_Replace(&g_RunnerOptions.gameFile, full.c_str());
}

// Headless runs need no display: without one SDL gets its offscreen video
// driver and a silent audio device, unless the environment chose others.
void ChooseDriversWithoutDisplay()
{
    if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr) return;
    Process_SetEnvironment("SDL_VIDEODRIVER", "offscreen", false);
    Process_SetEnvironment("SDL_AUDIODRIVER", "dummy", false);
}

bool FrameLimitReached() { return g_RunnerDrive.frameLimit != 0 && g_TickCount >= g_RunnerDrive.frameLimit; }

// --screenshot: once its frame has been shown, the frame is written and the
// run ends (with exit status 1 when no image could be written).
bool ScreenshotTaken()
{
    const RunnerOptions& options = g_RunnerOptions;
    if (options.screenshotFile == nullptr || g_TickCount < static_cast<uint64_t>(options.screenshotFrames))
        return false;
    if (GR_SaveFrameImage(options.screenshotFile)) {
        g_DebugConsole->Output("Screenshot written to %s\n", options.screenshotFile);
    } else {
        g_DebugConsole->Output("No screenshot could be written to %s\n", options.screenshotFile);
        g_ExitCode = 1;
    }
    return true;
}

// The frame timer's completion: one tick, and the timer armed again.
void FrameTimerRoutine()
{
    Runner_Tick();
    Runner_ArmFrameTimer();
}

// Timer-driven (a live wallpaper with its desktop mouse): the loop waits for
// the frame timer or a message, 33 ms at most, and looks at the desktop
// mouse; the timer's completion runs the tick.
void WaitForFrameTimer()
{
    constexpr int64_t kLongestWaitUS = 33000;
    WindowEvents_WaitFor(static_cast<int32_t>((Runner_FrameTimerWait(kLongestWaitUS) + 999) / 1000));
    Wallpaper_LookAtMouse();
    if (Runner_FrameTimerFired()) Guarded([] { FrameTimerRoutine(); });
}

void MainLoop()
{
    while (g_GameRunning) {
        IO_CopyPointerRecords(g_PointerRecords, POINTER_RECORD_COUNT);
        if (g_Window.timerDriven)
            WaitForFrameTimer();
        else
            Guarded([] { Runner_Tick(); });
        Runner_ProcessMessages();
        if (FrameLimitReached() || ScreenshotTaken()) g_GameRunning = false;
    }
}

// One cycle of the restart loop; false when start-up could not begin.
bool RunCycle()
{
    g_RunnerRestart = false;
    Runner_ResetGlobals();
    if (g_RunnerDrive.atStart != nullptr) g_RunnerDrive.atStart();
    FindDataWinBesideProgram();
    Runner_ParseCommandLine(Runner_GetCommandLine());
    if (g_RunnerOptions.crashDumps) Runner_InstallCrashHandlers();
    MakeGameFileFull();
    if (g_RunnerOptions.headless) ChooseDriversWithoutDisplay();
    GR_D3D_SetPixelsDiscarded(g_RunnerDrive.pixelsDiscarded);

    bool initialised = false;
    Guarded([&initialised] { initialised = Runner_InitOnce(); });
    if (!initialised) return false;
    Runner_SetSchedulerResolution(kSchedulerMinimumPeriod);
    Guarded([] { Runner_StartUp(g_RunnerOptions.gameFile); });
    if (g_WindowHandle != nullptr) GameWindow_FocusInput(g_WindowHandle);
    Runner_ArmFrameTimer();

    // Headless there is no main loop, so no frame and no collector step.
    if (!g_RunnerOptions.headless) MainLoop();
    if (g_RunnerDrive.afterMainLoop != nullptr) g_RunnerDrive.afterMainLoop();
    // A headless game is still running here; it is shut down without ending it.
    if (!g_GameRunning) Guarded([] { Run_EndGame(); });

    Guarded([] { Runner_FinishRun(); });
    Runner_PostQuit();
    Guarded([] { Runner_Shutdown(); });
    Runner_PrepareGameChange();
    Guarded([] { Runner_FreeRunState(); });
    return true;
}

}  // namespace

int32_t RunnerMain()
{
    g_ExitCode = 0;
    Process_InstallStopRequests();
    Runner_MoveAtFiles(".");
    bool started = true;
    // A termination request ends the process with the game it ended: no
    // game of an -exit chain starts after it.
    do {
        started = RunCycle();
    } while (started && g_RunnerRestart && !Process_StopRequested());
    Runner_SetSchedulerResolution(0);
    return started ? g_ExitCode : 0;
}
