// Stands in for the shaders, surfaces, vertex buffers, the debug overlay and
// profiler, rooms and the window's display built-ins until they are built:
// each entry point does nothing, there is no room, and a pixel reads as its
// RGBA8 colour word.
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

void Surface_PixelToValue(RValue* result, const uint8_t* pixel, int32_t /*surfaceFormat*/)
{
    const uint32_t colour = static_cast<uint32_t>(pixel[0]) | (static_cast<uint32_t>(pixel[1]) << 8) |
                            (static_cast<uint32_t>(pixel[2]) << 16) | (static_cast<uint32_t>(pixel[3]) << 24);
    RValue_AssignReal(result, static_cast<double>(colour));
}

bool Room_GetCurrentSize(int32_t* /*width*/, int32_t* /*height*/) { return false; }
void Window_MoveOntoVisibleArea() {}
