// What the shaders use of code built elsewhere: the light table, custom
// vertex formats, the texture pages behind a texture argument, and buffers.
// Until each is built, shader_pending.cpp stands in for it.
#pragma once

#include <cstdint>

#include "platform/graphics/render_device.h"

struct RValue;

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

// A texture argument (a page index or a page-entry handle) made resident
// as a page index; false when it cannot be.
bool TextureArg_MakeResident(const RValue* value, int32_t* page);
// The page a page-entry reference names, resident or not; false for other values.
bool TextureArg_PageOfEntry(const RValue* value, int32_t* page);
int32_t TexturePages_Count();
// A resident page's texel size (1 / its width and height); false when it is not resident.
bool TexturePage_GetTexelSize(int32_t page, float* width, float* height);

// A buffer's bytes; false for a buffer that does not exist.
bool ShaderBuffer_Get(int32_t buffer, const uint8_t** bytes, int32_t* size);
