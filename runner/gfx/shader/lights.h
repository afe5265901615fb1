// Eight lights (directional or point) and an ambient colour. Two copies are
// kept: the device's, which the lit built-in programs read from their lights
// constant buffer, and the script's, which game shaders' built-in light
// uniforms and draw_light_get read.
#pragma once

#include <cstdint>

#include "runner/gfx/shader/constant_buffers.h"

class CInstance;
struct RValue;

// The device copy. Every change marks the lights constant buffer for upload.
void Light_SetDirectional(int32_t index, float dx, float dy, float dz, uint32_t colour);
void Light_SetPoint(int32_t index, float x, float y, float z, float range, uint32_t colour);
void Light_SetEnabled(int32_t index, bool on);
void Light_SetAmbient(uint32_t colour);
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

// Both copies as a new process has them.
void Lights_Reset();

void F_DrawLightDefineDirection(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawLightDefinePoint(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawLightEnable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawLightGet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawLightDefineAmbient(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawLightGetAmbient(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawSetLighting(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawGetLighting(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
