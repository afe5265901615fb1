/*
 * Shell_Reset gives the shell's globals their starting values and then installs the window, count,
 * request and service hooks again, so that what a run or a test changed is replaced.
 * Runner_ResetForTests calls it first and then walks the subsystem resets in a fixed order, in
 * which the users of a shared table go before the table itself.
 */
#include "runner/particles/particles.h"
#include "runner/shell/shell_reset.h"

#include <cstdlib>

#include "runner/assets/assets_reset.h"
#include "runner/audio/audio_reset.h"
#include "runner/bytecode/bytecode_reset.h"
#include "runner/clock/time_sources.h"
#include "runner/collections/collections_reset.h"
#include "runner/core/core_reset.h"
#include "runner/core/run_flags.h"
#include "runner/debug/debug_overlay.h"
#include "runner/debug/debug_reset.h"
#include "runner/debugger/debugger_server.h"
#include "runner/dialog/dialog_reset.h"
#include "runner/display/release_mode.h"
#include "runner/draw/draw_reset.h"
#include "runner/events/events_reset.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamedata/save_area.h"
#include "runner/gamestate/game_state.h"
#include "runner/gfx/gfx_reset.h"
#include "runner/input/input_reset.h"
#include "runner/input/rollback_input/rollback_input.h"
#include "runner/instance/instance_reset.h"
#include "runner/json/json_reset.h"
#include "runner/net/net_reset.h"
#include "runner/paths/paths_reset.h"
#include "runner/physics/physics_reset.h"
#include "runner/rollback/rollback_reset.h"
#include "runner/saveload/saveload_reset.h"
#include "runner/room/room_reset.h"
#include "runner/script/script_reset.h"
#include "runner/sequence/sequence_reset.h"
#include "runner/shell/frame.h"
#include "runner/shell/game_options.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/splash.h"
#include "runner/shell/startup.h"
#include "runner/shell/tick.h"
#include "runner/storage/storage_reset.h"
#include "runner/system/system_reset.h"
#include "runner/video/video_draw.h"
#include "runner/wallpaper/wallpaper.h"
#include "runner/window/window.h"
#include "runner/window_base/message_pump.h"
#include "runner/window_base/window_shared_block.h"

void Shell_Reset()
{
    GameState_Reset();
    g_PauseWhenInactive = false;
    g_OwnPacing = true;
    g_TickCount = 0;
    g_DebuggerPaused = false;
    g_RunnerQuitSeen = false;
    g_RunnerRestart = false;
    // With this false, Runner_Shutdown closes the audio through Audio_Shutdown and does not leave
    // it to the process's end.
    g_RunnerProcessEndsAfterRun = false;
    g_RunnerDrive = RunnerDriveSettings{};
    g_SplashFramePauseMs = 500;
    g_GameStartTime = 0;
    g_ReleaseModeChecked = true;
    g_GameOptions = GameOptions{};
    // A fatal-exit handler put in by a test goes, and a fatal game-data error ends the process
    // again.
    g_GameDataFatalExit = std::exit;

    g_Window = WindowState{};
    // These are installers that Runner_InitOnce runs too, in the same order; a hook added to one
    // of them is therefore restored here without a further line.
    Window_InstallHooks();
    Runner_InstallWindowHooks();
    Runner_InstallResourceCounts();
    Runner_InstallRequestHooks();
    Runner_InstallServiceHooks();
    Runner_HandOverVariableFamilies();
    for (PointerRecord& record : g_PointerRecords) record = PointerRecord{};
    SharedRunnerBlock_Reset();
    // Both are worked out from the loaded game on first use.
    Runner_ForgetGameFolder();
    Runner_ForgetSaveAreaRoot();
}

void Runner_ResetForTests()
{
    Shell_Reset();
    // Queued dialogs leave before the request list that holds them is dropped.
    Dialog_Reset();
    // The debugger link lets go of its connections before the socket table does.
    DebuggerLink_Close();
    // The HTTP threads end before the request list they fill is dropped.
    Net_Reset();
    // The video session's thread posts events, so it ends ahead of Events_Reset and
    // Collections_Reset.
    Video_Shutdown();
    Wallpaper_Reset();
    System_Reset();
    Debug_Reset();
    Events_Reset();
    Audio_Reset();
    Sequence_Reset();
    Particles_Reset();
    Draw_Reset();
    Input_Reset();
    Room_Reset();
    Instance_Reset();
    Paths_Reset();
    Assets_Reset();
    Rollback_Reset();
    RollbackInput_Clear();
    Physics_Reset();
    Gfx_Reset();
    Json_Reset();
    SaveLoad_Reset();
    // The call that ends a run serves here too: the sources go together with their callbacks,
    // before the script and core resets.
    TimeSource_Shutdown();
    Collections_Reset();
    Storage_Reset();
    Bytecode_Reset();
    Script_Reset();
    Core_Reset();
}
