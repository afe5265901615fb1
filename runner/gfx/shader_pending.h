// Replaced when the lights, custom vertex formats and buffers land (the
// buffers by W2.04): what the shaders use of them.
#pragma once

#include <cstdint>

// The light values the built-in light uniforms take: ambient colour as
// fractions, and per light a direction, a colour already multiplied by the
// light's enable factor, and a position with its range.
struct ShaderLightUniforms {
    float ambient[4] = {};
    float direction[8][4] = {};
    float colour[8][4] = {};
    float positionRange[8][4] = {};
};
void ShaderLights_Fill(ShaderLightUniforms* out);

// A buffer's bytes; false for a buffer that does not exist.
bool ShaderBuffer_Get(int32_t buffer, const uint8_t** bytes, int32_t* size);
