// Graphics start-up, the preparation pass after the chunk pass, and the entry
// into the first room.
#include "runner/assets/background.h"
#include "runner/assets/sprite.h"
#include "runner/audio/audio.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/error/error_dialog.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/run_flags.h"
#include "runner/debug/debug_link.h"
#include "runner/debug/profiler.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_display_reset.h"
#include "runner/instance/events/timeline.h"
#include "runner/instance/instance.h"
#include "runner/script/script.h"
#include "runner/sequence/sequence.h"
#include "runner/shell/frame.h"
#include "runner/shell/frame_internal.h"
#include "runner/shell/render_states.h"
#include "runner/shell/room_switch.h"
#include "runner/shell/startup.h"
#include "runner/shell/startup_internal.h"
#include "runner/shell/tick.h"
#include "runner/window/window.h"
#include "runner/window_base/message_pump.h"
#include "runner/window_base/window_shared_block.h"

void Startup_ShowMessage(const char* text)
{
    g_DebugConsole->Output("%s\n", text);
    if (!g_ErrorSettings.headless && g_ErrorSettings.dialogEnabled) Win_ShowMessage(text);
}

bool Runner_InitGraphics()
{
    g_StartupConsole->Output("GR_D3D_Init()\n");
    if (!GR_D3D_Init(g_WindowHandle, g_GameHeader.windowWidth, g_GameHeader.windowHeight, g_GameHeader.windowFlags))
        return false;
    g_StartupConsole->Output("Background_InitTextures()\n");
    Background_InitTextures();
    g_StartupConsole->Output("Sprite_InitTextures()\n");
    Sprite_InitTextures();
    return true;
}

bool PrepareGame()
{
    g_OutputConsole->Output("Audio_Init()\n");
    Audio_Startup();
    g_OutputConsole->Output("Game_Prepare()\n");
    Game_Prepare();

    g_OutputConsole->Output("Script_Prepare() \n");
    if (!Script_Prepare()) {
        Startup_ShowMessage("Failed to compile the scripts.");
        return false;
    }
    g_OutputConsole->Output("TimeLine_Prepare() \n");
    if (!TimeLine_Prepare()) {
        Startup_ShowMessage("Failed to compile the actions in the time lines.");
        return false;
    }
    g_OutputConsole->Output("Object_Prepare() \n");
    // New instances take ids after those the rooms' records use.
    Instance_SetLastId(g_GameHeader.lastInstanceId);
    g_OutputConsole->Output("Room_Prepare() \n");
    if (!Room_Prepare()) {
        Startup_ShowMessage("Failed to prepare the rooms.");
        return false;
    }
    if (!Sequence_Prepare()) {
        Startup_ShowMessage("Failed to prepare Sequences");
        return false;
    }
    Shell_SaveRenderStates();
    g_OutputConsole->Output("Finished PrepareGame() \n");
    return true;
}

void Run_Start()
{
    if (!g_GameRunning) {
        g_GameRunning = true;
        Run_StartGame();
    }
    // A window size the game asked for while starting (its first room's
    // Create events) applies before the first frame rather than ten frames
    // in: until then the picture would fill only the corner of the old back
    // buffer while the room and the GUI map the mouse differently. Nothing
    // has been drawn yet, so the game's surfaces are kept.
    if (g_DisplayReset.countdown > 1 && !SharedRunnerBlock_Get()->fullscreenWanted) {
        GR_D3D_ApplyDisplayMode();
        g_DisplayReset.countdown = 0;
    }
    g_DebuggerPaused = false;
    Tick_ResetFrameTiming();
    Run_ResetFrameDelta(Tick_Now());
    Runner_ProcessMessages();

    g_OutputConsole->Output("**********************************.\n");
    g_OutputConsole->Output("Entering main loop.\n");
    g_OutputConsole->Output("**********************************.\n");
    MemoryManager::ReportStats(-1, "Current Memory Stats");

    if (g_GameHeader.debugByte == 0) Profiler_Start(g_RunnerOptions.profileDumpFile, g_RunnerOptions.profileDumpInterval);
    if (Debug_WaitingForDebugger()) {
        g_DebuggerPaused = true;
        g_OutputConsole->Output("...Waiting for debugger to connect...\n");
    }
}
