// The light table as the device's constant buffers hold it. The lights are
// not built yet: lights_null.cpp fills an empty table.
#pragma once

#include "runner/gfx/shader/constant_buffers.h"

void Lights_FillConstants(LightsConstants* out);

// The values game shaders' built-in light uniforms take: ambient colour as
// fractions, and per light a direction, a colour already multiplied by the
// light's enable factor, and a position with its range.
struct ShaderLightUniforms {
    float ambient[4] = {};
    float direction[8][4] = {};
    float colour[8][4] = {};
    float positionRange[8][4] = {};
};
void ShaderLights_Fill(ShaderLightUniforms* out);
