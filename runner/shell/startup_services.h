// What the runner shell's start-up, tick, frame and shut-down call in other
// subsystems. Those that are not built yet have stand-ins in the *_pending.cpp
// files of this folder, each naming the work that replaces it.
#pragma once

#include <cstdint>

class CRoom;
class IniFile;
struct PointerRecord;

// --- drawing (render_states.cpp, the texture load manager, the frame image, the splash) ---

// Render states saved after preparation, put back (and saved again) when the
// game starts, and re-applied at every frame start.
void Shell_SaveRenderStates();
void Shell_RestoreRenderStates();
void Shell_ApplyAllRenderStates();
// The texture load manager's per-frame step.
void Shell_TextureLoadStep();
// Writes the last presented frame as a PNG; false, with a console line,
// when there is no drawn frame or the file cannot be written.
bool Shell_SaveFrameImage(const char* path);
// The start-up splash image, drawn for its five frames when the game folder has one.
void Shell_ShowSplash();
// Clears the application-surface flags and every view region.
void Shell_ResetWindowViews();

// --- rooms and the game's flow ----------------------------------------------------

// The per-run values rooms and captions start each cycle from, and the
// "Score: ", "Lives: " and "Health: " caption strings.
void Runner_InitCaptionStrings();
void Runner_FreeCaptionStrings();
// Game speed, counters and drawing defaults for a new game.
void Game_Prepare();
bool Room_Prepare();
void Run_StartGame();
void Run_SwitchRoom(int32_t room);
void Run_EndGame();
// Carried instances still listed at shut-down.
void Run_FreeInstanceTable();
// The room table and every live room.
void Room_FreeResources();
// Draws the current room through its views, then the GUI.
void DrawRoom();
// Moves the room's legacy backgrounds by their speeds.
void Room_ScrollBackgrounds(CRoom* room);
// Registers the camera and view built-ins with the camera manager.
void CameraManager_RegisterBuiltins();

// --- other subsystems' start-up, per-frame and shut-down entries ----------------

void RunnerResources_Init();
void GR_Draw_InitCircleTable();
void Particles_Startup();
void Particles_CreateTextures();
void Particles_Shutdown();
void HighScore_Init();
void HighScore_Save();
void JobManager_Startup();
// Runs main-thread jobs within the budget; returns the microseconds left.
int64_t JobManager_RunMainThreadJobs(int64_t budget);
void TextureLoadManager_Init();
void LoadSave_CreateTempFolder();
void LoadSave_DeleteTempFolder();
void LoadSave_CloseTextFiles();
void Physics_SetAssertHandler();
void Physics_FreeMotionGrids();

// Readers of options.ini (null when there is none): input, save area, game options.
void IO_ReadIniOptions(const IniFile* document);
void LoadSave_ReadIniOptions(const IniFile* document);

// Input: start-up opens the -record or -playback file (false when a playback
// file cannot be played); finishing closes it.
bool IO_Startup();
// The input layer's copy of the pointer records the window fills, taken
// once per pass of the main loop before the tick.
void IO_CopyPointerRecords(const PointerRecord* records, int32_t count);
void IO_Update();
void IO_Finish();
void IO_ShutdownGestures();
void IO_Clear();
void IO_ResetGamepads();
void VirtualKeys_Draw();
void PauseEvent_Update();
void DeviceMouse_Free();

bool Audio_Init();
void Audio_Update();
void Audio_Shutdown();
bool Audio_DeviceUp();

bool TimeLine_Prepare();
void TimeLine_FreeAll();
bool Sequence_Prepare();
void Sequence_FreeTables();
void Video_Update();
void GameState_ApplyPendingLoad();
// Loads the saved game named by the pending load file.
void GameState_LoadPending();
void FreeAllSockets();
void Extensions_FreePlatformStubs();

void Debug_InitRemoteInterface();
void DataWatch_Reset();
void Debug_TickLink();
void Debug_ResetCodeBuffers();
// The runner waits for a debugger to connect before the game starts.
bool Debug_WaitingForDebugger();
void Profiler_Start(const char* dumpFile, int32_t frames);
void Profiler_BeginFrame();
void Profiler_EndFrame();
void Profiler_FinalDump();
void Profiler_Free();
void DebugOverlay_InvalidateDeviceObjects();

// The skeleton-animation kit's load errors: their count and the last text.
int32_t Skeleton_LoadErrorCount();
const char* Skeleton_LastLoadError();

void Background_InitTextures();
void Sprite_InitTextures();
void Background_FreeAll();
void Font_FreeAll();
void VertexFormat_FreeAll();
void Draw_ResetState();
void Buffer_FreeAll();
// Switches the grid accessors and the vertex writers between checked and fast forms.
void DS_SetGridAccessors(bool checked);
void Vertex_SetCheckedWriters(bool checked);

// --- the main lock ----------------------------------------------------------------

class Mutex;
// "g_pBufferMutex": held while a frame runs; the buffer built-ins create it.
Mutex* Runner_MainLock();
