// Replaced by later work: vertex buffers when they land, the debug overlay by
// W2.11, the profiler when it lands, the window's display built-ins by W2.03.
// Until then: no frozen vertex buffers, an overlay that draws nothing and only
// keeps its flags word where the command line put it, profiling off, and the
// window is left where it is.
#include "runner/gfx/gr_services.h"
#include "runner/core/command_line.h"

void VertexBuffers_ReleaseFrozen() {}

void DebugOverlay_Init() {}
void DebugOverlay_StartFrame() {}
void DebugOverlay_Draw() {}
uint32_t DebugOverlay_GetFlags() { return g_RunnerOptions.overlayFlags; }
void DebugOverlay_SetFlags(uint32_t flags) { g_RunnerOptions.overlayFlags = flags; }
bool Profiler_IsOn() { return false; }
void Profiler_Push(int32_t /*kind*/, int32_t /*id*/) {}
void Profiler_Pop() {}

void Window_MoveOntoVisibleArea() {}
