// The frame bracket and the drawing area: each drawn frame opens with
// GR_D3D_StartFrame and closes with GR_D3D_EndFrame, which presents it.
#pragma once

#include <cstdint>

struct RValue;

struct FrameState {
    int32_t open = 0;            // non-zero between the frame's start and end
    uint32_t frameCount = 0;     // started frames
    int32_t doubleBufferIndex = 0;
    int32_t perFrameCounter = 0;  // zeroed at each start; the batcher counts in it
    int64_t presentTimeUS = 0;    // the last present less its wait for the blank
    int32_t viewport[4] = {};     // as last set
};
extern FrameState g_Frame;

// False when there is no device; then nothing is drawn.
bool GR_D3D_StartFrame();
bool GR_D3D_EndFrame(bool present);

namespace Graphics {
void StartFrame();
void EndFrame();
}  // namespace Graphics

// Clamped to the shared block's maximum size; the same size again changes nothing.
void GR_SetScreenSize(int32_t width, int32_t height);
void GR_GetScreenSize(int32_t* width, int32_t* height);
// Also the scissor rectangle; the batch is drawn first.
void GR_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);

// The colour of one pixel of the frame as a script value; false, with the
// real 0, when it cannot be read.
bool GR_ReadScreenPixel(int32_t x, int32_t y, RValue* result);
// A room position through the current view, projection and viewport onto
// the pixel of the target being drawn into that holds it.
void GR_RoomToTargetPixel(float x, float y, int32_t* px, int32_t* py);
// Draws the batch and reads one pixel of colour target 0 (the frame target
// when none is bound) into out, at most 16 bytes in the target's surface
// format; false when nothing can be read.
bool GR_ReadTargetPixel(int32_t x, int32_t y, uint8_t out[16], uint32_t* format);

// Clears the bound targets whole: colour 0 (transparent black), depth 1, stencil 0.
void GR_ClearTargets();
