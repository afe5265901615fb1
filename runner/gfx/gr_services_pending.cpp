// Stands in for the surfaces, vertex buffers, the debug overlay and
// profiler, rooms and the window's display built-ins until they are built:
// each entry point does nothing and there is no room.
#include "runner/gfx/gr_services.h"

#include "runner/core/value.h"

void VertexBuffers_ReleaseFrozen() {}

void DebugOverlay_Init() {}
void DebugOverlay_StartFrame() {}
void DebugOverlay_Draw() {}
bool Profiler_IsOn() { return false; }
void Profiler_Push(int32_t /*kind*/, int32_t /*id*/) {}
void Profiler_Pop() {}

bool Room_GetCurrentSize(int32_t* /*width*/, int32_t* /*height*/) { return false; }
void Window_MoveOntoVisibleArea() {}
