// The batcher's view of the device layer: the render-state manager and its
// device-state block, texture binding and the render-target stack
// (batcher_device.cpp). User shaders are shader.h's, custom vertex formats
// vertex_formats.h's.
#pragma once

#include <cstdint>

struct Texture;

// Render states: whether any state waits to be applied, applying the waiting
// ones to the device-state block, and the state stack.
bool BatcherStates_Pending();
void BatcherStates_Flush();
void BatcherStates_Set(int32_t id, int32_t value);
void BatcherStates_Push();
void BatcherStates_Pop();
// Turns the dirty device-state groups into device state just before a draw;
// the built-in constants are uploaded only for the built-in programs.
void BatcherStates_ApplyDirty(bool builtInPrograms);
bool BatcherStates_LightingOn();
// Whether the alpha test or fog is on for the batch being drawn.
bool BatcherStates_PixelTestsOn();
// Whether the batch being drawn tests or writes depth or uses the stencil.
bool BatcherStates_DepthOrStencilOn();
// A user shader may bind its own constant buffers where the built-in ones
// go, so those are uploaded again at the next built-in draw.
void BatcherStates_MarkConstantsDirty();

// Binds a texture (null: none) to the base-texture stage.
void BatcherTextures_BindBase(Texture* texture);

// The colour targets of the current render-target stack level (none: the
// back buffer) and the size of the first, or of the back buffer.
struct BatcherTargets {
    int32_t count = 0;
    int32_t width = 0;
    int32_t height = 0;
};
BatcherTargets BatcherTargets_Current();
// Binds colour target i of the current level alone, with the level's depth.
void BatcherTargets_BindOnly(int32_t index);
void BatcherTargets_Restore();
// The level's depth buffer, made now when it is still wanted; whether it is
// still to be made (a clear of it then has nothing to do).
void BatcherTargets_EnsureDepth();
bool BatcherTargets_DepthUnmade();
// The target pixels an area in the units of the positions covers under the
// current matrices and viewport (the perspective divide left out).
float BatcherTargets_PixelArea(float area);
