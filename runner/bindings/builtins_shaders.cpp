// The Shaders group's table: shaders, their uniforms and samplers, then the
// vertex formats.
#include "runner/bindings/builtin_groups.h"
#include "runner/gfx/shader/shader_builtins.h"

namespace {

constexpr BuiltinRow kShadersRows[] = {
    {"shader_set", F_ShaderSet, 1},
    {"shader_get_name", F_ShaderGetName, 1},
    {"shader_reset", F_ShaderReset, 1},
    {"shader_current", F_ShaderCurrent, 0},
    {"shader_get_uniform", F_ShaderGetUniform, 2},
    {"shader_get_sampler_index", F_ShaderGetSamplerIndex, 2},
    {"shader_set_uniform_i", F_ShaderSetUniformI, -1},
    {"shader_set_uniform_i_array", F_ShaderSetUniformIArray, 2},
    {"shader_set_uniform_f", F_ShaderSetUniformF, -1},
    {"shader_set_uniform_f_array", F_ShaderSetUniformFArray, 2},
    {"shader_set_uniform_f_buffer", F_ShaderSetUniformFBuffer, 4},
    {"shader_set_uniform_matrix", F_ShaderSetUniformMatrix, 1},
    {"shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray, 2},
    {"shader_is_compiled", F_ShaderIsCompiled, 1},
    {"shaders_are_supported", F_ShadersAreSupported, 0},
    {"texture_set_stage", F_TextureSetStage, 2},
    {"texture_get_texel_width", F_TextureGetTexelWidth, 1},
    {"texture_get_texel_height", F_TextureGetTexelHeight, 1},
    // Vertex formats: open until the vertex-format built-ins are built.
    {"vertex_format_begin", nullptr, 0},
    {"vertex_format_delete", nullptr, 1},
    {"vertex_format_end", nullptr, 0},
    {"vertex_format_add_position", nullptr, 0},
    {"vertex_format_add_position_3d", nullptr, 0},
    {"vertex_format_add_colour", nullptr, 0},
    {"vertex_format_add_color", nullptr, 0},
    {"vertex_format_add_normal", nullptr, 0},
    {"vertex_format_add_textcoord", nullptr, 0},
    {"vertex_format_add_texcoord", nullptr, 0},
    {"vertex_format_add_custom", nullptr, 2},
    {"vertex_format_get_info", nullptr, 1},
};

}  // namespace

std::span<const BuiltinRow> BuiltinGroup_Shaders() { return kShadersRows; }
