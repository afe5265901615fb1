// Runner_InitOnce and Runner_StartUp: the start-up sequence in its order.
#include "runner/shell/startup.h"

#include <cstdlib>

#include "platform/kernel/clock.h"
#include "runner/assets/skeleton_sprite.h"
#include "runner/audio/audio.h"
#include "runner/audio/audio_emitter.h"
#include "runner/audio/audio_variables.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/checksums.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_dialog.h"
#include "runner/core/error/error_minidump.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/core/job_manager.h"
#include "runner/core/room_codes.h"
#include "runner/core/run_flags.h"
#include "runner/core/timing.h"
#include "runner/core/value/value.h"
#include "runner/debug/debug_link.h"
#include "runner/draw/font/font_table.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/draw/text/text.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamedata/save_area.h"
#include "runner/gfx/batcher/vertex_buffers.h"
#include "runner/gfx/batcher/vertex_formats.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gfx_hooks.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/gr_present.h"
#include "runner/gfx/runner_resources.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/input/input_variables.h"
#include "runner/input/io_state.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/object/object_event_lists_internal.h"
#include "runner/instance/step_phases.h"
#include "runner/net/http.h"
#include "runner/overlay/overlay.h"
#include "runner/particles/particle_draw.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "runner/particles/particles.h"
#include "runner/paths/motion_grid.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/camera/view_regions.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/code.h"
#include "runner/script/variable_globals.h"
#include "runner/shell/bytecode_hooks.h"
#include "runner/shell/frame.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/shutdown.h"
#include "runner/shell/splash.h"
#include "runner/shell/tick.h"
#include "runner/storage/load_save.h"
#include "runner/system/debug_event.h"
#include "runner/system/extension_interface.h"
#include "runner/system/extension_lookup.h"
#include "runner/system/extension_runtime.h"
#include "runner/system/file_picker.h"
#include "runner/system/game_change.h"
#include "runner/system/highscore.h"
#include "runner/system/os_variables.h"
#include "runner/wallpaper/network_manager.h"
#include "runner/wallpaper/wallpaper.h"
#include "runner/window/window.h"
#include "runner/window_base/message_pump.h"
#include "runner/window_base/window_shared_block.h"

int64_t g_GameStartTime = 0;
namespace {

// A caption string made afresh; the value's reference moves into the slot.
void MakeCaption(RefString** slot, const char* text)
{
    RValue value;
    RValue_InitString(&value, text);
    if (*slot != nullptr) (*slot)->Release();
    *slot = value.str;
}

// Crash dumps go to the save area unless -minidumpdir named a folder; the
// save area is known once the header has named the game.
void PointCrashDumpsAtSaveArea()
{
    if (g_RunnerOptions.minidumpFolder != nullptr) return;
    const char* root = Runner_GetSaveAreaRoot();
    if (root[0] != '\0') MiniDump_SetFolder(root);
}

}  // namespace

// The values every run starts from, whatever the previous cycle left, and the
// texts that prefix the score, lives and health in the window caption.
void Runner_InitCaptionStrings()
{
    g_GameRunning = false;
    g_DebuggerPaused = false;
    g_RunnerQuitSeen = false;
    g_NewRoomCode = ROOM_CODE_NONE;
    g_FrameCounter = 0;
    g_DrawSwitches.drawEvents = true;
    g_TickCount = 0;
    g_TransitionKind = 0;
    GlobalVariables_ResetRunValues();
    MakeCaption(&g_CaptionScore, "Score: ");
    MakeCaption(&g_CaptionLives, "Lives: ");
    MakeCaption(&g_CaptionHealth, "Health: ");
}

void Runner_FreeCaptionStrings()
{
    for (RefString** caption : {&g_CaptionScore, &g_CaptionLives, &g_CaptionHealth}) {
        if (*caption != nullptr) (*caption)->Release();
        *caption = nullptr;
    }
}

void Runner_HandOverVariableFamilies()
{
    g_GlobalVariableFamilies.input = Input_GlobalVariableRows();
    g_GlobalVariableFamilies.audio = Audio_GlobalVariableRows();
    g_GlobalVariableFamilies.os = OSVariable_Rows();
    g_GlobalVariableFamilies.wallpaper = Wallpaper_VariableRows();
}

void Runner_InstallResourceCounts()
{
    g_ResourceCountHooks.motionGrids = MotionGrid_Count;
    g_ResourceCountHooks.audioEmitters = Audio_EmitterStats;
    g_ResourceCountHooks.particleSystems = ParticleSystem_CountUsed;
    g_ResourceCountHooks.particleTypes = ParticleType_CountUsed;
    g_ResourceCountHooks.particleEmitters = [] { return g_ParticleEmitterCount; };
    g_ResourceCountHooks.fonts = Font_CountLoaded;
    g_GameChangeHooks.releaseAudio = Audio_Shutdown;
    g_GameChangeHooks.releaseGraphics = GR_D3D_ReleaseDevice;
    g_GameChangeHooks.leaveExclusiveFullscreen = Runner_LeaveExclusiveFullscreen;
    g_GameChangeHooks.endProcess = Runner_EndAfterGameChange;
}

void Runner_InstallRequestHooks()
{
    g_AsyncRequestHooks.updateThreads = HTTP_UpdateThreads;
    g_AsyncRequestHooks.freeBuffer = Buffer_Free;
    // Image loads and sprites of an address download through HTTP.
    g_GfxHooks.httpDownload = HTTP_Download;
    // Extension modules start requests of their own through their table.
    g_ExtensionHttpHooks.get = HTTP_Get;
    g_ExtensionHttpHooks.post = HTTP_Post;
    g_ExtensionHttpHooks.request = HTTP_Request;
}

void Runner_InstallServiceHooks()
{
    g_HighscoreDrawHooks.drawText = [](float x, float y, const char* text) { GR_Text_Draw(x, y, text, -1, -1); };
    g_HighscoreDrawHooks.textWidth = [](const char* text) { return GR_Text_StringWidth(text, -1); };
    g_FilePickerHooks.clearInput = IO_Clear;
    g_ParticleDrawHooks.drawSprite = Sprite_Draw;
    // The audio's step follows every list update of the frame.
    g_UpdateActiveListsAudioStep = Audio_PollStreams;
    Overlay_InstallHooks();
}

bool Runner_InitOnce()
{
    RunnerResources_Init();
    SharedRunnerBlock_Init();
    Timing_Init();
    CRC32_InitTable();
    MemoryManager::Init();
    // The present spends the wait for the blank trimming the pools, as the tick does.
    g_TrimObjectPoolsHook = Runner_TrimObjectPools;
    // The pumping hooks are the message pump's to set, once there is a window.
    g_ErrorShellHooks.clearInput = IO_Clear;
    g_CallableLookupHooks.extensionFunction = Extension_FindFunction;
    g_CallableLookupHooks.extensionCall = Extension_Call;
    Runner_InstallBytecodeHooks();
    // Sequence elements get their instances; the asynchronous events reach
    // the room's sequence instances too.
    Runner_InstallSequenceHooks();
    Window_InstallHooks();
    Runner_InstallWindowHooks();
    Runner_InstallResourceCounts();
    Runner_InstallRequestHooks();
    Runner_InstallServiceHooks();
    Surface_InstallBufferHooks();
    VertexBuffers_InstallBufferHooks();

    LoadSave_CreateTempFolder();
    GR_Draw_InitCircleTable();
    Shell_ResetWindowViews();
    Particles_Startup();
    Runner_InitCaptionStrings();
    // The instance rows first: their ids are the ones compiled code uses.
    Runner_HandOverVariableFamilies();
    BuiltinVar_RegisterInstanceVariables();
    BuiltinVar_RegisterGlobalVariables();
    CollisionPair_Clear();
    Highscore_Reset();
    BuiltinRegistry_RegisterStartRows();
    Runner_ProcessMessages();
    return true;
}

void Runner_StartUp(const char* gameFile)
{
    g_StartupConsole->Output("Create Error Form\n");
    ErrorForm_Init();
    JobManager_Startup();
    TextureLoadManager_Init();
    g_StartupConsole->Output(
        "\n***************************************\n*     Orva Games Runner v%d.%d(%d)[r%d]    *\n"
        "***************************************\t \n",
        2024, 2, 0, 163);
    RunnerLoadGame(gameFile);
    g_GameStartTime = Clock_GetWallSeconds();

    g_StartupConsole->Output("Get Resolution\n");
    // A file whose size word is wrong was reported by the pass; start-up
    // goes on and the chunk pass fails below.
    GameLoad_HeaderPass();
    PointCrashDumpsAtSaveArea();

    g_StartupConsole->Output("Create Window\n");
    // Headless runs need no display: without a window the device layer takes
    // its null form. A window that cannot be made leaves the same state.
    if (!g_RunnerOptions.headless) Window_Create(g_GameHeader.windowWidth, g_GameHeader.windowHeight);
    g_StartupConsole->Output("Init Graphics\n");
    if (!Runner_InitGraphics()) return;
    g_StartupConsole->Output("IO Init\n");
    // A replay without its input is not the run asked for: start-up ends
    // here, as when the graphics cannot start, and the run fails.
    if (!IO_Init()) {
        g_ExitCode = 1;
        return;
    }
    g_StartupConsole->Output("Process Messages\n");
    Runner_ProcessMessages();
    g_StartupConsole->Output("Splash!\n");
    if (!g_RunnerOptions.headless) Shell_ShowSplash();
    g_StartupConsole->Output("Start Frame\n");
    GR_D3D_StartFrame();
    g_StartupConsole->Output("Part Create Textures\n");
    Particles_CreateTextures();
    g_StartupConsole->Output("Debug Init Remote Interface\n");
    Debug_InitRemoteInterface();
    g_StartupConsole->Output("VM Init\n");
    DataWatch_Reset();
    // A live wallpaper talks to its companion program.
    if (g_RunnerOptions.wallpaper) {
        g_StartupConsole->Output("Wallpaper Network\n");
        NetworkManager::Start();
    }
    g_StartupConsole->Output("Create Load Form\n");
    g_StartupConsole->Output("Do The Work\n");
    std::srand(static_cast<unsigned>(Clock_GetWallSeconds()));
    CRC32_InitTable();

    const bool loaded = static_cast<bool>(GameLoad_ChunkPass());
    GC_StartThread();
    // A run that cannot play its game ends with a failure status.
    if (!loaded) {
        g_ErrorConsole->Output("Failed to load the game\n");
        g_ExitCode = 1;
    } else {
        g_OutputConsole->Output("Variable_Global_Init()\n");
        Variable_Global_Init();
        g_OutputConsole->Output("PrepareGame()\n");
        if (PrepareGame()) {
            g_OutputConsole->Output("Run_Start\n");
            Run_Start();
            Audio_PostStatusEvent();
        } else {
            g_ExitCode = 1;
        }
    }
    if (const int32_t errors = Skeleton_LoadErrorCount(); errors > 0)
        Error_Show("Spine Errors Detected: %d errors found - last error:\n%s\n see console output for further errors",
                   errors, Skeleton_LastLoadError());
}
