// Replaced by later work: vertex buffers when they land, the profiler when it
// lands, the window's display built-ins by W2.03. Until then: no frozen vertex
// buffers, profiling off, and the window is left where it is.
#include "runner/gfx/gr_services.h"
#include "runner/core/command_line.h"

void VertexBuffers_ReleaseFrozen() {}

bool Profiler_IsOn() { return false; }
void Profiler_Push(int32_t /*kind*/, int32_t /*id*/) {}
void Profiler_Pop() {}

void Window_MoveOntoVisibleArea() {}
