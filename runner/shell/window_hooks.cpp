// What the window and the debugger's wait at a breakpoint reach of the
// shell: the options' window settings, the message pump and the window
// brought to the front; and the debugger's hold of a runtime error.
#include "runner/core/error/error_settings.h"
#include "runner/debugger/debugger_server.h"
#include "runner/shell/game_options.h"
#include "runner/shell/startup.h"
#include "runner/window/window.h"
#include "runner/window_base/message_pump.h"
#include "runner/window_base/window_record.h"

bool Options_CursorVisible() { return g_GameOptions.showCursor; }
bool Options_AllowFullscreenSwitching() { return g_GameOptions.altEnterTogglesFullscreen; }

void Runner_InstallWindowHooks()
{
    g_WindowHooks.cursorVisible = Options_CursorVisible;
    g_WindowHooks.fullscreenSwitching = Options_AllowFullscreenSwitching;
    // The debugger's wait at a breakpoint keeps the window answering.
    g_DebuggerWindowHooks.processMessages = Runner_ProcessMessages;
    g_DebuggerWindowHooks.bringToFront = Window_BringToFront;
    // A runtime error goes to a connected debugger in place of the dialog.
    g_ErrorShellHooks.handToDebugger = Debug_HoldForError;
}
