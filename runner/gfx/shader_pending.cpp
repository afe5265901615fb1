// Replaced when the lights, custom vertex formats and buffers land (the
// buffers by W2.04). Until then every light is off with a black ambient, no
// custom format exists and no buffer exists.
#include "runner/gfx/shader_pending.h"
#include "runner/gfx/shader_program.h"

void ShaderLights_Fill(ShaderLightUniforms* out) { *out = ShaderLightUniforms{}; }

bool VertexFormats_FindElement(int32_t /*format*/, int32_t /*usage*/, int32_t /*semanticIndex*/,
                               VertexFormat* /*type*/, uint32_t* /*offset*/)
{
    return false;
}

bool ShaderBuffer_Get(int32_t /*buffer*/, const uint8_t** /*bytes*/, int32_t* /*size*/) { return false; }
