// The pending and current shader, making a shader current with its built-in
// uniforms, the uniform writers, and what the batcher and the matrices ask of
// the current shader.
#include <algorithm>
#include <cmath>

#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/shader/constant_buffers.h"
#include "runner/gfx/shader/lights.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/shader/shader_program.h"
#include "runner/gfx/state/render_state_manager.h"

ShaderRecord* g_PendingShader = nullptr;
ShaderRecord* g_CurrentShader = nullptr;
bool g_ShaderChanged = false;

namespace {

// The stage the batch's texture goes to: the current shader's base-texture
// sampler, 0 without a shader, -1 for a shader that samples none.
int32_t s_baseTextureStage = 0;
// Clears draw with the built-in programs whatever shader is current.
bool s_shaderSuspended = false;
// The shader whose error was raised last, and its stage, for the error report.
const ShaderRecord* s_shaderErrorRecord = nullptr;
int32_t s_shaderErrorStage = 0;

// The current shader's program, when it has one on the device.
ShaderProgram* ShaderSelect_Program()
{
    if (g_CurrentShader == nullptr) return nullptr;
    ShaderProgram* program = ShaderProgram_Get(g_CurrentShader->program);
    return program != nullptr && program->handle ? program : nullptr;
}

// The program the writers change: none for a negative or unknown uniform.
ShaderProgram* ShaderSelect_Target(int32_t uniform)
{
    ShaderProgram* program = uniform >= 0 ? ShaderSelect_Program() : nullptr;
    if (program == nullptr || uniform >= static_cast<int32_t>(program->uniforms.size())) return nullptr;
    return program;
}

bool ShaderSelect_Write(int32_t uniform, const void* data, uint32_t byteCount)
{
    ShaderProgram* program = ShaderSelect_Target(uniform);
    if (program == nullptr) return false;
    ShaderProgram_WriteUniform(program, uniform, data, byteCount, g_CurrentShader->type == 1);
    return true;
}

void ShaderSelect_WriteBuiltin(int32_t which, const void* data, uint32_t byteCount)
{
    ShaderSelect_Write(g_CurrentShader->builtinUniforms[which], data, byteCount);
}

void ShaderSelect_FillBuiltins()
{
    float matrices[5][16];
    for (int32_t kind = MATRIX_VIEW; kind <= MATRIX_WORLD_VIEW_PROJECTION; ++kind)
        Graphics::GetMatrix(kind, matrices[kind]);
    ShaderSelect_WriteBuiltin(SHADER_UNIFORM_MATRICES, matrices, sizeof matrices);
    ShaderLightUniforms lights;
    ShaderLights_Fill(&lights);
    ShaderSelect_WriteBuiltin(SHADER_UNIFORM_AMBIENT_COLOUR, lights.ambient, sizeof lights.ambient);
    ShaderSelect_WriteBuiltin(SHADER_UNIFORM_LIGHTS_DIRECTION, lights.direction, sizeof lights.direction);
    ShaderSelect_WriteBuiltin(SHADER_UNIFORM_LIGHTS_COLOUR, lights.colour, sizeof lights.colour);
    ShaderSelect_WriteBuiltin(SHADER_UNIFORM_LIGHTS_POS_RANGE, lights.positionRange, sizeof lights.positionRange);
    const int32_t lighting = g_RenderStateManager.GetRenderState(RS_LIGHTING) != 0 ? 1 : 0;
    ShaderSelect_WriteBuiltin(SHADER_UNIFORM_LIGHTING_ENABLED, &lighting, sizeof lighting);
}

}  // namespace

void Shader_SetPending(ShaderRecord* record)
{
    if (record == g_PendingShader) return;
    g_PendingShader = record;
    g_ShaderChanged = g_CurrentShader != record;
}

void Shader_Apply()
{
    Graphics::Flush();
    g_CurrentShader = g_PendingShader;
    g_ShaderChanged = false;
    if (g_CurrentShader != nullptr && g_CurrentShader->errorText != nullptr) {
        s_shaderErrorRecord = g_CurrentShader;
        s_shaderErrorStage = g_CurrentShader->errorStage;
        Error_ShowText(g_CurrentShader->errorText);
    }
    if (g_CurrentShader == nullptr) {
        s_baseTextureStage = 0;
        return;
    }
    // A shader without a program draws with the built-in programs, which
    // sample stage 0.
    if (ShaderSelect_Program() == nullptr) {
        s_baseTextureStage = 0;
        return;
    }
    s_baseTextureStage = g_CurrentShader->baseTextureSlot;
    ShaderSelect_FillBuiltins();
}

bool Shader_SetUniformFloatValues(int32_t uniform, int32_t count, float a, float b, float c, float d)
{
    const float values[4] = {a, b, c, d};
    return ShaderSelect_Write(uniform, values, static_cast<uint32_t>(std::clamp(count, 0, 4)) * 4);
}

bool Shader_SetUniformIntValues(int32_t uniform, int32_t count, float a, float b, float c, float d)
{
    const int32_t values[4] = {Real_TruncateToInt32(a), Real_TruncateToInt32(b), Real_TruncateToInt32(c),
                               Real_TruncateToInt32(d)};
    return ShaderSelect_Write(uniform, values, static_cast<uint32_t>(std::clamp(count, 0, 4)) * 4);
}

namespace {

bool ShaderSelect_WriteArray(int32_t uniform, int32_t count, const void* values, const char* tooLarge)
{
    ShaderProgram* program = ShaderSelect_Target(uniform);
    if (program == nullptr || count < 0) return false;
    const ShaderUniform& u = program->uniforms[static_cast<size_t>(uniform)];
    if (count > u.columns * u.rows * std::max(u.elements, 1)) {
        Error_ShowText(tooLarge);
        return false;
    }
    return ShaderSelect_Write(uniform, values, static_cast<uint32_t>(count) * 4);
}

}  // namespace

bool Shader_SetUniformF(int32_t uniform, int32_t count, const float* values)
{
    return ShaderSelect_WriteArray(uniform, count, values, "shader_set_uniform_f_array: Array too large for shader");
}

bool Shader_SetUniformI(int32_t uniform, int32_t count, const int32_t* values)
{
    return ShaderSelect_WriteArray(uniform, count, values, "shader_set_uniform_i_array: Array too large for shader");
}

bool Shader_SetUniformMatrix(int32_t uniform, int32_t count, const float* values)
{
    if (count < 0) return false;
    return ShaderSelect_Write(uniform, values, static_cast<uint32_t>(count) * 64);
}

// What the matrices and the device layer ask of the current shader.

void Shader_UploadMatrices(const float matrices[5][16])
{
    if (g_CurrentShader == nullptr || ShaderSelect_Program() == nullptr) return;
    ShaderSelect_Write(g_CurrentShader->builtinUniforms[SHADER_UNIFORM_MATRICES], matrices, 5 * 64);
}

void Shader_SetBaseTextureStage(int32_t stage) { s_baseTextureStage = stage; }

// What the batcher asks of the current shader.

bool BatcherShader_UserCurrent() { return !s_shaderSuspended && ShaderSelect_Program() != nullptr; }

bool BatcherShader_BindUser(int32_t format, uint32_t /*stride*/)
{
    ShaderProgram* program = ShaderSelect_Program();
    if (program == nullptr || GR_D3D_Device == nullptr) return false;
    const VertexLayout* layout = ShaderProgram_GetInputLayout(program, format);
    if (layout == nullptr) return false;
    GR_D3D_Device->SetVertexLayout(*layout);
    GR_D3D_Device->SetProgram(program->handle);
    ShaderProgram_BindConstantBuffers(program);
    return true;
}

void BatcherShader_Suspend() { s_shaderSuspended = true; }
void BatcherShader_Resume() { s_shaderSuspended = false; }
int32_t BatcherShader_BaseStage() { return s_shaderSuspended ? 0 : s_baseTextureStage; }
