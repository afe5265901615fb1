// Stands in for the shaders, surfaces, vertex buffers, the debug overlay and
// profiler, rooms and the window's display built-ins until they are built:
// each entry point does nothing and there is no room.
#include "runner/gfx/gr_services.h"

#include "runner/core/value.h"

void Shader_SetBaseTextureStage(int32_t /*stage*/) {}
void Shader_CreateAllDeviceObjects() {}
void Shader_ReleaseAllDeviceObjects() {}

void Surfaces_FreeAll() {}
void VertexBuffers_ReleaseFrozen() {}

void DebugOverlay_Init() {}
void DebugOverlay_StartFrame() {}
void DebugOverlay_Draw() {}
bool Profiler_IsOn() { return false; }
void Profiler_Push(int32_t /*kind*/, int32_t /*id*/) {}
void Profiler_Pop() {}

bool Room_GetCurrentSize(int32_t* /*width*/, int32_t* /*height*/) { return false; }
void Window_MoveOntoVisibleArea() {}
