#include "runner/shell/shutdown.h"

#include <cstdio>

#include "platform/kernel/process.h"
#include "platform/window/game_window.h"

#include "runner/assets/background.h"
#include "runner/assets/sprite.h"
#include "runner/audio/audio.h"
#include "runner/buffers/buffer_table.h"
#include "runner/clock/time_sources.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/command_line.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/job_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/variable_names.h"
#include "runner/debug/debug_link.h"
#include "runner/debug/debug_refs.h"
#include "runner/debug/profiler.h"
#include "runner/draw/font/font_table.h"
#include "runner/draw/text/text_state.h"
#include "runner/events/overlay_callbacks.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamedata/save_area.h"
#include "runner/gfx/batcher/vertex_buffers.h"
#include "runner/gfx/batcher/vertex_formats.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/frame_copy.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_display.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/input/io_state.h"
#include "runner/instance/events/timeline.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/instance/object/object_event_lists_internal.h"
#include "runner/net/http.h"
#include "runner/net/net.h"
#include "runner/particles/particles.h"
#include "runner/paths/motion_grid.h"
#include "runner/room/camera/room_cameras.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/script.h"
#include "runner/sequence/sequence.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/game_link.h"
#include "runner/shell/room_switch.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/startup.h"
#include "runner/storage/file_builtins.h"
#include "runner/storage/folders.h"
#include "runner/storage/load_save.h"
#include "runner/system/highscore.h"
#include "runner/system/platform_stubs.h"
#include "runner/video/video_draw.h"
#include "runner/wallpaper/wallpaper.h"
#include "runner/window/window.h"
#include "runner/window_base/window_record.h"
#include "runner/window_base/window_shared_block.h"

namespace {

// Leaving the audio output to the process's end spares the wait for its
// thread. In the sanitized build the leak check at that end stops every
// thread still alive, and its tracer has now and then crashed doing so under
// load: there the device is closed and its thread joined.
#if defined(CORVELLAN_SANITIZED)
constexpr bool kLeaveAudioToProcessEnd = false;
#else
constexpr bool kLeaveAudioToProcessEnd = true;
#endif

}  // namespace

void Runner_FinishRun()
{
    IO_Shutdown();
    Profiler_FinalDump();
}

void Runner_Shutdown()
{
    // Jobs may touch anything below; none runs once the workers are joined.
    JobManager_Shutdown();
    IO_ShutdownGestures();
    FreeAllSockets();
    // The video session's thread posts events: it ends before they are dropped.
    Video_Shutdown();
    Wallpaper_Reset();
    // Running HTTP transfers stop; the results nobody will see are dropped
    // here, so none outlives the maps and buffers below or reaches the next
    // game of a game change.
    HTTP_StopAll();
    AsyncEvent_DropPosted();
    DebugOverlay_DropQueuedCallbacks();
    Sequence_FreeTables();
    Highscore_Save();
    Extensions_FreePlatformStubs();
    Builtin_FreeTable();
    Variable_FreeTables();
    MotionGrid_FreeAll();
    // The pictures go with the run: a copy of the application surface that
    // the frame target still owes would be made only to be freed with both,
    // and it would first take the surface's picture back from the window.
    FrameCopy_Forget();
    Room_FreeResources();
    InstanceIdMap_Purge();
    Run_FreeInstanceTable();
    CollisionPair_Clear();
    Object_FreeEventLists();
    Object_FreeAll();
    Particles_Shutdown();
    Sprite_FreeAll();
    LoadSave_DeleteTempFolder();
    VertexBuffers_FreeAll();
    VertexFormat_FreeAll();
    DebugOverlay_InvalidateDeviceObjects();
    Background_FreeAll();
    Texture_FreeAll();
    // The shaders' names and texts lie in the game data released below: a
    // next game without shaders of its own would otherwise find them.
    Shader_FreeAll();
    Script_Free();
    BuiltinVar_Clear();
    Font_Shutdown();
    Draw_ResetState();
    LoadSave_CloseTextFiles();
    FileBin_CloseAll();
    TimeLine_Shutdown();
    // The sources and their callbacks go with the run; a next game starts
    // with fresh roots.
    TimeSource_Shutdown();
    GameData_Release();
    GameLink_Release();
    Profiler_Free();
    DbgRef_FreeAll();
    // Without a game change to follow, the process ends with this run.
    if (kLeaveAudioToProcessEnd && g_RunnerProcessEndsAfterRun && g_RunnerOptions.exitFile == nullptr)
        Audio_ShutdownAtProcessEnd();
    else
        Audio_Shutdown();
    GR_D3D_Shutdown();
    Window_DestroyAndUnhook(g_WindowHandle);

    GCContext_Pop(0);
    Buffer_FreeAll();
    GC_Shutdown();
    DS_FreeAll();
    // A headless run leaves its objects to the process's end, unless a game
    // of an -exit chain follows in this process.
    if (g_RunnerOptions.exitFile != nullptr)
        GC_CollectWhole();
    else
        GC_CollectAll();
    GC_Reset();
}

void Runner_PrepareGameChange()
{
    char* next = g_RunnerOptions.exitFile;
    if (next == nullptr) return;
    g_ErrorAbortRequested = false;
    char line[4096];
    std::snprintf(line, sizeof line, "-game \"%s\"", next);
    Runner_SetCommandLine(line);
    g_RunnerRestart = true;
    g_RunnerOptions.exitFile = nullptr;
    String_Free(next);
    Runner_ForgetSaveAreaRoot();
    CacheDirectory_Forget();
}

void Runner_FreeRunState()
{
    Runner_FreeCaptionStrings();
    String_Free(g_GameFile);
    g_GameFile = nullptr;
    Runner_ForgetGameFolder();
    // The ended game's cameras go with it: the next game of an -exit chain
    // starts from a new camera table.
    Room_ResetCameras();
    // The shut-down forgot the global object and the permanent roots: a
    // whole collection takes the old generations of the ended game too, not
    // only what a frame's step would reach.
    GC_CollectAll();
    OVObjectBase_DrainPools();
}

void Runner_LeaveExclusiveFullscreen()
{
    SharedRunnerBlock* block = SharedRunnerBlock_Get();
    GameWindow* window = g_WindowHandle;
    block->fullscreenWanted = 0;
    block->fullscreenActive = 0;
    if (window == nullptr) return;
    GameWindow_SetFullscreen(window, false);
    Window_ApplyFullscreenStyle();
    int32_t width = 0, height = 0;
    GR_Display_GetMonitorSize(&width, &height);
    GameWindow_SetPosition(window, 0, 0);
    if (width > 0 && height > 0) GameWindow_SetClientSize(window, width, height);
    SharedRunnerBlock_RecordWindow();
}

void Runner_EndAfterGameChange(int status)
{
    // No game end: the game goes on in the new process. The recording,
    // the high scores, open files and the temporary folder are not left
    // half done.
    Runner_FinishRun();
    JobManager_Shutdown();
    Highscore_Save();
    LoadSave_CloseTextFiles();
    FileBin_CloseAll();
    LoadSave_DeleteTempFolder();
    std::fflush(nullptr);
    Process_ExitNow(status);
}
