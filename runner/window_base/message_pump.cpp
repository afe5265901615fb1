/*
 * Drains the window's events on one thread and ends the game when a quit turns up. Posting a quit
 * only raises s_quitPosted; SeeQuit, reached from a Quit event or from the check after the drain,
 * is what stops the game.
 */
#include "runner/window_base/message_pump.h"

#include "platform/kernel/process.h"
#include "platform/kernel/threads.h"
#include "platform/window/game_window.h"
#include "platform/window/window_events.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/profile_marks.h"
#include "runner/core/run_flags.h"
#include "runner/core/timing.h"
#include "runner/window_base/window_record.h"

bool g_RunnerQuitSeen = false;

namespace {

bool s_quitPosted = false;
bool s_installed = false;
uint64_t s_mainThread = 0;

void SeeQuit()
{
    // Consumed here, so one post gives one quit.
    s_quitPosted = false;
    g_RunnerQuitSeen = true;
    g_GameRunning = false;
}

bool HandleEvent(const WindowEvent& event, void*)
{
    if (event.kind == WindowEventKind::Quit) {
        SeeQuit();
        return false;
    }
    // Events of another window (a dialog's) are not the game window's.
    if (event.windowId != 0 && g_WindowHandle != nullptr && event.windowId != GameWindow_Id(g_WindowHandle))
        return true;
    // Events with window id 0 also get here, as do all others while no game window exists.
    if (g_WindowHooks.proc != nullptr) g_WindowHooks.proc(event);
    return true;
}

}  // namespace

void MessagePump_Install()
{
    s_mainThread = KernelThread_CurrentId();
    s_installed = true;
    g_ProcessMessagesHook = Runner_ProcessMessages;
    g_ErrorShellHooks.processMessages = Runner_ProcessMessages;
    g_ErrorShellHooks.postQuit = Runner_PostQuit;
}

void Runner_ProcessMessages()
{
    // Before MessagePump_Install no thread id is stored, so the test is skipped.
    if (s_installed && KernelThread_CurrentId() != s_mainThread) return;
    ProfileBlockScope mark(PROFILE_BLOCK_PROCESS_MESSAGES);
    WindowEvents_Pump(HandleEvent, nullptr);
    // A posted quit comes after everything queued before it. A termination
    // request ends the game as closing its window does.
    if (s_quitPosted || Process_StopRequested()) SeeQuit();
}

// When a handler calls this during a drain, the same pass sees it.
void Runner_PostQuit() { s_quitPosted = true; }

void Runner_ClearQuit()
{
    s_quitPosted = false;
    g_RunnerQuitSeen = false;
}
