// The fonts' view of the shader table: SDF text picks its shaders by name and
// passes them around untyped.
#include "runner/draw/font/font_shaders.h"

#include "runner/gfx/shader/shader.h"

void* Shader_GetByIndex(int32_t index) { return Shader_Get(index); }

int32_t Shader_GetUniform(void* shader, const char* name)
{
    return Shader_GetUniform(static_cast<const ShaderRecord*>(shader), name);
}

// The fonts set values only on the shader they have just made current.
void Shader_SetUniformValues(void* shader, int32_t handle, const float* values, int32_t count)
{
    if (shader != g_CurrentShader || count <= 0) return;
    float v[4] = {};
    for (int32_t i = 0; i < count && i < 4; ++i) v[i] = values[i];
    Shader_SetUniformFloatValues(handle, count, v[0], v[1], v[2], v[3]);
}

void* Shader_GetCurrent() { return g_CurrentShader; }

void Shader_SetPending(void* shader) { Shader_SetPending(static_cast<ShaderRecord*>(shader)); }

int32_t Shader_GetTextureStage(void* shader)
{
    const auto* record = static_cast<const ShaderRecord*>(shader);
    return record != nullptr ? record->baseTextureSlot : 0;
}
