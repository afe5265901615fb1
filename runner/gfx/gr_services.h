// What the device layer uses of graphics code built elsewhere: the vertex
// batcher, matrices, the render-state manager and its device-state block,
// shaders, device textures and texture pages, surfaces, vertex buffers, the
// debug overlay and profiler, and the window's display built-ins.
// Vertex buffers, the overlay, the profiler and the window's part are not
// built yet; gr_services_pending.cpp stands in for them.
#pragma once

#include <cstdint>

#include "platform/graphics/render_device.h"
#include "runner/gfx/matrices.h"

namespace Graphics {
// Draws what the batcher holds.
void Flush();
// The batcher's end of frame.
void EndBatcherFrame();
}  // namespace Graphics

// The batcher's built-in programs and vertex buffers on the device.
void Batcher_CreateDeviceObjects();
void Batcher_ReleaseDeviceObjects();

// The render-state manager: built with its defaults, the start-up state set,
// and every state sent to the device again.
void RenderStateManager_Construct();
void RenderStateManager_SetRenderState(int32_t id, int32_t value);
void RenderStateManager_ResetSamplerFilters(bool interpolate);
void RenderStateManager_ApplyAll();
void StateManager_ResetBlock();
void StateManager_MarkAllDirty();
void StateManager_Release();

void Shader_SetBaseTextureStage(int32_t stage);
void Shader_CreateAllDeviceObjects();
void Shader_ReleaseAllDeviceObjects();

// Device textures and texture pages. GR_Texture_Create answers the new
// page's texture id, -1 on failure.
void TexturePages_Reset();
int32_t GR_Texture_Create(int32_t width, int32_t height, int32_t surfaceFormat, const void* pixels, int32_t size);
void GR_Texture_Free(int32_t textureId);
void Textures_UnbindStage(int32_t stage);
void Textures_UnbindAllStages();
void Textures_ReleaseAllDeviceObjects();
void Textures_SetMaxSize(int32_t size);
void NullTexture_Create();
void NullTexture_Release();

// The frame render target: the screen-sized colour and depth target every
// frame is drawn into before it is copied onto the back buffer.
void FrameTarget_Create(int32_t width, int32_t height);
void FrameTarget_Release();
TextureHandle FrameTarget_Texture();
// Binds it as colour target 0 with its depth.
void FrameTarget_Bind();
// The render-target stack; SetNone binds the back buffer.
void RenderTargets_Push();
void RenderTargets_Pop();
void RenderTargets_SetNone();

void Surfaces_FreeAll();
void VertexBuffers_ReleaseFrozen();

bool Profiler_IsOn();
void Profiler_Push(int32_t kind, int32_t id);
void Profiler_Pop();

// Moves the window back onto a visible part of the desktop when it is off it.
void Window_MoveOntoVisibleArea();
