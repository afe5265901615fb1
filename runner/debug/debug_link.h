// The debugger link, the data watches and the debug overlay; the profiler
// is profiler.h's.
#pragma once

#include <cstdint>

void Debug_InitRemoteInterface();
void DataWatch_Reset();
void Debug_TickLink();
void Debug_ResetCodeBuffers();
// The runner waits for a debugger to connect before the game starts.
bool Debug_WaitingForDebugger();
void DebugOverlay_InvalidateDeviceObjects();
