// The shader_* built-ins and the texture-stage built-ins of shaders.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

// The registry's tables in runner/bindings name these handlers.
void F_ShaderSet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// An unknown shader is reported and result is left unassigned.
void F_ShaderGetName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ShaderReset(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Gives the pending shader's index, or -1 for none.
void F_ShaderCurrent(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The setters look the number up in the current shader's uniform table, so a number fetched from
// one shader may name a different uniform in another.
void F_ShaderGetUniform(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ShaderGetSamplerIndex(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Needs a non-empty array with no more items than the uniform has components.
void F_ShaderSetUniformIArray(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ShaderSetUniformFArray(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Arguments are the uniform, the buffer, an offset in bytes and a count of floats.
void F_ShaderSetUniformFBuffer(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Takes only the uniform; the value is the current world matrix.
void F_ShaderSetUniformMatrix(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Needs at least 16 items; only whole matrices are sent.
void F_ShaderSetUniformMatrixArray(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ShaderIsCompiled(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ShadersAreSupported(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Arguments are the stage and the texture; -1 as texture empties the stage.
void F_TextureSetStage(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ShaderSetUniformI(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ShaderSetUniformF(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TextureGetTexelWidth(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TextureGetTexelHeight(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
