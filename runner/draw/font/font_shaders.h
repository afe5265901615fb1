// Shaders as fonts use them, by opaque handle (font_shaders.cpp over
// runner/gfx/shader/shader.h): null when there is none.
#pragma once

#include <cstdint>

void* Shader_GetByIndex(int32_t index);
// A uniform's handle, -1 when the shader lacks it.
int32_t Shader_GetUniform(void* shader, const char* name);
void Shader_SetUniformValues(void* shader, int32_t handle, const float* values, int32_t count);
void* Shader_GetCurrent();
void Shader_SetPending(void* shader);
int32_t Shader_GetTextureStage(void* shader);
