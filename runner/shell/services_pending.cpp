// Replaced by W2.04's buffers, W2.05's save area, W2.09's grids and text
// files, W2.10's resource pack, W2.11's highscores, pause events, device mouse,
// platform stubs and debug overlay, W2.13-15's audio, and a later wave's
// particles, physics and motion grids, gestures, gamepads and virtual keys,
// time lines, sequences, video, saved games, sockets, debugger and profiler,
// skeletons and vertex formats and buffers: until then each start-up,
// per-frame and shut-down entry does nothing, preparations succeed, audio is
// not up, no debugger waits and the skeleton kit reports no errors.
#include "runner/shell/startup_services.h"

void RunnerResources_Init() {}
void Particles_Startup() {}
void Particles_CreateTextures() {}
void Particles_Shutdown() {}
void HighScore_Init() {}
void HighScore_Save() {}
void LoadSave_CreateTempFolder() {}
void LoadSave_DeleteTempFolder() {}
void LoadSave_CloseTextFiles() {}
void Physics_SetAssertHandler() {}
void Physics_FreeMotionGrids() {}
void IO_ReadIniOptions(const IniFile* /*document*/) {}
void LoadSave_ReadIniOptions(const IniFile* /*document*/) {}
void IO_ShutdownGestures() {}
void IO_ResetGamepads() {}
void VirtualKeys_Draw() {}
void PauseEvent_Update() {}
void DeviceMouse_Free() {}
bool Audio_Init() { return true; }
void Audio_Update() {}
void Audio_Shutdown() {}
bool Audio_DeviceUp() { return false; }
bool TimeLine_Prepare() { return true; }
void TimeLine_FreeAll() {}
bool Sequence_Prepare() { return true; }
void Sequence_FreeTables() {}
void Video_Update() {}
void GameState_ApplyPendingLoad() {}
void GameState_LoadPending() {}
void FreeAllSockets() {}
void Extensions_FreePlatformStubs() {}
void Debug_InitRemoteInterface() {}
void DataWatch_Reset() {}
void Debug_TickLink() {}
void Debug_ResetCodeBuffers() {}
bool Debug_WaitingForDebugger() { return false; }
void Profiler_Start(const char* /*dumpFile*/, int32_t /*frames*/) {}
void Profiler_BeginFrame() {}
void Profiler_EndFrame() {}
void Profiler_FinalDump() {}
void Profiler_Free() {}
void DebugOverlay_InvalidateDeviceObjects() {}
int32_t Skeleton_LoadErrorCount() { return 0; }
void VertexFormat_FreeAll() {}
void Buffer_FreeAll() {}
void DS_SetGridAccessors(bool /*checked*/) {}
void Vertex_SetCheckedWriters(bool /*checked*/) {}
const char* Skeleton_LastLoadError() { return ""; }
