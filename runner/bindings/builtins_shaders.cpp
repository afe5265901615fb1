// The Shaders group's table: shaders, their uniforms and samplers, then the
// vertex formats.
#include "runner/bindings/builtin_groups.h"
#include "runner/gfx/batcher/vertex_builtins.h"
#include "runner/gfx/shader/shader_builtins.h"

namespace {

// Two handlers serve two names each: F_VertexFormatAddColour for both spellings of colour, and
// F_VertexFormatAddTexcoord for textcoord and texcoord. All four names keep their own index, so 30
// rows lead to 28 handlers and neither pair can be merged without moving what follows. The
// vertex-format rows carry handlers and take indexes like the rest. The -1 on shader_set_uniform_i
// and shader_set_uniform_f lets one name serve uniforms of different sizes, while their array
// forms take a fixed 2.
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
    {"vertex_format_begin", F_VertexFormatBegin, 0},
    {"vertex_format_delete", F_VertexFormatDelete, 1},
    {"vertex_format_end", F_VertexFormatEnd, 0},
    {"vertex_format_add_position", F_VertexFormatAddPosition, 0},
    {"vertex_format_add_position_3d", F_VertexFormatAddPosition3d, 0},
    {"vertex_format_add_colour", F_VertexFormatAddColour, 0},
    {"vertex_format_add_color", F_VertexFormatAddColour, 0},
    {"vertex_format_add_normal", F_VertexFormatAddNormal, 0},
    {"vertex_format_add_textcoord", F_VertexFormatAddTexcoord, 0},
    {"vertex_format_add_texcoord", F_VertexFormatAddTexcoord, 0},
    {"vertex_format_add_custom", F_VertexFormatAddCustom, 2},
    {"vertex_format_get_info", F_VertexFormatGetInfo, 1},
};

}  // namespace

// Registered ahead of Orva, whose indexes, like those of the groups after it, depend on how many
// rows here have handlers.
std::span<const BuiltinRow> BuiltinGroup_Shaders() { return kShadersRows; }
