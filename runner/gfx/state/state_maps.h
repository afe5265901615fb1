// The key names of render and sampler states in the state maps of game code.
#pragma once

#include <cstdint>

#include "runner/gfx/shader/constant_buffers.h"

struct RenderStateKey {
    int32_t id;
    const char* key;
};
// The render states that have a key, in id order.
extern const RenderStateKey kRenderStateKeys[18];
// By sampler kind; a map key is the name followed by the stage number.
extern const char* const kSamplerStateKeys[SAMPLER_STATE_KINDS];

bool StateMaps_FindRenderState(const char* key, int32_t* id);
// A sampler key name followed by a stage 0..7 in decimal and nothing else.
bool StateMaps_FindSamplerState(const char* key, int32_t* kind, int32_t* stage);
