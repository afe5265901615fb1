// Replaced by W2.11's debug overlay and a later wave's debugger and profiler:
// until then each entry does nothing and no debugger waits.
#include "runner/debug/debug_link.h"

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
