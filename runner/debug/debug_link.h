// The debugger link, the data watches, the profiler and the debug overlay.
#pragma once

#include <cstdint>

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
