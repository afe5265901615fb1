// Replaced when the lights land: until then every light entry is unused with
// a black ambient (for game shaders every light off), and there are no light
// built-ins.
#include <initializer_list>

#include "runner/gfx/shader/lights.h"

void Lights_FillConstants(LightsConstants* out)
{
    *out = LightsConstants{};
    out->ambient[3] = 1.0f;
    for (int32_t i = 0; i < LIGHT_COUNT; ++i) {
        for (LightConstants* entry : {&out->directional[i], &out->point[i]}) {
            *entry = LightConstants{};
            entry->position[1] = 1.0f;
            entry->position[3] = 1.0f;
        }
    }
}

void ShaderLights_Fill(ShaderLightUniforms* out) { *out = ShaderLightUniforms{}; }
