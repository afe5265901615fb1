// What the render states and matrices use of graphics code built elsewhere
// (user shaders, the light table, the debugger link). The lights are not
// built yet (render_state_pending.cpp), nor the debugger link (a stand-in
// of the instance commands).
#pragma once

#include <cstdint>

#include "runner/gfx/constant_buffers.h"

// The current user shader, when there is one, gets the five current
// matrices (view, projection, world, world-view, world-view-projection).
void Shader_UploadMatrices(const float matrices[5][16]);
// The light table's device image.
void Lights_FillConstants(LightsConstants* out);
// The debugger link queues an event line (category 4: graphics).
void Debug_AddEvent(const char* text, int32_t category);
